#pragma once
// Seams for widget tests: boxes are recorded and answered from a queue, waits end at once
// (or when the test lets them), the clock is set by the test, and the seed is fixed.

#include "app/seams.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QtGlobal>

#include <deque>
#include <functional>

namespace lexitile::testing {

// A file of the tests' data folder, which CTest names in LEXITILE_TEST_DATA.
inline QString testDataFile(const QString& name) {
    return qEnvironmentVariable("LEXITILE_TEST_DATA") + QLatin1Char('/') + name;
}

// The four-word list (cat, ACT, At, ta) that most window tests start from.
inline QString smallWordList() {
    return testDataFile(QStringLiteral("small_words.txt"));
}

struct RecordedBox {
    QString caption; // the confirmation's caption; the application title for messages
    QString text;
    BoxIcon icon = BoxIcon::None;
    bool question = false;
};

class FakeSeams final : public Seams {
public:
    // Each window of a test keeps its game in a state folder of its own, so that no window
    // is offered the game of the one before.
    FakeSeams() : m_before(qgetenv("XDG_STATE_HOME")) {
        setSeams(this);
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder.path()));
    }
    ~FakeSeams() override {
        setSeams(nullptr);
        qputenv("XDG_STATE_HOME", m_before);
    }
    FakeSeams(const FakeSeams&) = delete;
    FakeSeams& operator=(const FakeSeams&) = delete;

    void showMessage(QWidget*, const QString& text, BoxIcon icon) override {
        boxes.append({applicationTitle(), text, icon, false});
    }
    bool confirm(QWidget*, const QString& caption, const QString& text) override {
        boxes.append({caption, text, BoxIcon::Question, true});
        if (answerer)
            return answerer();
        if (answers.empty())
            return defaultAnswer;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // A wait ends before this returns, unless holdWaits is set: then it waits in heldWaits
    // until the test ends it with endHeldWait(). Either way the clock moves on at its end.
    void wait(QObject*, int milliseconds, std::function<void()> then) override {
        waits.append(milliseconds);
        heldWaits.push_back({milliseconds, std::move(then)});
        if (!holdWaits)
            endHeldWait();
    }
    bool endHeldWait() {
        if (heldWaits.empty())
            return false;
        HeldWait held = std::move(heldWaits.front());
        heldWaits.pop_front();
        now = now.addMSecs(held.milliseconds);
        if (onWait)
            onWait();
        held.then();
        return true;
    }
    QDateTime currentDateTime() override { return now; }
    void beep() override { ++beeps; }
    std::uint64_t randomSeed() override { return seed; }
    void openUrl(const QUrl& url) override { openedUrls.append(url); }

    QStringList messageTexts() const {
        QStringList texts;
        for (const RecordedBox& box : boxes)
            texts.append(box.text);
        return texts;
    }

    QList<RecordedBox> boxes;
    std::deque<bool> answers;
    std::function<bool()> answerer; // when set, answers every question
    bool defaultAnswer = false;
    struct HeldWait {
        int milliseconds = 0;
        std::function<void()> then;
    };
    QList<int> waits;
    bool holdWaits = false;
    std::deque<HeldWait> heldWaits;
    std::function<void()> onWait; // called at the end of each wait, before what follows it
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0, 0));
    int beeps = 0;
    std::uint64_t seed = 12345;
    QList<QUrl> openedUrls;
    QTemporaryDir stateFolder;

private:
    QByteArray m_before;
};

} // namespace lexitile::testing
