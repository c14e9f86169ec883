#pragma once
// lexitile-find's standard streams: messages on standard error, standard output written
// through stdio with its first failure kept, and standard input read in lines.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <string_view>

namespace lexitile::find {

// A line of standard input longer than this is refused without being kept in memory.
inline constexpr qsizetype MaxInputLineBytes = qsizetype{1} << 20;

// The text on standard error, escaped for a terminal, and a line break.
void PrintError(const QString& text);
QString SystemReason(int error);

// Which of the standard streams were closed when the program started. Each closed one is
// opened on /dev/null at once, before anything opens a file, so that no file the program
// opens later (the word list) can take its number and be read or written by mistake.
struct ClosedStreams {
    std::array<bool, 3> closed{};
    bool opened = true; // false when /dev/null could not stand in for one of them
    bool any() const { return closed[0] || closed[1] || closed[2] || !opened; }
};
ClosedStreams FillClosedStandardStreams();
void ReportClosedStreams(const ClosedStreams& streams);

// Standard output through stdio, keeping the first failure to write so that the run can
// stop and end with it. Written from one thread only.
class Output {
public:
    bool failed() const { return m_failed; }
    QString failure() const { return m_failure; }

    void write(std::string_view bytes);
    void write(const QByteArray& bytes) {
        write(std::string_view(bytes.constData(), bytes.size()));
    }
    // Hands what stdio holds to the system: a reader waiting for it gets it now.
    void flush();
    // A full disk often shows only when the last buffer is flushed, and a write to a file
    // on a network only when it is closed.
    bool close();

private:
    void fail(int error);

    bool m_failed = false;
    QString m_failure;
};

// Standard input split into lines as a word list is (SplitWordListText): CR, LF and CR LF
// each end a line, read straight from descriptor 0. A line longer than MaxInputLineBytes
// (its end not counted) is read past and reported as too long, never kept whole.
class InputLines {
public:
    enum class Got { Line, TooLong, End, Failed };

    qint64 lineNumber() const { return m_lineNumber; }
    QString failure() const { return m_failure; }

    Got next(QByteArray& line);
    // True when the next line cannot be had without waiting: nothing is left of what was
    // read, and standard input has nothing more yet (a terminal, a pipe that is slow to
    // fill). Whoever waits for answers to the lines given so far is answered first.
    bool wouldWait() const;

private:
    Got finishLine(QByteArray& line, bool tooLong);
    bool fill();

    std::array<char, 64 * 1024> m_buffer{};
    std::size_t m_at = 0;
    std::size_t m_filled = 0;
    bool m_afterCr = false; // the last line ended in CR
    qint64 m_lineNumber = 0;
    bool m_failed = false;
    QString m_failure;
};

// "line N of standard input is longer than 1 MiB: refused"
QString TooLongLineMessage(qint64 lineNumber);

// input.next(line), with a line too long to take (TooLong) and a failure to read (Failed)
// told on standard error.
InputLines::Got NextToldLine(InputLines& input, QByteArray& line);

} // namespace lexitile::find
