#include "app/load_progress.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace lexitile {

LoadProgressWindow::LoadProgressWindow(const QString& filePath, int delayMs)
    : m_path(filePath), m_delayMs(delayMs) {
    m_clock.start();
}

LoadProgressWindow::~LoadProgressWindow() = default;

ProgressReport LoadProgressWindow::report() {
    return [this](double done) { show(done); };
}

QDialog* LoadProgressWindow::window() const {
    return m_window.get();
}

void LoadProgressWindow::build() {
    const QFileInfo file(m_path);
    m_window = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint |
                                                      Qt::WindowTitleHint);
    m_window->setWindowTitle(QStringLiteral("Loading the word list"));
    m_window->setObjectName(QStringLiteral("LoadProgress"));

    auto* const layout = new QVBoxLayout(m_window.get());
    auto* const name = new QLabel(
        QStringLiteral("Loading the word list \"%1\"").arg(file.fileName()), m_window.get());
    auto* const folder = new QLabel(
        QStringLiteral("in %1").arg(QDir::toNativeSeparators(file.absolutePath())), m_window.get());
    folder->setForegroundRole(QPalette::PlaceholderText);
    // A screen reader names the dialog and reads its first line as it opens; the folder
    // follows as its description.
    m_window->setAccessibleDescription(folder->text());
    m_bar = new QProgressBar(m_window.get());
    m_bar->setRange(0, 100);
    m_bar->setAccessibleName(QStringLiteral("Word list loaded"));
    layout->addWidget(name);
    layout->addWidget(folder);
    layout->addWidget(m_bar);
    m_window->setMinimumWidth(420 * m_window->logicalDpiX() / 96);
    m_window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
}

void LoadProgressWindow::show(double done) {
    if (!m_window && m_clock.elapsed() < m_delayMs)
        return;
    if (!m_window)
        build();
    m_bar->setValue(static_cast<int>(done * 100.0));
    // The load runs on a thread of its own while the window's thread waits for it, calling
    // this between waits: without this nothing would be painted until the load ended. At
    // every report, not only when the bar moves: a window manager's framing and the first
    // expose come while the bar still stands, and the window would stay black until it
    // moved on. Input waits, so no handler can run in the middle of start-up.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace lexitile
