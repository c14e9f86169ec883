// Running out of memory while a list is read, decoded or indexed fails the load with the
// same kind of message as an unreadable list, never an abort. Each load runs in a child
// whose address space is capped a little above what it uses when it starts.

#include "words/word_list_loader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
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

// The child's side: the load of path with headroom bytes more address space than the
// child uses when it starts, its error text or "ok" on standard output. The child is this
// program started afresh, not a fork of the test runner, whose threads' heaps would lend
// it room the cap does not count.
int LoadWithHeadroomInChild(const char* path, const char* headroom) {
    const rlim_t cap = addressSpaceInUse() + std::strtoull(headroom, nullptr, 10);
    const rlimit limit{cap, cap};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    WordIndexOptions options;
    options.cacheFolder.clear();
    const WordIndexLoad load = LoadWordIndex(QString::fromLocal8Bit(path), options);
    const QByteArray report = load.ok ? QByteArray("ok") : load.errorText.toUtf8();
    return std::fwrite(report.constData(), 1, report.size(), stdout) ==
                   static_cast<std::size_t>(report.size())
               ? 0
               : 4;
}
constexpr char ChildFlag[] = "--load-with-headroom";

// The load's error text, or "ok", from a child allowed headroom bytes more address space.
QString loadWithHeadroom(const QString& path, qint64 headroom) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ChildFlag), path, QString::number(headroom)});
    if (!child.waitForFinished(120'000))
        return QStringLiteral("the child did not end");
    if (child.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("the child ended by a signal");
    if (child.exitCode() != 0)
        return QStringLiteral("the child ended with status %1").arg(child.exitCode());
    return QString::fromUtf8(child.readAllStandardOutput());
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
        // The bytes fit, the places of their entries (room for one every two bytes) do not.
        QTest::newRow("folding") << ListBytes + 12 * MiB << false;
        // The entries fit, the index built from them does not. Under the sanitizer freed
        // memory is held back and the index's vectors end the program when they fail.
        QTest::newRow("indexing") << ListBytes * 4 + 16 * MiB << true;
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

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], ChildFlag) == 0)
        return LoadWithHeadroomInChild(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TestLoadMemory test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_load_memory.moc"
