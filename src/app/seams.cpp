/*
 * Answers the window's outside calls with Qt's own boxes, timers and desktop services. Callers
 * reach them through seams(), which looks at one shared pointer on each call, so a replacement
 * counts from the next call on and clearing it brings back the real object.
 */
#include "app/seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <chrono>

namespace lexitile {
namespace {

QMessageBox::Icon toQtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

class RealSeams final : public Seams {
public:
    void showMessage(QWidget* parent, const QString& text, BoxIcon icon) override {
        QMessageBox box(toQtIcon(icon), applicationTitle(), text, QMessageBox::Ok, parent);
        box.exec();
    }
    bool confirm(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        // Closing the box in some other way than by Yes counts as No.
        return box.exec() == QMessageBox::Yes;
    }
    void wait(QObject* context, int milliseconds, std::function<void()> then) override {
        QTimer::singleShot(milliseconds, context, std::move(then));
    }
    QDateTime currentDateTime() override { return QDateTime::currentDateTime(); }
    void beep() override { QApplication::beep(); }
    std::uint64_t randomSeed() override {
        return static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }
};

// Not owned: a replacement must outlive its time here.
Seams* installed = nullptr;

} // namespace

Seams& realSeams() {
    // Built on first use and then shared, so references to it stay good until the program ends.
    static RealSeams real;
    return real;
}

Seams& seams() {
    return installed ? *installed : realSeams();
}

void setSeams(Seams* replacement) {
    installed = replacement;
}

QString applicationTitle() {
    // Only the last extension goes: "a.b.exe" gives "a.b".
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty())
        return name;
    // The first letter stays as it is: "LEXITILE" gives "Lexitile", but "lexitile" keeps its small
    // l.
    return name.left(1) + name.mid(1).toLower();
}

} // namespace lexitile
