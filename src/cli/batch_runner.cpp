#include "cli/batch_runner.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lexitile::find {

namespace {

// A chunk holds no more lines than this, nor more bytes of them once past the first: racks
// of seven tiles go by the chunk of 64, each some tens of microseconds' search, while a
// long pasted rack, whose search and list are far larger, goes nearly alone.
constexpr std::size_t ChunkLines = 64;
constexpr qsizetype ChunkBytes = 1024;
// How many chunks may be taken ahead of the output for each thread: enough that no thread
// waits for work while the output waits for the oldest chunk.
constexpr std::size_t ChunksPerThread = 2;

struct Chunk {
    std::vector<BatchLine> lines;
    std::string out;
    std::exception_ptr failure; // what a writer threw
    bool done = false;          // guarded by the pool's mutex
};

// The threads that write chunks, each taking the next chunk that waits, with a writer of
// its own.
class WriterPool {
public:
    WriterPool(const LineWriterMaker& makeWriter, std::size_t threads) : m_makeWriter(makeWriter) {
        // A thread that cannot be started (a process or memory limit) costs only the speed.
        try {
            m_threads.reserve(threads);
            for (std::size_t t = 0; t < threads; ++t)
                m_threads.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    // A chunk still waiting is dropped; one being written is finished first.
    ~WriterPool() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    WriterPool(const WriterPool&) = delete;
    WriterPool& operator=(const WriterPool&) = delete;

    std::size_t size() const { return m_threads.size(); }

    void add(Chunk& chunk) {
        {
            const std::lock_guard lock(m_mutex);
            m_waiting.push_back(&chunk);
        }
        m_work.notify_one();
    }
    bool isDone(const Chunk& chunk) {
        const std::lock_guard lock(m_mutex);
        return chunk.done;
    }
    void waitFor(const Chunk& chunk) {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&chunk] { return chunk.done; });
    }

private:
    void run() {
        std::unique_ptr<LineWriter> writer;
        for (;;) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
                if (m_stop)
                    return;
                chunk = m_waiting.front();
                m_waiting.pop_front();
            }
            try {
                if (!writer)
                    writer = m_makeWriter(); // on its own thread, which then uses it alone
                for (const BatchLine& line : chunk->lines)
                    writer->write(line, chunk->out);
            } catch (...) {
                chunk->failure = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                chunk->done = true;
            }
            m_done.notify_all();
        }
    }

    const LineWriterMaker& m_makeWriter;
    std::mutex m_mutex;
    std::condition_variable m_work; // a chunk waits, or the pool stops
    std::condition_variable m_done; // a chunk is written
    std::deque<Chunk*> m_waiting;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// Reads the next line into line; false at the end of standard input or when it cannot be
// read (noted in end).
bool readLine(InputLines& input, BatchLine& line, BatchEnd& end) {
    const InputLines::Got got = NextToldLine(input, line.bytes);
    if (got == InputLines::Got::End)
        return false;
    if (got == InputLines::Got::Failed) {
        end.read = false;
        return false;
    }
    line.number = input.lineNumber();
    line.refused = got == InputLines::Got::TooLong;
    end.anyRefused = end.anyRefused || line.refused;
    return true;
}

BatchEnd runInTurn(InputLines& input, Output& output, const LineWriterMaker& makeWriter) {
    const std::unique_ptr<LineWriter> writer = makeWriter();
    BatchEnd end;
    BatchLine line;
    std::string out;
    for (;;) {
        // A reader of the answers, who may wait for them before giving more racks, has
        // them before the program waits for more.
        if (input.wouldWait())
            output.flush();
        if (output.failed() || !readLine(input, line, end))
            break;
        out.clear();
        writer->write(line, out);
        output.write(out);
    }
    return end;
}

// The lines in chunks through the pool. The chunks are declared before the pool, so that
// no thread is still writing one when they go.
class SideBySide {
public:
    SideBySide(InputLines& input, Output& output, const LineWriterMaker& makeWriter,
               std::size_t threads)
        : m_input(input), m_output(output), m_pool(makeWriter, threads),
          m_mostAhead(ChunksPerThread * m_pool.size()) {}

    bool started() const { return m_pool.size() > 0; }

    BatchEnd run() {
        bool ended = false;
        for (;;) {
            while (!m_ahead.empty() && m_pool.isDone(*m_ahead.front()))
                writeOldest();
            if (m_output.failed())
                break;
            if (ended) {
                if (m_ahead.empty())
                    break;
                writeOldest();
                continue;
            }
            // The answers to the lines read so far go out before a wait for more lines.
            if (m_ahead.size() >= m_mostAhead || (!m_ahead.empty() && m_input.wouldWait())) {
                writeOldest();
                continue;
            }
            if (m_input.wouldWait())
                m_output.flush(); // as the lines are read one at a time
            std::unique_ptr<Chunk> chunk = spareChunk();
            ended = !readChunk(*chunk);
            if (!chunk->lines.empty()) {
                m_pool.add(*chunk);
                m_ahead.push_back(std::move(chunk));
            }
        }
        return m_end;
    }

private:
    // False once standard input has ended (or failed); the chunk may hold lines all the same.
    bool readChunk(Chunk& chunk) {
        qsizetype bytes = 0;
        do {
            BatchLine line;
            if (!readLine(m_input, line, m_end))
                return false;
            bytes += line.bytes.size() + 1;
            chunk.lines.push_back(std::move(line));
        } while (chunk.lines.size() < ChunkLines && bytes < ChunkBytes && !m_input.wouldWait());
        return true;
    }

    void writeOldest() {
        Chunk& oldest = *m_ahead.front();
        m_pool.waitFor(oldest);
        if (oldest.failure)
            std::rethrow_exception(oldest.failure);
        m_output.write(oldest.out);
        m_spare.push_back(std::move(m_ahead.front()));
        m_ahead.pop_front();
    }

    // A chunk written out is taken again, its memory with it, so that a batch of any
    // length holds no more than its first chunks took.
    std::unique_ptr<Chunk> spareChunk() {
        if (m_spare.empty())
            return std::make_unique<Chunk>();
        std::unique_ptr<Chunk> chunk = std::move(m_spare.back());
        m_spare.pop_back();
        chunk->lines.clear();
        chunk->out.clear();
        chunk->done = false; // no thread has it until it is added again
        return chunk;
    }

    InputLines& m_input;
    Output& m_output;
    BatchEnd m_end;
    std::deque<std::unique_ptr<Chunk>> m_ahead;  // read, in the order of their lines
    std::vector<std::unique_ptr<Chunk>> m_spare; // written out, to be taken again
    WriterPool m_pool;
    const std::size_t m_mostAhead;
};

} // namespace

BatchEnd RunBatch(InputLines& input, Output& output, const LineWriterMaker& makeWriter,
                  std::size_t threads) {
    if (threads > 1) {
        SideBySide batch(input, output, makeWriter, threads);
        if (batch.started())
            return batch.run();
    }
    return runInTurn(input, output, makeWriter);
}

} // namespace lexitile::find
