#pragma once
// Splitting a long check over the processor's cores, for work at start-up that would
// otherwise keep the first window waiting.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

namespace lexitile {

// The cores this process may run on: those of its affinity mask (taskset, a container's
// cpuset), which std::thread::hardware_concurrency() ignores, so that a process held to
// one core does not start threads that only take turns on it.
inline std::size_t UsableCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        if (const int count = CPU_COUNT(&allowed); count > 0)
            return static_cast<std::size_t>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// Calls part(begin, end) for consecutive parts of [0, count), side by side on up to four
// threads (no more than UsableCores()), and returns once all are done. Parts are no shorter than
// minimum, so short work stays on the calling thread. part must be safe to run on several threads
// at once. A thread that cannot be started (a process or memory limit) costs only the speed: its
// part runs on the calling thread.
template <typename Part> void RunInParts(std::size_t count, std::size_t minimum, Part&& part) {
    const std::size_t cores = UsableCores();
    const std::size_t parts = std::clamp<std::size_t>(count / std::max<std::size_t>(minimum, 1), 1,
                                                      std::min<std::size_t>(cores, 4));
    const std::size_t step = (count + parts - 1) / parts;
    // The threads are joined before anything is thrown on from here, so none is ever
    // destroyed while it runs.
    std::vector<std::thread> others;
    std::size_t startedUpTo = std::min(count, step); // the calling thread's part ends here
    try {
        others.reserve(parts - 1);
        for (std::size_t p = 1; p < parts; ++p) {
            const std::size_t begin = std::min(count, p * step);
            const std::size_t end = std::min(count, begin + step);
            others.emplace_back([&part, begin, end] { part(begin, end); });
            startedUpTo = end;
        }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner() {
            for (std::thread& thread : threads)
                thread.join();
        }
    } const joiner{others};
    part(std::size_t{0}, std::min(count, step));
    if (startedUpTo < count)
        part(startedUpTo, count);
}

// Calls piece(p) for each p of [0, count) once, side by side on up to four threads (no
// more than UsableCores()), each thread taking the next piece not yet taken, and returns
// once all are done. Pieces of unequal work, or a thread that the system starts late or
// on a busy core, thus hold up no other piece. piece must be safe to run on several
// threads at once, and throw nothing. A thread that cannot be started costs only the
// speed. The threads are
// the system's own, which take nothing from the heap: a std::thread frees its state on
// its own thread, and a thread's first use of the heap costs it a heap of its own, a
// good part of a short piece's time.
inline constexpr std::size_t PieceStackBytes = std::size_t{1} << 21;
template <typename Piece> void RunPiecesSideBySide(std::size_t count, Piece&& piece) {
    struct Work {
        Piece& piece;
        std::size_t count;
        std::atomic<std::size_t> next{0};
        void run() {
            for (std::size_t p = next.fetch_add(1); p < count; p = next.fetch_add(1))
                piece(p);
        }
        static void* start(void* work) {
            static_cast<Work*>(work)->run();
            return nullptr;
        }
    } work{piece, count};
    const std::size_t threads = std::min({UsableCores(), count, std::size_t{4}});
    std::array<pthread_t, 3> others{};
    std::size_t started = 0;
    // The pieces go no deeper than a few calls: a stack of the system's usual size (8 MiB)
    // would only take address space, which a process under a limit may lack.
    pthread_attr_t small;
    const bool sized = ::pthread_attr_init(&small) == 0;
    if (sized)
        ::pthread_attr_setstacksize(&small, PieceStackBytes);
    for (std::size_t t = 1; t < threads; ++t) {
        if (::pthread_create(&others[started], sized ? &small : nullptr, &Work::start, &work) == 0)
            ++started;
    }
    if (sized)
        ::pthread_attr_destroy(&small);
    work.run();
    for (std::size_t t = 0; t < started; ++t)
        ::pthread_join(others[t], nullptr);
}

} // namespace lexitile
