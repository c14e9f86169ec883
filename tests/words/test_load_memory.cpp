// Running out of memory while a list is read, decoded or indexed fails the load with the
// same kind of message as an unreadable list, never an abort. Each load runs in a child
// whose address space is capped a little above what it already uses.

#include "words/word_list_loader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define LEXITILE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEXITILE_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef LEXITILE_ADDRESS_SANITIZER
// A failed malloc returns null here, as it does without the sanitizer, so that the loader
// sees the failure instead of the sanitizer ending the program.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

using namespace lexitile;

namespace {

constexpr qint64 MiB = qint64{1} << 20;
constexpr qint64 ListBytes = 24 * MiB;

std::size_t addressSpaceInUse() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        qFatal("no /proc/self/statm");
    const QByteArray pages = statm.readAll().split(' ').value(0);
    return pages.toULongLong() * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The load's error text, or "ok", from a child allowed headroom bytes more address space.
QString loadWithHeadroom(const QString& path, qint64 headroom) {
    int channel[2];
    if (::pipe(channel) != 0)
        qFatal("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The test runner's crash handlers would wait on a debugger: a child that fails
        // just ends, by its signal.
        for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE})
            std::signal(signal, SIG_DFL);
        const rlim_t cap = addressSpaceInUse() + static_cast<rlim_t>(headroom);
        const rlimit limit{cap, cap};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(3);
        WordIndexOptions options;
        options.cacheFolder.clear();
        const WordIndexLoad load = LoadWordIndex(path, options);
        const QByteArray report = load.ok ? QByteArray("ok") : load.errorText.toUtf8();
        const bool sent = ::write(channel[1], report.constData(), report.size()) == report.size();
        ::_exit(sent ? 0 : 4);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[1024];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return QStringLiteral("the child ended by signal %1").arg(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return QStringLiteral("the child ended with status %1").arg(WEXITSTATUS(status));
    return QString::fromUtf8(report);
}

} // namespace

class TestLoadMemory : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_list;

private slots:
    void initTestCase() {
        m_list = m_dir.filePath(QStringLiteral("Allwords.txt"));
        QFile file(m_list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray chunk;
        for (int i = 0; chunk.size() < MiB; ++i)
            chunk += QByteArray::number(i, 26) + '\n';
        chunk.truncate(MiB);
        for (qint64 written = 0; written < ListBytes; written += MiB)
            file.write(chunk);
    }

    void outOfMemoryFailsTheLoad_data() {
        QTest::addColumn<qint64>("headroom");
        QTest::addColumn<bool>("needsPlainAllocator");
        // The bytes alone do not fit.
        QTest::newRow("reading") << 8 * MiB << false;
        // The bytes fit, their text (two bytes a character) does not.
        QTest::newRow("decoding") << ListBytes + 12 * MiB << false;
        // The text fits, the index built from it does not. Under the sanitizer freed
        // memory is held back and the index's vectors end the program when they fail.
        QTest::newRow("indexing") << ListBytes * 3 + 8 * MiB << true;
    }
    void outOfMemoryFailsTheLoad() {
        QFETCH(qint64, headroom);
        QFETCH(bool, needsPlainAllocator);
#ifdef LEXITILE_ADDRESS_SANITIZER
        if (needsPlainAllocator)
            QSKIP("the sanitizer's allocator ends the program on a failed new");
#else
        Q_UNUSED(needsPlainAllocator);
#endif
        QCOMPARE(loadWithHeadroom(m_list, headroom),
                 QStringLiteral("Cannot read the word list \"%1\": there is not enough memory "
                                "to load its 25165824 bytes")
                     .arg(m_list));
    }

    // The same child with room enough loads the list, so the failures above come from
    // the cap alone.
    void enoughMemoryLoads() {
        QCOMPARE(loadWithHeadroom(m_list, 2048 * MiB), QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(TestLoadMemory)
#include "test_load_memory.moc"
