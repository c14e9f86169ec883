// What the window tells a screen reader without moving the focus.

#include "app/announcer.h"
#include "app/form1.h"
#include "fake_seams.h"

#include <QAccessible>
#include <QTest>

using lexitile::SpokenRack;
using lexitile::TAnnouncer;

class TestAnnouncer : public QObject {
    Q_OBJECT
private slots:
    void spokenRack_data() {
        QTest::addColumn<QString>("rack");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("full") << "RETAINS"
                              << "Rack: R E T A I N S";
        QTest::newRow("dots counted") << "CAT...."
                                      << "Rack: C A T, 4 empty slots";
        QTest::newRow("short rack") << "CATE"
                                    << "Rack: C A T E, 3 empty slots";
        QTest::newRow("a blank among letters") << "CATE XY"
                                               << "Rack: C A T E blank X Y";
        QTest::newRow("blank and a slot") << " AT.IN"
                                          << "Rack: blank A T I N, 2 empty slots";
        QTest::newRow("six and one empty") << "ABCDEF"
                                           << "Rack: A B C D E F, 1 empty slot";
        QTest::newRow("empty") << "......."
                               << "Rack empty";
        QTest::newRow("nothing") << ""
                                 << "Rack empty";
    }
    void spokenRack() {
        QFETCH(QString, rack);
        QFETCH(QString, spoken);
        QCOMPARE(SpokenRack(rack), spoken);
    }

    // A notification that shows anew for every notice, the same notice twice too.
    void announcementIsANotificationThatShows() {
        QWidget window;
        auto* announcer = new TAnnouncer(&window);
        window.show();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(announcer);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Notification);
        QVERIFY(!face->state().focusable);
        int shown = 0;
        struct Counter : QObject {
            int* shown;
            explicit Counter(int* s) : shown(s) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Show)
                    ++*shown;
                return false;
            }
        } counter(&shown);
        announcer->installEventFilter(&counter);
        announcer->announce(QStringLiteral("Took E. Rack: C A T E"));
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Took E. Rack: C A T E"));
        announcer->announce(QStringLiteral("Took E. Rack: C A T E"));
        QCOMPARE(shown, 2);
        QVERIFY(announcer->isVisible());
    }
};

QTEST_MAIN(TestAnnouncer)
#include "test_announcer.moc"
