/*
 * Turns Qt's scale factor into a font density by rewriting environment variables, so it has to run
 * before Qt reads them. TakeOverDisplayScaling takes the factor out of QT_SCALE_FACTOR, finds a
 * base density in QT_FONT_DPI, the X server's resources or the default, in that order, and writes
 * the product back to QT_FONT_DPI.
 */
#include "app/display_scaling.h"

#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace lexitile {
namespace {

// Qt's own density on X when the desktop names none.
constexpr double DefaultDpi = 96.0;

// The server's resource string (what xrdb -query prints), empty when there is no server.
QByteArray serverResources(const QByteArray& display) {
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    if (!screen)
        return {};
    // The length is counted in units of four bytes, so up to 262144 bytes of the resource string
    // are read.
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection.get(), 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16);
    const std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> reply(
        xcb_get_property_reply(connection.get(), cookie, nullptr), std::free);
    if (!reply)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace

double XftDpiOf(const QByteArray& resources) {
    // The first Xft.dpi line decides: if its value is no positive number the answer is 0, and
    // later lines are not tried.
    for (const QByteArray& line : resources.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith("Xft.dpi:"))
            continue;
        bool ok = false;
        const double dpi = trimmed.mid(8).trimmed().toDouble(&ok);
        return ok && dpi > 0 ? dpi : 0.0;
    }
    return 0.0;
}

int ScaledDpi(double baseDpi, double factor) {
    // Rounded to the nearest whole number: 96 at a factor of 1.25 gives 120.
    return int(std::lround(baseDpi * factor));
}

void TakeOverDisplayScaling(const QByteArray& display) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    bool ok = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    qunsetenv("QT_SCALE_FACTOR");
    if (!ok || factor <= 0 || factor == 1.0)
        return;
    // The density Qt would have scaled: the one the user forced, else the desktop's.
    double base = qEnvironmentVariable("QT_FONT_DPI").toDouble(&ok);
    // An unset variable reads as an empty string, which fails to convert and so leads to the
    // server's resources.
    if (!ok || base <= 0)
        base = XftDpiOf(serverResources(display));
    if (base <= 0)
        base = DefaultDpi;
    qputenv("QT_FONT_DPI", QByteArray::number(ScaledDpi(base, factor)));
}

} // namespace lexitile
