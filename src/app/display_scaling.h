#pragma once
// The window scales its own layout and fonts to the screen's density. Where Qt scales as
// well (Xft.dpi above 96, QT_SCALE_FACTOR), Qt 6.4 gives screen readers, magnifiers and
// anything else that reads the accessibility tree its own logical pixels, so that a click
// at a control's reported place lands on another control. On X the program therefore
// takes the scaling over before Qt starts: Qt's own is switched off, and a scale factor
// the user asked for becomes the density it stands for (the desktop's dots per inch times
// the factor), which the window, its fonts and Qt's style all follow. The window looks as
// it did; every pixel it reports is the screen's.

#include <QByteArray>

namespace lexitile {

// Sets the environment Qt reads as it starts on X. display: the -display argument, empty
// for $DISPLAY; the desktop's dots per inch are read from that server's resources.
void TakeOverDisplayScaling(const QByteArray& display);

// The dots per inch a scale factor stands for on a desktop of baseDpi: what
// TakeOverDisplayScaling hands Qt as its font density.
int ScaledDpi(double baseDpi, double factor);

// Xft.dpi as written in an X resource string ("Xft.dpi:\t144\n..."), 0 when absent.
double XftDpiOf(const QByteArray& resources);

} // namespace lexitile
