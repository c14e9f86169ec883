#pragma once
// A long load told on a terminal: one line on standard error that rewrites itself.

#include "words/progress.h"

#include <QElapsedTimer>
#include <QString>

namespace lexitile {

class TerminalProgress {
public:
    // Shows nothing unless fd is a terminal, and nothing before delayMs has passed.
    explicit TerminalProgress(const QString& filePath, int fd = 2, int delayMs = ProgressDelayMs);
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;
    ~TerminalProgress() { finish(); }

    // Wipes the line, if one was shown, so that what follows starts on a clean one.
    void finish();

    // The report to hand to the load; it refers to this object.
    ProgressReport report();

private:
    void show(double done);

    int m_fd;
    int m_delayMs;
    bool m_terminal;
    QByteArray m_name;
    QElapsedTimer m_clock;
    int m_shownPercent = -1;
};

} // namespace lexitile
