/*
 * Turns the fractions a load reports into a percentage line redrawn in place. The load reaches
 * show() through the callback from report(), and finish(), also run on destruction, erases the
 * line.
 */
#include "cli/terminal_progress.h"

#include "cli/terminal_text.h"

#include <QFileInfo>

#include <unistd.h>

namespace lexitile {
namespace {

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    // write() may take only part of the bytes; done marks where the next call resumes.
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n <= 0)
            return; // a terminal that is gone takes no progress
        done += n;
    }
}

} // namespace

TerminalProgress::TerminalProgress(const QString& filePath, int fd, int delayMs)
    : m_fd(fd), m_delayMs(delayMs), m_terminal(::isatty(fd) == 1),
      m_name(ShownOnTerminal(QFileInfo(filePath).fileName()).toUtf8()) {
    m_clock.start();
}

void TerminalProgress::finish() {
    if (m_shownPercent >= 0)
        writeAll(m_fd, QByteArrayLiteral("\r\x1b[K"));
    // With -1 back in place, a second finish(), as from the destructor, writes nothing.
    m_shownPercent = -1;
}

ProgressReport TerminalProgress::report() {
    if (!m_terminal)
        return {};
    return [this](double done) { show(done); };
}

void TerminalProgress::show(double done) {
    if (m_clock.elapsed() < m_delayMs)
        return;
    // Truncation makes 0.426 and 0.429 both 42, so the second is not written.
    const int percent = static_cast<int>(done * 100.0);
    if (percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    writeAll(m_fd, "\rLoading the word list " + m_name + ": " + QByteArray::number(percent) + "%");
}

} // namespace lexitile
