// How far the window shrinks to fit a screen, and where it goes on it.

#include "app/display_scaling.h"
#include "app/screen_fit.h"

#include <QTest>

using namespace lexitile;

// Checks plain arithmetic on sizes and screen areas and the reading of resource text, with no
// window opened. Qt Test runs each slot that has a _data partner once per row of that partner's
// table, and QFETCH reads the columns back by name, so a row's values must have exactly the
// declared column types. Fitting and placing both assume a frame of 16 by 40 pixels around the
// window's own size.
class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void fitFactor_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<double>("factor");
        const QSize design(1148, 756);
        QTest::newRow("fits: unchanged") << QSize(918, 605) << QSize(1280, 900) << 1.0;
        QTest::newRow("just fits with its frame") << design << QSize(1164, 796) << 1.0;
        // The frame comes off the available height before the division: (540 - 40) / 1000 = 0.5.
        QTest::newRow("too tall") << QSize(1000, 1000) << QSize(1920, 540) << 0.5;
        QTest::newRow("too wide") << QSize(2016, 100) << QSize(1024, 768) << 0.5;
        // Width allows (1024 - 16) / 2016 = 0.5 and height (440 - 40) / 1000 = 0.4, so the smaller
        // is expected.
        QTest::newRow("both: the tighter wins") << QSize(2016, 1000) << QSize(1024, 440) << 0.4;
        // A default QSize is -1 by -1, which must not turn into a negative factor.
        QTest::newRow("no screen size") << design << QSize() << 1.0;
    }
    void fitFactor() {
        QFETCH(QSize, window);
        QFETCH(QSize, available);
        QFETCH(double, factor);
        QCOMPARE(FitFactor(window, QSize(16, 40), available), factor);
    }

    void placeOnArea_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("centred") << QSize(918, 605) << QRect(0, 0, 1280, 900) << QPoint(181, 147);
        QTest::newRow("frame kept inside at the bottom")
            << QSize(1000, 1000) << QRect(0, 0, 1920, 1080) << QPoint(460, 40);
        // Plain centring would give x = -10 and y = 30 - 53 = -23, so both are held at the area's
        // corner.
        QTest::newRow("never above or left of the area")
            << QSize(1300, 1100) << QRect(0, 30, 1280, 994) << QPoint(0, 30);
        QTest::newRow("a panel on the left")
            << QSize(400, 300) << QRect(100, 0, 800, 600) << QPoint(300, 150);
    }
    void placeOnArea() {
        QFETCH(QSize, window);
        QFETCH(QRect, available);
        QFETCH(QPoint, topLeft);
        QCOMPARE(PlaceOnArea(window, QSize(16, 40), available), topLeft);
    }

    // The desktop's density, as the X server's resources state it.
    void xftDpi_data() {
        QTest::addColumn<QByteArray>("resources");
        QTest::addColumn<double>("dpi");
        QTest::newRow("as xrdb writes it")
            << QByteArray("Xft.antialias:\t1\nXft.dpi:\t144\n") << 144.0;
        QTest::newRow("spaces, a fraction") << QByteArray("  Xft.dpi:  120.5  \n") << 120.5;
        QTest::newRow("absent") << QByteArray("Xcursor.size:\t24\n") << 0.0;
        QTest::newRow("not a number") << QByteArray("Xft.dpi:\tlarge\n") << 0.0;
        // The name has to match whole, though this one begins with Xft.dpi.
        QTest::newRow("another resource's name") << QByteArray("Xft.dpiScale:\t2\n") << 0.0;
        QTest::newRow("no resources") << QByteArray() << 0.0;
    }
    void xftDpi() {
        QFETCH(QByteArray, resources);
        QFETCH(double, dpi);
        QCOMPARE(XftDpiOf(resources), dpi);
    }

    void aScaleFactorIsADensity() {
        QCOMPARE(ScaledDpi(96, 1.5), 144);
        QCOMPARE(ScaledDpi(144, 2), 288);
        QCOMPARE(ScaledDpi(96, 1.25), 120);
    }
};

QTEST_APPLESS_MAIN(ScreenFitTest)
#include "test_screen_fit.moc"
