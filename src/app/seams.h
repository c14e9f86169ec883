#pragma once
// The few places where the window meets the outside world: modal boxes, the hand-over's
// wait, the time of day, the alert sound, the random seed and opening a link. The program
// uses the real ones; tests install their own to answer boxes, skip waits and set clocks.

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class QObject;
class QWidget;

namespace lexitile {

enum class BoxIcon { None, Information, Warning, Error, Question };

class Seams {
public:
    virtual ~Seams() = default;
    // A modal box with one OK button, titled with the application's title.
    virtual void showMessage(QWidget* parent, const QString& text, BoxIcon icon) = 0;
    // A modal Yes/No question with the given caption and a question icon; true for Yes.
    virtual bool confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Calls then once the given time has passed, without blocking: the window goes on
    // painting and answering screen readers meanwhile. Nothing is called when context is
    // destroyed first.
    virtual void wait(QObject* context, int milliseconds, std::function<void()> then) = 0;
    // The current local date and time.
    virtual QDateTime currentDateTime() = 0;
    // The system's default alert sound, once.
    virtual void beep() = 0;
    // A seed for the program's generator, taken from a clock.
    virtual std::uint64_t randomSeed() = 0;
    // Hands the address to the desktop to open; the outcome is ignored.
    virtual void openUrl(const QUrl& url) = 0;
};

// The seams in force: the real ones unless a test installed its own.
Seams& seams();
// Installs replacement seams (not owned); nullptr restores the real ones.
void setSeams(Seams* replacement);

// The real implementations, for tests that want to pass some calls through.
Seams& realSeams();

// The application's title: the executable's file name without its extension, every letter
// after the first in lower case ("Lexitile").
QString applicationTitle();

} // namespace lexitile
