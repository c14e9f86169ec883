/*
 * Guards descriptors 0 to 2 and carries the program's text through them. FillClosedStandardStreams
 * has to run before anything else opens a file. Output remembers its first failure and ignores
 * later writes, while InputLines cuts lines out of a buffer that fill() reloads, keeping its
 * position and a pending CR between calls. NextToldLine adds the messages for refused lines and
 * failed reads.
 */
#include "cli/standard_streams.h"

#include "cli/terminal_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace lexitile::find {

void PrintError(const QString& text) {
    std::fputs(ShownOnTerminal(text).toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

ClosedStreams FillClosedStandardStreams() {
    ClosedStreams streams;
    // Goes upwards because open() returns the lowest free number: with 0 and 2 closed, 0 is filled
    // first, so the next open() gives 2.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        streams.closed[static_cast<std::size_t>(fd)] = true;
        // The lower descriptors are all open by now, so this takes the number fd.
        const int stand = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (stand != fd) {
            streams.opened = false;
            if (stand >= 0)
                ::close(stand);
            return streams;
        }
    }
    return streams;
}

void ReportClosedStreams(const ClosedStreams& streams) {
    static const char* const names[] = {"standard input", "standard output", "standard error"};
    for (std::size_t i = 0; i < streams.closed.size(); ++i) {
        if (streams.closed[i])
            PrintError(QStringLiteral("lexitile-find: %1 is closed").arg(names[i]));
    }
}

void Output::write(std::string_view bytes) {
    if (m_failed || bytes.empty())
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::ferror(stdout))
        fail(errno);
}

void Output::flush() {
    if (!m_failed && std::fflush(stdout) != 0)
        fail(errno);
}

// May be called only once, as stdout is gone afterwards. fclose runs even after an earlier
// failure, whose reason is kept.
bool Output::close() {
    if (!m_failed && std::fflush(stdout) != 0)
        fail(errno);
    if (std::fclose(stdout) != 0 && !m_failed)
        fail(errno);
    return !m_failed;
}

void Output::fail(int error) {
    m_failed = true;
    m_failure = SystemReason(error);
}

// A last line without a line break still counts: "CAT\r\nDOG" gives CAT, then DOG, then End. A
// read that fails in mid-line gives Failed, not the part read so far.
InputLines::Got InputLines::next(QByteArray& line) {
    line.clear();
    bool tooLong = false;
    bool started = false;
    for (;;) {
        if (m_at == m_filled) {
            if (!fill())
                return m_failed ? Got::Failed : started ? finishLine(line, tooLong) : Got::End;
        }
        // The LF of a CR LF, which may come with the next read.
        if (std::exchange(m_afterCr, false) && m_buffer[m_at] == '\n') {
            ++m_at;
            continue;
        }
        started = true;
        const char* const from = m_buffer.data() + m_at;
        const char* const last = m_buffer.data() + m_filled;
        const char* const end =
            std::find_if(from, last, [](char c) { return c == '\n' || c == '\r'; });
        const auto length = static_cast<qsizetype>(end - from);
        // Exactly 1048576 bytes still pass; one more drops what was gathered and frees its memory.
        // tooLong then stays set while the rest is read past, up to the line's end.
        if (!tooLong && line.size() + length > MaxInputLineBytes) {
            tooLong = true;
            line.clear();
            line.squeeze();
        }
        if (!tooLong)
            line.append(from, length);
        m_at += static_cast<std::size_t>(length);
        if (end != last) {
            m_afterCr = *end == '\r';
            ++m_at;
            return finishLine(line, tooLong);
        }
    }
}

// poll() with a timeout of 0 returns at once. End of input or an error does not count as waiting,
// so the caller goes on to next() and learns of it there.
bool InputLines::wouldWait() const {
    if (m_at != m_filled)
        return false;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) == 0;
}

// Refused lines are counted too, so lineNumber() is the number, from 1, of the line just returned.
InputLines::Got InputLines::finishLine(QByteArray& line, bool tooLong) {
    ++m_lineNumber;
    if (tooLong) {
        line.clear();
        return Got::TooLong;
    }
    return Got::Line;
}

// Overwrites the buffer, so it may be called only once all of it is used up. False means end of
// input or failure, which m_failed tells apart; a read interrupted by a signal is tried again.
bool InputLines::fill() {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, m_buffer.data(), m_buffer.size());
        if (got > 0) {
            m_at = 0;
            m_filled = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0)
            return false;
        if (errno != EINTR) {
            m_failed = true;
            m_failure = SystemReason(errno);
            return false;
        }
    }
}

// The wording states the limit itself, so it must change along with MaxInputLineBytes.
QString TooLongLineMessage(qint64 lineNumber) {
    return QStringLiteral("line %1 of standard input is longer than 1 MiB: refused")
        .arg(lineNumber);
}

InputLines::Got NextToldLine(InputLines& input, QByteArray& line) {
    const InputLines::Got got = input.next(line);
    if (got == InputLines::Got::Failed)
        PrintError(QStringLiteral("lexitile-find: cannot read standard input: ") + input.failure());
    else if (got == InputLines::Got::TooLong)
        PrintError(QStringLiteral("lexitile-find: ") + TooLongLineMessage(input.lineNumber()));
    return got;
}

} // namespace lexitile::find
