#pragma once
// The small window that shows a slow start-up loading the word list, before the main
// window appears: a dialog named by what it does, which a screen reader names as it opens,
// and whose bar it reads as the load goes on.

#include "words/progress.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

namespace lexitile {

class LoadProgressWindow {
public:
    // Nothing is shown before delayMs has passed, so a quick load costs a clock reading
    // now and then and never flashes a window.
    explicit LoadProgressWindow(const QString& filePath, int delayMs = ProgressDelayMs);
    LoadProgressWindow(const LoadProgressWindow&) = delete;
    LoadProgressWindow& operator=(const LoadProgressWindow&) = delete;
    ~LoadProgressWindow(); // closes the window

    // The report to hand to the load; it refers to this object.
    ProgressReport report();

    // The window once shown, else null; its bar counts from 0 to 100.
    QDialog* window() const;
    QProgressBar* bar() const { return m_bar; }

private:
    void show(double done);
    void build();

    QString m_path;
    int m_delayMs;
    QElapsedTimer m_clock;
    std::unique_ptr<QDialog> m_window;
    QProgressBar* m_bar = nullptr;
};

} // namespace lexitile
