// Hostile inputs for the loader (built as test_hostile_lists) or the search (built as
// test_hostile_search): every case must end, with the outcome it must have and nothing
// lost.

#include "hostile_cases.h"

#include <QTemporaryDir>
#include <QTest>

using lexitile::hostile::Outcome;

class TestHostile : public QObject {
    Q_OBJECT

private slots:
    void hostileInput_data();
    void hostileInput();
};

void TestHostile::hostileInput_data() {
    QTest::addColumn<QString>("name");
    for (const lexitile::hostile::Case& c : lexitile::hostile::cases())
        if (c.group == lexitile::hostile::Group::LEXITILE_HOSTILE_GROUP)
            QTest::newRow(qPrintable(c.description)) << c.name;
}

void TestHostile::hostileInput() {
    QFETCH(QString, name);
    const lexitile::hostile::Case* hostileCase = lexitile::hostile::findCase(name);
    QVERIFY(hostileCase);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir dir(scratch.path());
    hostileCase->prepare(dir);
    const Outcome outcome = hostileCase->run(dir);
    if (!outcome.skipped.isEmpty())
        QSKIP(qPrintable(outcome.skipped));
    qInfo("%s: %s", qPrintable(name), qPrintable(outcome.summary));
    QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.summary + QStringLiteral("\n  ") +
                                                    outcome.problems.join(QStringLiteral("\n  "))));
}

QTEST_GUILESS_MAIN(TestHostile)
#include "test_hostile.moc"
