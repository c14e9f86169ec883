// Fitting the window to its screen: at start-up, once its real frame is known, and again
// whenever its screen changes size, free area or density, or the window moves to another
// screen.

#include "app/form1.h"

#include "app/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace lexitile {

void TForm1::fitToScreen(const QScreen* screen) {
    if (!screen)
        return;
    const qreal dpi = screen->logicalDotsPerInch();
    const qreal density = dpi / DesignDpi;
    m_frameAllowance = (QSizeF(FrameAllowanceAt96Dpi) * (dpi / 96)).toSize();
    // Where the design at this density does not fit, the whole layout shrinks, fonts with
    // it, just enough for the window and its frame to lie inside the screen's free area.
    const QSize design = (QSizeF(DesignClientWidth, DesignClientHeight) * density).toSize();
    m_fit = FitFactor(design, frameSize(), screen->availableSize());
    m_scale = density * m_fit;
    m_fontPoints.clear();
}

QSize TForm1::frameSize() const {
    if (!m_frameKnown)
        return m_frameAllowance;
    return frameGeometry().size() - geometry().size();
}

void TForm1::sizeToDesign() {
    const QSize designSize(scaled(DesignClientWidth), scaled(DesignClientHeight));
    const QSize room = screen() ? screen()->availableSize() - frameSize() : designSize;
    setMinimumSize(designSize.boundedTo(room));
    resize(designSize);
}

void TForm1::refitToScreen() {
    const QScreen* const screen = this->screen();
    if (!screen || m_startupAborted)
        return;
    const double scale = m_scale;
    fitToScreen(screen);
    if (m_scale != scale) {
        placeControls();
        sizeToDesign();
    }
    const QRect area = screen->availableGeometry();
    if (!area.contains(QRect(pos(), size() + frameSize())))
        move(PlaceOnArea(size(), frameSize(), area));
}

void TForm1::watchScreens() {
    QWindow* const window = windowHandle();
    if (!window || m_watchedScreen)
        return;
    connect(window, &QWindow::screenChanged, this, [this](QScreen* screen) {
        watchScreen(screen);
        refitSoon();
    });
    watchScreen(window->screen());
}

void TForm1::watchScreen(QScreen* screen) {
    if (m_watchedScreen)
        m_watchedScreen->disconnect(this);
    m_watchedScreen = screen;
    if (!screen)
        return;
    connect(screen, &QScreen::geometryChanged, this, &TForm1::refitSoon);
    connect(screen, &QScreen::availableGeometryChanged, this, &TForm1::refitSoon);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &TForm1::refitSoon);
}

void TForm1::refitSoon() {
    // Several changes come together (a new size, then its free area): the window is fitted
    // once they are all in.
    QTimer::singleShot(0, this, &TForm1::refitToScreen);
}

} // namespace lexitile
