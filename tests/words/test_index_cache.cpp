// The index kept in the cache folder: read for the very list it was made from, rebuilt
// when the list changes or the file is damaged, and never needed for a start.

#include "forged_index.h"
#include "index_file_input.h"
#include "search/search_engine.h"
#include "words/index_cache.h"
#include "words/word_index.h"
#include "words/word_list_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <bit>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace lexitile;

namespace {

// A list whose entry "ab a" holds a space, so that the kept flag is seen.
const QByteArray ListText = "cat\nAct\nab a\naa\nzz \ntaxi\nCAT\n";

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The file's modification time, in nanoseconds.
std::int64_t modified(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// The permission bits of the file or folder at path; -1 when there is none.
int modeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}

void setModified(const QString& path, std::int64_t nanoseconds) {
    const timespec times[2] = {{nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000},
                               {nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// Both indexes the same in everything a walk from the start tells, each state once.
void compareIndexes(const WordIndex& a, const WordIndex& b) {
    QCOMPARE(a.stateCount(), b.stateCount());
    QCOMPARE(a.edgeCount(), b.edgeCount());
    QCOMPARE(a.wordCount(), b.wordCount());
    QCOMPARE(a.entryCount(), b.entryCount());
    QCOMPARE(a.longestEntry(), b.longestEntry());
    QCOMPARE(a.holdsSpace(), b.holdsSpace());
    std::vector<bool> met(a.stateIdBound(), false);
    const std::vector<std::uint32_t> aBelow = a.wordsBelowEachState();
    const std::vector<std::uint32_t> bBelow = b.wordsBelowEachState();
    std::vector<std::pair<WordIndex::Way, WordIndex::Way>> pending{{a.start(), b.start()}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        QCOMPARE(x.number, y.number);
        if (met[x.state])
            continue;
        met[x.state] = true;
        QCOMPARE(a.isWord(x.state), b.isWord(y.state));
        QCOMPARE(aBelow[x.state], bBelow[y.state]);
        QCOMPARE(a.childrenAllLetters(x.state), b.childrenAllLetters(y.state));
        QCOMPARE(a.childLetters(x.state), b.childLetters(y.state));
        for (int d = 0; d <= WordIndex::LongLength + 1; ++d)
            QCOMPARE(a.reaches(x.state, d), b.reaches(y.state, d));
        for (char16_t c = u'a'; c <= u'z'; ++c)
            QCOMPARE(a.letterBelow(x.state, c), b.letterBelow(y.state, c));
        const WordIndex::EdgeId edges = a.edgesEnd(x.state);
        QCOMPARE(b.edgesEnd(y.state), edges);
        for (WordIndex::EdgeId i = 0; i < edges; ++i) {
            QCOMPARE(a.unitOf(x.state, i), b.unitOf(y.state, i));
            pending.emplace_back(a.along(x, i), b.along(y, i));
        }
    }
}

// Every state a walk can reach from the start, by every edge, each once, asking it all a
// walk asks; then the searches, on a short rack and on a long pasted one, whose walk
// drops the ways whose words are all listed.
void walkAndSearch(const WordIndex& index) {
    std::vector<bool> met(index.stateIdBound(), false);
    std::vector<WordIndex::Way> pending{index.start()};
    while (!pending.empty()) {
        const WordIndex::Way way = pending.back();
        pending.pop_back();
        QVERIFY(way.state < index.stateIdBound());
        if (met[way.state])
            continue;
        met[way.state] = true;
        (void)index.isWord(way.state);
        (void)index.reachesAny(way.state, 0, 30);
        (void)index.letterBelow(way.state, u'q');
        WordIndex::EdgeId low = 0;
        WordIndex::EdgeId high = 0;
        index.edgeRange(way.state, u'a', u'z', low, high);
        QVERIFY(low <= high && high <= index.edgesEnd(way.state));
        for (WordIndex::EdgeId e = 0; e < index.edgesEnd(way.state); ++e) {
            WordIndex::Way found = way;
            (void)index.follow(found, index.unitOf(way.state, e));
            pending.push_back(index.along(way, e));
        }
    }
    for (const WordIndex::StateId state : index.states())
        QVERIFY(state < index.stateIdBound());
    (void)index.wordsBelowEachState();
    for (const QString& rack : {QStringLiteral("CAT"), QStringLiteral("TAXI ZZ"),
                                QStringLiteral("CATAXIZZABAACTCAT  ")}) {
        QVERIFY(
            !SearchKeys(index, rack, {QStringLiteral("000"), QStringLiteral("2A3")}, {}).isEmpty());
    }
}

QStringList searchCat(const WordIndex& index) {
    return SearchKeys(index, QStringLiteral("CAT"), {QStringLiteral("000")}, {});
}

// The stored form as it lies (see forged_index.h): a header of eight 4-byte fields (states,
// edges, the records' size, words, the bits of an edge's target, the start's place, the
// pieces of the table, the end of the chains that end at the final state), the table, the
// records, then 256 bytes of padding. A full record: its head, its length mask, the letters
// and words below; for a counted state its units, 2 bytes each; then its edges, the target
// in the low bits and the skip above, each in the record's own number of bytes.
struct StoredForm {
    std::vector<std::byte> bytes;
    WordIndex::Summary summary;

    explicit StoredForm(const WordIndex& index) : summary(index.summary()) {
        const std::span<const std::byte> stored = index.storedBytes();
        bytes.assign(stored.begin(), stored.end());
    }
    template <typename T> T get(std::size_t offset) const {
        T value{};
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }
    template <typename T> void set(std::size_t offset, T value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
    std::uint32_t field(int i) const { return get<std::uint32_t>(4 * std::size_t(i)); }
    void setField(int i, std::uint32_t value) { set<std::uint32_t>(4 * std::size_t(i), value); }
    std::uint32_t recordBytes() const { return field(2); }
    std::uint32_t targetBits() const { return field(4); }
    std::uint32_t start() const { return field(5); }
    std::uint32_t finalChainsEnd() const { return field(7); }

    std::size_t at(std::uint32_t place) const { return 32 + 4 * std::size_t{field(6)} + place; }
    unsigned byteAt(std::uint32_t place) const {
        return std::to_integer<unsigned>(bytes[at(place)]);
    }
    std::uint32_t head(std::uint32_t place) const { return get<std::uint32_t>(at(place)); }
    bool counted(std::uint32_t place) const { return (head(place) & 2u) != 0; }
    std::uint32_t edgeBytes(std::uint32_t place) const { return (head(place) >> 2 & 7u) + 1; }
    std::uint32_t edges(std::uint32_t place) const {
        return counted(place) ? head(place) >> 6 : get<std::uint32_t>(at(place) + 4) >> 27;
    }
    std::size_t unitAt(std::uint32_t place, std::uint32_t edge) const {
        return at(place) + 16 + 2 * std::size_t{edge};
    }
    std::size_t edgeAt(std::uint32_t place, std::uint32_t edge) const {
        return at(place) + 16 + (counted(place) ? 2 * std::size_t{edges(place)} : 0) +
               std::size_t{edge} * edgeBytes(place);
    }
    std::uint32_t size(std::uint32_t place) const {
        return static_cast<std::uint32_t>(edgeAt(place, edges(place)) - at(place));
    }
    // The place of each full record, and of each chain, in order.
    std::vector<std::uint32_t> places(bool chains = false) const {
        std::vector<std::uint32_t> found;
        for (std::uint32_t place = 0; place < recordBytes();) {
            const unsigned first = byteAt(place);
            if (first == 0x20) {
                ++place;
                continue;
            }
            if ((first & 1u) == 0) {
                if (!chains)
                    found.push_back(place);
                place += size(place);
                continue;
            }
            if (chains)
                found.push_back(place);
            while ((byteAt(place) & 0x41u) == 1u)
                ++place;
            place += (byteAt(place) & 1u) != 0 ? 1 : 8;
        }
        return found;
    }
    std::uint64_t packed(std::uint32_t place, std::uint32_t edge) const {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes.data() + edgeAt(place, edge), edgeBytes(place));
        return value;
    }
    std::uint32_t target(std::uint32_t place, std::uint32_t edge) const {
        return std::uint32_t(packed(place, edge) & ((std::uint64_t{1} << targetBits()) - 1));
    }
    void setPacked(std::uint32_t place, std::uint32_t edge, std::uint64_t value) {
        std::memcpy(bytes.data() + edgeAt(place, edge), &value, edgeBytes(place));
    }
    void setTarget(std::uint32_t place, std::uint32_t edge, std::uint32_t target) {
        const std::uint64_t mask = (std::uint64_t{1} << targetBits()) - 1;
        setPacked(place, edge, (packed(place, edge) & ~mask) | (target & mask));
    }
    std::uint64_t skip(std::uint32_t place, std::uint32_t edge) const {
        return packed(place, edge) >> targetBits();
    }
    void setSkip(std::uint32_t place, std::uint32_t edge, std::uint64_t skip) {
        const std::uint64_t mask = (std::uint64_t{1} << targetBits()) - 1;
        setPacked(place, edge, (packed(place, edge) & mask) | skip << targetBits());
    }
    // Where the link of the chain at place stands.
    std::size_t linkAt(std::uint32_t place) const {
        while ((byteAt(place) & 0x41u) == 1u)
            ++place;
        return at(place);
    }
    bool accepted() const { return WordIndex::fromStoredBytes(bytes, summary).has_value(); }
};

using Damage = std::function<void(QByteArray&)>;
using Tamper = std::function<void(StoredForm&, const WordIndex&)>;

// The most memory the process has held so far, in bytes.
std::int64_t peakMemory() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::int64_t{usage.ru_maxrss} * 1024;
}

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Tamper)
Q_DECLARE_METATYPE(lexitile::forged::Form)

class TestIndexCache : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_list;
    QString m_cacheFolder;

    WordIndexOptions options(const QString& folder) const {
        WordIndexOptions o;
        o.cacheFolder = folder;
        o.cacheFrom = 0;
        return o;
    }
    WordIndexLoad load() const { return LoadWordIndex(m_list, options(m_cacheFolder)); }
    QString cacheFile() const { return IndexCache(m_cacheFolder).filePathFor(m_list); }
    // The index files in the cache folder, by name.
    QStringList indexFiles() const {
        return QDir(m_cacheFolder).entryList({QStringLiteral("*.index")}, QDir::Files, QDir::Name);
    }

private slots:
    void init() {
        static int round = 0;
        const QString sub = QStringLiteral("case%1").arg(++round);
        QVERIFY(QDir(m_dir.path()).mkpath(sub));
        m_list = m_dir.filePath(sub + QStringLiteral("/Allwords.txt"));
        m_cacheFolder = m_dir.filePath(sub + QStringLiteral("/cache/lexitile"));
        writeAll(m_list, ListText);
    }

    void keptIndexIsMappedOnTheNextStart() {
        const WordIndexLoad built = load();
        QVERIFY2(built.ok, qPrintable(built.errorText));
        QVERIFY(!built.fromCache);
        QVERIFY(QFileInfo(cacheFile()).isFile());
        // The header, the stored index, then the list's path.
        QCOMPARE(QFileInfo(cacheFile()).size(),
                 qint64(96 + built.index.storedBytes().size() + m_list.toUtf8().size()));
        QVERIFY(readAll(cacheFile()).endsWith("/Allwords.txt"));

        const WordIndexLoad mapped = load();
        QVERIFY2(mapped.ok, qPrintable(mapped.errorText));
        QVERIFY(mapped.fromCache);
        QVERIFY(mapped.index.holdsSpace());
        QCOMPARE(mapped.index.entryCount(), 7);
        QCOMPARE(mapped.index.longestEntry(), 4);
        QVERIFY(mapped.index.contains(u"AB A"));
        QVERIFY(mapped.index.contains(u"ZZ "));
        QVERIFY(!mapped.index.contains(u"ZZ"));
        compareIndexes(mapped.index, built.index);
        QCOMPARE(searchCat(mapped.index), (QStringList{"== 000 ==", "CAT (5)", "ACT (5)"}));
        // Found words are told apart by the index they belong to.
        QVERIFY(mapped.index.identity() != 0);
        QVERIFY(mapped.index.identity() != built.index.identity());
        QVERIFY(load().index.identity() != mapped.index.identity());
        // The index is used where it was read: a 32-byte header and a table of one piece;
        // 74 bytes of records: the final state, 16 bytes; the tails "t", "at", "axi", " a"
        // and "z " (the endings of "act", "cat", "taxi", "ab a" and "zz "), 12 bytes, a
        // letter a byte and a space two (its escape and one more); the full records of the
        // start and of "a", 16 bytes and 4 and 3 edges of 2 bytes (targets of 7 bits, skips
        // of up to 3); and 256 bytes after.
        QCOMPARE(mapped.index.stateCount(), 13u);
        QCOMPARE(mapped.index.edgeCount(), 17u);
        QCOMPARE(mapped.index.memoryBytes(), std::size_t{32 + 4 + 16 + (1 + 2 + 3 + 3 + 3) +
                                                         (16 + 4 * 2) + (16 + 3 * 2) + 256});
    }

    // An index read ahead is the one a load takes, once, for that very list from that very
    // folder; a load of another list, or from another folder, reads for itself.
    void readAheadIsTakenForItsListOnly() {
        QVERIFY(load().ok);
        {
            KeptIndexReadAhead ahead(m_list, m_cacheFolder);
            // Asked for another list, it only waits for its read to end.
            QVERIFY(!ahead.take(QStringLiteral("/no/such/list"), m_cacheFolder));
            // With the file gone, only the index read ahead can come from the cache.
            QVERIFY(QFile::remove(cacheFile()));
            WordIndexOptions o = options(m_cacheFolder);
            o.readAhead = &ahead;
            const WordIndexLoad taken = LoadWordIndex(m_list, o);
            QVERIFY(taken.ok && taken.fromCache);
            QCOMPARE(searchCat(taken.index), (QStringList{"== 000 ==", "CAT (5)", "ACT (5)"}));
            QVERIFY(!LoadWordIndex(m_list, o).fromCache); // taken once; the file is kept again
        }
        {
            KeptIndexReadAhead ahead(m_list, m_cacheFolder);
            const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
            WordIndexOptions o = options(elsewhere);
            o.readAhead = &ahead;
            QVERIFY(!LoadWordIndex(m_list, o).fromCache);
        }
        {
            const QString other = QFileInfo(m_list).path() + QStringLiteral("/other.txt");
            writeAll(other, ListText);
            KeptIndexReadAhead ahead(m_list, m_cacheFolder);
            WordIndexOptions o = options(m_cacheFolder);
            o.readAhead = &ahead;
            QVERIFY(!LoadWordIndex(other, o).fromCache);
        }
    }

    // Any change of the list, in size, time or content alone, makes a new index.
    void changedListIsIndexedAgain_data() {
        QTest::addColumn<QByteArray>("newText");
        QTest::addColumn<bool>("keepTime");
        QTest::newRow("content, same size and time")
            << QByteArray("cat\nAct\nab a\naa\nzz \ntaxa\nCAT\n") << true;
        QTest::newRow("time alone") << ListText << false;
        QTest::newRow("size") << ListText + "taxa\n" << true;
    }
    void changedListIsIndexedAgain() {
        QFETCH(QByteArray, newText);
        QFETCH(bool, keepTime);
        QVERIFY(load().ok);
        const std::int64_t before = modified(m_list);
        writeAll(m_list, newText);
        setModified(m_list, keepTime ? before : before + 1'000'000'000);
        QCOMPARE(modified(m_list) == before, keepTime);

        const WordIndexLoad again = load();
        QVERIFY(again.ok);
        QVERIFY(!again.fromCache);
        QCOMPARE(again.index.contains(u"TAXA"), newText.contains("taxa"));
        QCOMPARE(again.index.contains(u"TAXI"), newText.contains("taxi"));
        // The new index replaced the old one.
        const WordIndexLoad third = load();
        QVERIFY(third.fromCache);
        QCOMPARE(third.index.contains(u"TAXA"), newText.contains("taxa"));
    }

    // With keepLater the file is written only when the caller asks, and once.
    void indexIsKeptWhenAsked() {
        WordIndexOptions later = options(m_cacheFolder);
        later.keepLater = true;
        WordIndexLoad built = LoadWordIndex(m_list, later);
        QVERIFY(built.ok && !built.fromCache);
        QVERIFY(!QFileInfo::exists(cacheFile()));
        built.keep();
        QVERIFY(QFileInfo(cacheFile()).isFile());
        WordIndexLoad mapped = LoadWordIndex(m_list, later);
        QVERIFY(mapped.fromCache);
        QVERIFY(mapped.index.contains(u"taxi"));
        // A kept index read back has nothing to keep.
        QVERIFY(QFile::remove(cacheFile()));
        mapped.keep();
        QVERIFY(!QFileInfo::exists(cacheFile()));
    }

    // An unchanged list is not read at all: the load hears no progress of reading, only
    // that it is done. The same list put in place as another file with the same times (a
    // copy that keeps them) is read once, found to be the same, and kept under the new
    // file's stamp.
    void unchangedListIsNotRead() {
        const auto progressOfLoad = [this](bool& fromCache) {
            std::vector<double> heard;
            WordIndexOptions o = options(m_cacheFolder);
            o.progress = [&heard](double done) { heard.push_back(done); };
            const WordIndexLoad loaded = LoadWordIndex(m_list, o);
            fromCache = loaded.fromCache && loaded.ok && loaded.index.contains(u"taxi");
            return heard;
        };
        bool fromCache = false;
        QVERIFY(progressOfLoad(fromCache).size() > 1);
        QVERIFY(!fromCache);
        QCOMPARE(progressOfLoad(fromCache), std::vector<double>{1.0});
        QVERIFY(fromCache);

        const std::int64_t before = modified(m_list);
        const QString copy = m_list + QStringLiteral(".copy");
        writeAll(copy, ListText);
        setModified(copy, before);
        QVERIFY(::rename(QFile::encodeName(copy).constData(),
                         QFile::encodeName(m_list).constData()) == 0);
        QVERIFY(progressOfLoad(fromCache).size() > 1);
        QVERIFY(fromCache);
        QCOMPARE(progressOfLoad(fromCache), std::vector<double>{1.0});
        QVERIFY(fromCache);
    }

    // A kept file that is damaged, cut short or not an index of this list is never used:
    // the list is indexed again and the file replaced.
    void damagedFileIsRebuilt_data() {
        QTest::addColumn<Damage>("damage");
        const auto reseal = [](QByteArray& file) {
            IndexFileHeader header;
            std::memcpy(&header, file.constData(), sizeof header);
            header.indexHash = HashIndexContent(
                file.constData() + 96, std::size_t(file.size() - 96 - header.listPathBytes));
            header.headerHash = IndexFileHeaderHash(header);
            std::memcpy(file.data(), &header, sizeof header);
        };
        QTest::newRow("cut short") << Damage([](QByteArray& f) { f.chop(7); });
        QTest::newRow("header only") << Damage([](QByteArray& f) { f.truncate(96); });
        QTest::newRow("half a header") << Damage([](QByteArray& f) { f.truncate(40); });
        QTest::newRow("empty") << Damage([](QByteArray& f) { f.clear(); });
        QTest::newRow("an index byte changed") << Damage([](QByteArray& f) { f[96 + 8 + 4] ^= 1; });
        QTest::newRow("a header byte changed") << Damage([](QByteArray& f) { f[60] ^= 4; });
        QTest::newRow("longer, hashes made to fit") << Damage([reseal](QByteArray& f) {
            IndexFileHeader header;
            std::memcpy(&header, f.constData(), sizeof header);
            f.insert(qsizetype(96 + header.indexBytes), QByteArray(16, '\0'));
            header.indexBytes += 16;
            std::memcpy(f.data(), &header, sizeof header);
            reseal(f);
        });
        QTest::newRow("edges past the end, hashes made to fit") << Damage([reseal](QByteArray& f) {
            // The final state, which stands first after the header and the table of one
            // piece: counted, and 65,535 edges.
            const std::uint32_t head = 2u | 0xFFFFu << 6;
            std::memcpy(f.data() + 96 + 36, &head, sizeof head);
            reseal(f);
        });
        QTest::newRow("earlier version, hashes made to fit") << Damage([reseal](QByteArray& f) {
            f[12] = 1;
            reseal(f);
        });
        QTest::newRow("other byte order") << Damage([reseal](QByteArray& f) {
            std::reverse(f.begin() + 8, f.begin() + 12);
            reseal(f);
        });
        QTest::newRow("foreign file") << Damage([](QByteArray& f) { f.fill('x'); });
    }
    void damagedFileIsRebuilt() {
        QFETCH(Damage, damage);
        const WordIndexLoad built = load();
        QVERIFY(built.ok);
        QByteArray file = readAll(cacheFile());
        QVERIFY(file.size() > 96);
        damage(file);
        writeAll(cacheFile(), file);

        const WordIndexLoad again = load();
        QVERIFY2(again.ok, qPrintable(again.errorText));
        QVERIFY(!again.fromCache);
        compareIndexes(again.index, built.index);
        QVERIFY(load().fromCache);
    }

    // Without a usable cache folder the list is indexed every time, and all is well.
    void unusableCacheFolderStillStarts_data() {
        QTest::addColumn<QString>("folder"); // "<file>": a path under a regular file
        QTest::newRow("cannot be made") << "<file>/lexitile";
        QTest::newRow("a file in its place") << "<file>";
        QTest::newRow("read-only") << "/proc/self";
        QTest::newRow("none") << "";
    }
    void unusableCacheFolderStillStarts() {
        QFETCH(QString, folder);
        folder.replace(QStringLiteral("<file>"), m_list);
        for (int start = 0; start < 2; ++start) {
            const WordIndexLoad loaded = LoadWordIndex(m_list, options(folder));
            QVERIFY2(loaded.ok, qPrintable(loaded.errorText));
            QVERIFY(!loaded.fromCache);
            QCOMPARE(searchCat(loaded.index), (QStringList{"== 000 ==", "CAT (5)", "ACT (5)"}));
        }
        QCOMPARE(readAll(m_list), ListText);
    }

    void missingCacheFolderIsMade() {
        QVERIFY(!QFileInfo::exists(m_cacheFolder));
        QVERIFY(!load().fromCache);
        QVERIFY(QFileInfo(cacheFile()).isFile());
        QVERIFY(load().fromCache);
    }

    // Under the usual umask of a shared machine the folders made for the kept index and
    // the file itself are the user's alone; a folder that was there keeps its mode.
    void keptIndexIsTheUsersAlone_data() {
        QTest::addColumn<int>("cacheMode");  // of the cache folder before; 0: none
        QTest::addColumn<int>("folderMode"); // of its "lexitile" folder before; 0: none
        QTest::newRow("neither folder") << 0 << 0;
        QTest::newRow("an open cache folder") << 0755 << 0;
        QTest::newRow("both folders open") << 0755 << 0755;
        QTest::newRow("both folders shared") << 0775 << 0770;
    }
    void keptIndexIsTheUsersAlone() {
        QFETCH(int, cacheMode);
        QFETCH(int, folderMode);
        const QString cache = QFileInfo(m_cacheFolder).path();
        for (const auto& [folder, mode] :
             {std::pair{cache, cacheMode}, {m_cacheFolder, folderMode}})
            if (mode != 0) {
                QVERIFY(QDir().mkdir(folder));
                QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode), 0);
            }
        const mode_t saved = ::umask(022);
        const bool kept = load().ok && QFileInfo(cacheFile()).isFile();
        ::umask(saved);
        QVERIFY(kept);
        QCOMPARE(modeOf(cache), cacheMode != 0 ? cacheMode : 0700);
        QCOMPARE(modeOf(m_cacheFolder), folderMode != 0 ? folderMode : 0700);
        QCOMPARE(modeOf(cacheFile()), 0600);
    }

    void smallListLeavesNoFile() {
        WordIndexOptions o = options(m_cacheFolder);
        o.cacheFrom = ListText.size() + 1;
        QVERIFY(LoadWordIndex(m_list, o).ok);
        QVERIFY(!LoadWordIndex(m_list, o).fromCache);
        QVERIFY(!QFileInfo::exists(m_cacheFolder));
    }

    // An index file too large to keep is not written, and the file kept for the list's
    // earlier version goes with it.
    void largeIndexIsNotKept() {
        const WordIndexLoad built = load();
        QVERIFY(QFileInfo(cacheFile()).isFile());
        const std::optional<IndexCache::Kept> kept = IndexCache(m_cacheFolder).open(m_list);
        QVERIFY(kept.has_value());
        const auto bytes = static_cast<std::size_t>(QFileInfo(cacheFile()).size());
        QVERIFY(!IndexCache(m_cacheFolder, bytes - 1).write(m_list, kept->list, built.index));
        QVERIFY(!QFileInfo::exists(cacheFile()));
        QVERIFY(IndexCache(m_cacheFolder, bytes).write(m_list, kept->list, built.index));
        QVERIFY(load().fromCache);
    }

    // Each list gets a file of its own.
    void listsKeepFilesApart() {
        const QString other = QFileInfo(m_list).path() + QStringLiteral("/Other.txt");
        writeAll(other, "dog\ngod\n");
        QVERIFY(load().ok);
        QVERIFY(LoadWordIndex(other, options(m_cacheFolder)).ok);
        QVERIFY(IndexCache(m_cacheFolder).filePathFor(other) != cacheFile());
        const WordIndexLoad first = load();
        const WordIndexLoad second = LoadWordIndex(other, options(m_cacheFolder));
        QVERIFY(first.fromCache && second.fromCache);
        QVERIFY(first.index.contains(u"CAT") && !first.index.contains(u"DOG"));
        QVERIFY(second.index.contains(u"DOG") && !second.index.contains(u"CAT"));
    }

    // The folder keeps the files of the four lists used last, and none of a list that is
    // gone; reading a kept index counts as a use.
    void folderKeepsTheListsUsedLast() {
        const QString lists = QFileInfo(m_list).path();
        const auto listPath = [&lists](int n) {
            return lists + QStringLiteral("/list%1.txt").arg(n);
        };
        // "built" or "kept": where the index came from; "wrong" when it is not the list's.
        const auto loadList = [this, &listPath](int n) {
            // File times tick in steps of a few milliseconds: uses a step apart stay in order.
            QThread::msleep(20);
            const WordIndexLoad loaded = LoadWordIndex(listPath(n), options(m_cacheFolder));
            if (!loaded.ok || !loaded.index.contains(QStringLiteral("WORD%1").arg(n)))
                return QStringLiteral("wrong");
            return loaded.fromCache ? QStringLiteral("kept") : QStringLiteral("built");
        };
        const auto keptFor = [this, &listPath](const QList<int>& numbers) {
            QStringList files;
            for (const int n : numbers)
                files << QFileInfo(IndexCache(m_cacheFolder).filePathFor(listPath(n))).fileName();
            files.sort();
            return files;
        };
        for (int n = 1; n <= 7; ++n)
            writeAll(listPath(n), QStringLiteral("word%1\ncat\n").arg(n).toLatin1());
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(loadList(n), "built");
        QCOMPARE(indexFiles(), keptFor({2, 3, 4, 5}));
        QCOMPARE(loadList(2), "kept"); // 3 is now the one used longest ago
        QCOMPARE(loadList(6), "built");
        QCOMPARE(indexFiles(), keptFor({2, 4, 5, 6}));
        QVERIFY(QFile::remove(listPath(4)));
        QCOMPARE(loadList(7), "built");
        QCOMPARE(indexFiles(), keptFor({2, 5, 6, 7}));
        QVERIFY(QFile::remove(listPath(5)));
        QCOMPARE(loadList(1), "built");
        QCOMPARE(indexFiles(), keptFor({1, 2, 6, 7}));
        QCOMPARE(loadList(6), "kept");
    }

    // The files together stay within the folder's budget: the list written last keeps
    // its file, and those used longest ago go first.
    void folderStaysWithinItsBytes() {
        const QString lists = QFileInfo(m_list).path();
        QStringList paths;
        std::vector<WordIndex> indexes;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            paths << lists + u'/' + QLatin1String(name);
            writeAll(paths.back(), ListText);
            indexes.push_back(WordIndex::fromWordListText(QString::fromLatin1(ListText)));
        }
        // Each file holds the 96-byte header, the stored index and the path of its list,
        // which are of one length here.
        const auto fileBytes = static_cast<std::size_t>(96 + indexes[0].storedBytes().size() +
                                                        paths[0].toUtf8().size());
        const IndexCache cache(m_cacheFolder, 2 * fileBytes + fileBytes / 2);
        for (int i = 0; i < 3; ++i) {
            QThread::msleep(20);
            QVERIFY(cache.write(paths[i], {ListText.size()}, indexes[static_cast<std::size_t>(i)]));
            QVERIFY(cache.open(paths[i]).has_value());
        }
        QStringList expected{QFileInfo(cache.filePathFor(paths[1])).fileName(),
                             QFileInfo(cache.filePathFor(paths[2])).fileName()};
        expected.sort();
        QCOMPARE(indexFiles(), expected);
        QVERIFY(!cache.open(paths[0]).has_value());
        QVERIFY(cache.open(paths[1]).has_value() && cache.open(paths[2]).has_value());
    }

    // A list reached through a link is the list it leads to: one file keeps its index.
    void linkedListSharesTheFile() {
        const QString link = QFileInfo(m_list).path() + QStringLiteral("/link.txt");
        QVERIFY(QFile::link(m_list, link));
        QVERIFY(!load().fromCache);
        const WordIndexLoad throughLink = LoadWordIndex(link, options(m_cacheFolder));
        QVERIFY(throughLink.ok);
        QVERIFY(throughLink.fromCache);
        QCOMPARE(indexFiles(), QStringList{QFileInfo(cacheFile()).fileName()});
    }

    // Temporary files of a write cut short long ago (by an earlier version, or where the
    // folder has no unnamed files) go with the next write; a recent one may still be in
    // use by another process and stays.
    void staleTemporaryFilesGo() {
        QVERIFY(QDir().mkpath(m_cacheFolder));
        const QString stale =
            m_cacheFolder + QStringLiteral("/words-0123456789abcdef.index.aB3xYz");
        const QString recent =
            m_cacheFolder + QStringLiteral("/words-0123456789abcdef.index.Q1w2E3");
        const QString other = m_cacheFolder + QStringLiteral("/notes.index.aB3xYz");
        for (const QString& path : {stale, recent, other}) {
            writeAll(path, "half an index");
            setModified(path, modified(path) - std::int64_t{3600} * 1'000'000'000);
        }
        setModified(recent, modified(m_list));
        QVERIFY(!load().fromCache);
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(recent));
        QVERIFY(QFileInfo::exists(other));
    }

    // A stored form whose header does not fit it, or whose records are damaged, is turned
    // away, even when the file's hashes fit it; what is taken, every walk over it and every
    // search stays inside it and ends (the test build runs with the address sanitizer).
    void storedFormIsCheckedBeforeUse_data() {
        QTest::addColumn<Tamper>("tamper");
        QTest::addColumn<bool>("accepted");
        // The first full record with edges, and the full record after it.
        const auto firstWithEdges = [](const StoredForm& s) {
            const std::vector<std::uint32_t> places = s.places();
            std::size_t i = 0;
            while (s.edges(places[i]) == 0)
                ++i;
            return std::pair{places[i], places[i + 1]};
        };
        // A state whose edges are "-", "." and "/", which are not letters: their units are
        // kept, in order.
        const auto withUnits = [](StoredForm& s) {
            s = StoredForm(WordIndex(QStringList{"a-", "a.", "a/"}));
            for (const std::uint32_t place : s.places()) {
                if (s.counted(place))
                    return place;
            }
            return std::uint32_t{0};
        };
        // A list whose chains have links: a tail of 70 letters stands as two chains, the
        // second led to by the first's link, and "x" and "y" share the way "yzzy" on to
        // "a" or "b".
        const auto withLinks = [](StoredForm& s) {
            s = StoredForm(WordIndex(QStringList{QStringLiteral("q") + QString(70, u'k'), "xyzzya",
                                                 "xyzzyb", "yyzzya", "yyzzyb"}));
            const std::vector<std::uint32_t> chains = s.places(true);
            for (const std::uint32_t chain : chains) {
                if (chain >= s.finalChainsEnd())
                    return chain;
            }
            return std::uint32_t{0};
        };
        QTest::newRow("untouched") << Tamper([](StoredForm&, const WordIndex&) {}) << true;
        QTest::newRow("the start is the last record")
            << Tamper(
                   [](StoredForm& s, const WordIndex&) { QCOMPARE(s.start(), s.places().back()); })
            << true;
        QTest::newRow("chains with links, untouched")
            << Tamper([withLinks](StoredForm& s, const WordIndex&) {
                   QVERIFY(withLinks(s) != 0);
                   QVERIFY(s.finalChainsEnd() > 16);
               })
            << true;
        // The header.
        QTest::newRow("a byte short")
            << Tamper([](StoredForm& s, const WordIndex&) { s.bytes.pop_back(); }) << false;
        QTest::newRow("four bytes over")
            << Tamper([](StoredForm& s, const WordIndex&) { s.bytes.resize(s.bytes.size() + 4); })
            << false;
        QTest::newRow("no states")
            << Tamper([](StoredForm& s, const WordIndex&) { s.setField(0, 0); }) << false;
        QTest::newRow("one edge more")
            << Tamper([](StoredForm& s, const WordIndex&) { s.setField(1, s.field(1) + 1); })
            << false;
        QTest::newRow("records too short for a state")
            << Tamper([](StoredForm& s, const WordIndex&) {
                   s.bytes.resize(32 + 4 + 8 + 256);
                   s.setField(2, 8);
                   s.setField(5, 0);
                   s.setField(7, 0);
                   s.set<std::uint32_t>(32, 36);
               })
            << false;
        QTest::newRow("the start past the records")
            << Tamper([](StoredForm& s, const WordIndex&) { s.setField(5, s.recordBytes()); })
            << false;
        QTest::newRow("the start at the records' last byte")
            << Tamper([](StoredForm& s, const WordIndex&) { s.setField(5, s.recordBytes() - 1); })
            << false;
        QTest::newRow("targets of no bits")
            << Tamper([](StoredForm& s, const WordIndex&) { s.setField(4, 0); }) << false;
        QTest::newRow("targets of 32 bits")
            << Tamper([](StoredForm& s, const WordIndex&) { s.setField(4, 32); }) << false;
        QTest::newRow("two pieces told")
            << Tamper([](StoredForm& s, const WordIndex&) { s.setField(6, 2); }) << false;
        QTest::newRow("the table's piece past the records")
            << Tamper([](StoredForm& s, const WordIndex&) { s.set<std::uint32_t>(32, 40); })
            << false;
        QTest::newRow("the chains that end at the final state past the records")
            << Tamper([](StoredForm& s, const WordIndex&) { s.setField(7, s.recordBytes() + 1); })
            << false;
        QTest::newRow("as many words as entries") << Tamper([](StoredForm& s, const WordIndex&) {
            s.setField(3, std::uint32_t(s.summary.entryCount));
        }) << false;
        QTest::newRow("more words than entries") << Tamper([](StoredForm& s, const WordIndex&) {
            s.setField(3, std::uint32_t(s.summary.entryCount) + 1);
        }) << false;
        QTest::newRow("entries below zero")
            << Tamper([](StoredForm& s, const WordIndex&) { s.summary.entryCount = -1; }) << false;
        // The full records.
        QTest::newRow("an edge to its own state")
            << Tamper([](StoredForm& s, const WordIndex&) { s.setTarget(s.start(), 0, s.start()); })
            << false;
        QTest::newRow("an edge to a later state")
            << Tamper([firstWithEdges](StoredForm& s, const WordIndex&) {
                   const auto [state, next] = firstWithEdges(s);
                   s.setTarget(state, 0, next);
               })
            << false;
        QTest::newRow("an edge into the middle of a state")
            << Tamper([](StoredForm& s, const WordIndex&) {
                   // The start's edge to the full record of "a", a byte on.
                   const std::uint32_t a = s.target(s.start(), 0);
                   QVERIFY(a >= s.finalChainsEnd() && (s.byteAt(a) & 1u) == 0);
                   s.setTarget(s.start(), 0, a + 1);
               })
            << false;
        QTest::newRow("an edge past the states") << Tamper([](StoredForm& s, const WordIndex&) {
            s.setTarget(s.start(), 0, (1u << s.targetBits()) - 1);
        }) << false;
        QTest::newRow("an edge into a link")
            << Tamper([withLinks](StoredForm& s, const WordIndex&) {
                   const std::size_t link = s.linkAt(withLinks(s));
                   s.setTarget(s.start(), 0, std::uint32_t(link - s.at(0)));
               })
            << false;
        QTest::newRow("units out of order") << Tamper([withUnits](StoredForm& s, const WordIndex&) {
            const std::uint32_t state = withUnits(s);
            QCOMPARE(s.get<char16_t>(s.unitAt(state, 0)), u'-');
            QCOMPARE(s.get<char16_t>(s.unitAt(state, 1)), u'.');
            s.set<char16_t>(s.unitAt(state, 0), u'.');
            s.set<char16_t>(s.unitAt(state, 1), u'-');
        }) << false;
        QTest::newRow("more units than the records hold") << Tamper([withUnits](StoredForm& s,
                                                                                const WordIndex&) {
            s.set<std::uint32_t>(s.at(withUnits(s)), s.head(withUnits(s)) | ((1u << 26) - 1) << 6);
        }) << false;
        QTest::newRow("an edge a byte wider") << Tamper([](StoredForm& s, const WordIndex&) {
            s.set<std::uint32_t>(s.at(s.start()), s.head(s.start()) + (1u << 2));
        }) << false;
        QTest::newRow("a head with its spare bit") << Tamper([](StoredForm& s, const WordIndex&) {
            s.set<std::uint32_t>(s.at(s.start()), s.head(s.start()) | (1u << 5));
        }) << false;
        QTest::newRow("a letter mask of more letters than edges")
            << Tamper([](StoredForm& s, const WordIndex&) {
                   // The start's edges are "a", "c", "t" and "z": "b" is none.
                   QCOMPARE(s.head(s.start()) >> 6 & 2u, 0u);
                   s.set<std::uint32_t>(s.at(s.start()), s.head(s.start()) | (2u << 6));
               })
            << false;
        QTest::newRow("one word more below a record")
            << Tamper([](StoredForm& s, const WordIndex&) {
                   s.set<std::uint32_t>(s.at(s.start()) + 12,
                                        s.get<std::uint32_t>(s.at(s.start()) + 12) + 1);
               })
            << false;
        QTest::newRow("a skip one over") << Tamper([](StoredForm& s, const WordIndex&) {
            s.setSkip(s.start(), 0, s.skip(s.start(), 0) + 1);
        }) << false;
        // Numbers that do not add up, on every edge.
        const auto everySkip = [](std::uint64_t skip) {
            return Tamper([skip](StoredForm& s, const WordIndex&) {
                QCOMPARE(s.field(3), 6u);
                for (const std::uint32_t place : s.places()) {
                    for (std::uint32_t edge = 0; edge < s.edges(place); ++edge)
                        s.setSkip(place, edge, skip);
                }
            });
        };
        QTest::newRow("every skip past the words") << everySkip(7) << false;
        QTest::newRow("every skip the last word") << everySkip(5) << false;
        QTest::newRow("every skip the first word") << everySkip(0) << false;
        // The chains.
        QTest::newRow("a letter past z") << Tamper([withLinks](StoredForm& s, const WordIndex&) {
            s.bytes[s.at(withLinks(s))] = std::byte(1u | 26u << 1);
        }) << false;
        QTest::newRow("a letter with its spare bit")
            << Tamper([withLinks](StoredForm& s, const WordIndex&) {
                   s.bytes[s.at(withLinks(s))] |= std::byte(0x80);
               })
            << false;
        QTest::newRow("a letter past z in the chains that end at the final state")
            << Tamper([](StoredForm& s, const WordIndex&) {
                   QVERIFY(s.finalChainsEnd() > 16);
                   s.bytes[s.at(16)] = std::byte(1u | 31u << 1);
               })
            << false;
        QTest::newRow("the chains that end at the final state, one byte short")
            << Tamper(
                   [](StoredForm& s, const WordIndex&) { s.setField(7, s.finalChainsEnd() - 1); })
            << false;
        QTest::newRow("a link to a later state")
            << Tamper([withLinks](StoredForm& s, const WordIndex&) {
                   const std::uint32_t chain = withLinks(s);
                   s.set<std::uint32_t>(s.linkAt(chain), s.start() << 1);
               })
            << false;
        QTest::newRow("a link to its own chain")
            << Tamper([withLinks](StoredForm& s, const WordIndex&) {
                   const std::uint32_t chain = withLinks(s);
                   s.set<std::uint32_t>(s.linkAt(chain), chain << 1);
               })
            << false;
        QTest::newRow("a link telling one word more")
            << Tamper([withLinks](StoredForm& s, const WordIndex&) {
                   const std::size_t link = s.linkAt(withLinks(s));
                   s.set<std::uint32_t>(link + 4, s.get<std::uint32_t>(link + 4) + 1);
               })
            << false;
        // The start's edge "z" leads to the tail "z " among the chains that end at the final
        // state: a letter, then a space's escape and its continuation.
        const auto zTail = [](const StoredForm& s) {
            const std::uint32_t z = s.target(s.start(), 3);
            if (s.byteAt(z) != (1u | 25u << 1) || s.byteAt(z + 1) != (1u | 27u << 1) ||
                s.byteAt(z + 2) != (0xC1u | 0u << 1))
                QTest::qFail("no tail \"z \"", __FILE__, __LINE__);
            return z;
        };
        QTest::newRow("an edge to an escape among the chains that end at the final state")
            << Tamper([zTail](StoredForm& s, const WordIndex&) {
                   s.setTarget(s.start(), 3, zTail(s) + 1);
               })
            << true;
        QTest::newRow("an edge to a continuation among the chains that end at the final state")
            << Tamper([zTail](StoredForm& s, const WordIndex&) {
                   s.setTarget(s.start(), 3, zTail(s) + 2);
               })
            << false;
        QTest::newRow("a chain of one letter more than it may hold")
            << Tamper([withLinks](StoredForm& s, const WordIndex&) {
                   // The first chain of the 70 letters: 64 of them, then its link, which
                   // a letter takes the place of.
                   withLinks(s);
                   for (const std::uint32_t chain : s.places(true)) {
                       if (chain < s.finalChainsEnd())
                           continue;
                       const std::size_t link = s.linkAt(chain);
                       if (link - s.at(chain) == 64) {
                           s.bytes[link] = std::byte(1u | 10u << 1);
                           return;
                       }
                   }
                   QFAIL("no chain of 64 letters");
               })
            << false;
    }
    void storedFormIsCheckedBeforeUse() {
        QFETCH(Tamper, tamper);
        QFETCH(bool, accepted);
        const WordIndex index = WordIndex::fromWordListText(QString::fromLatin1(ListText));
        StoredForm stored(index);
        tamper(stored, index);
        const std::optional<WordIndex> read =
            WordIndex::fromStoredBytes(stored.bytes, stored.summary);
        QCOMPARE(read.has_value(), accepted);
        if (read)
            walkAndSearch(*read);
    }

    // Records laid out by hand as a forger would, each once found to make the search hang
    // or misread: whatever the file's hashes, only the automaton of some list is taken.
    void forgedRecordsAreRefused_data() {
        QTest::addColumn<forged::Form>("form");
        QTest::addColumn<QStringList>("lines"); // of the rack ABCDEFGHIJK?; empty: refused
        // The word "ab", told as the build tells it: the control.
        forged::Form ab;
        ab.states = {forged::State(true, {}, false, 1u, 0u),
                     forged::State(false, {{u'b', 0}}, false, 1u << 1, FoldedLetterBit(u'b')),
                     forged::State(false, {{u'a', 1}}, false, 1u << 2,
                                   FoldedLetterBit(u'a') | FoldedLetterBit(u'b'))};
        QTest::newRow("the automaton of one word") << ab << QStringList{"== 000 ==", "AB (4)"};
        QTest::newRow("a state whose 26 edges lead to itself")
            << forged::SelfLoop() << QStringList{};
        QTest::newRow("30 states of 26 edges to the next") << forged::Chain(30) << QStringList{};
        QTest::newRow("units out of order") << forged::UnsortedUnits() << QStringList{};
        forged::Form dead = ab;
        dead.states.insert(dead.states.begin() + 1, forged::State(false));
        dead.states.back().edges = {{u'a', 2}, {u'b', 1}};
        QTest::newRow("a state below which no word ends") << dead << QStringList{};
        // The word "ab" again, its "b" a chain that ends at the final state; the word "abc"
        // beside it, whose "bc" is a chain linked to the final state.
        forged::Form chained;
        chained.states = {forged::State(true, {}, false, 1u, 0u), forged::State::chainOf("b"),
                          forged::State(false, {{u'a', 1}}, false, 1u << 2,
                                        FoldedLetterBit(u'a') | FoldedLetterBit(u'b'))};
        QTest::newRow("a chain: the automaton of one word")
            << chained << QStringList{"== 000 ==", "AB (4)"};
        forged::Form linked = chained;
        linked.states[1] = forged::State::chainOf("bc", 0);
        linked.finalChainsEnd = 16;
        QTest::newRow("a chain linked to the final state")
            << linked << QStringList{"== 000 ==", "ABC (7)"};
        QTest::newRow("a chain whose link leads round to it")
            << forged::LoopingChain() << QStringList{};
        forged::Form tooLong = chained;
        tooLong.states[1] = forged::State::chainOf(std::string(65, 'b'));
        QTest::newRow("a chain of 65 letters") << tooLong << QStringList{};
        forged::Form miscounted = linked;
        miscounted.states[1].words = 2;
        QTest::newRow("a link telling two words") << miscounted << QStringList{};
        forged::Form linkAmongFinal = linked;
        linkAmongFinal.finalChainsEnd = 16 + 2 + 8;
        QTest::newRow("a link among the chains that end at the final state")
            << linkAmongFinal << QStringList{};
    }
    void forgedRecordsAreRefused() {
        QFETCH(forged::Form, form);
        QFETCH(QStringList, lines);
        WordIndex::Summary summary;
        summary.entryCount = 1000;
        summary.longestEntry = 30;
        const std::optional<WordIndex> index =
            WordIndex::fromStoredBytes(forged::StoredBytes(form), summary);
        QCOMPARE(index.has_value(), !lines.isEmpty());
        if (!index)
            return;
        QCOMPARE(SearchKeys(*index, QStringLiteral("ABCDEFGHIJK "), {QStringLiteral("000")}, {}),
                 lines);
    }

    // The kept file fuzzer's seeds are files of the present form: were they of an older
    // one, every input would be turned away at the version and the fuzzer would test
    // nothing behind it. Each seed is read as an index with some words.
    void fuzzSeedsAreReadAsIndexes() {
        const QDir seeds(qEnvironmentVariable("LEXITILE_TEST_DATA") +
                         QStringLiteral("/../fuzz-corpus/fuzz_index_file"));
        const QStringList names = seeds.entryList(QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            QFile seed(seeds.filePath(name));
            QVERIFY(seed.open(QIODevice::ReadOnly));
            const QByteArray bytes = seed.readAll();
            const auto [file, list] = lexitile::fuzz::IndexFileFromInput(
                reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                static_cast<std::size_t>(bytes.size()));
            QTemporaryDir folder;
            QFile kept(folder.filePath(QStringLiteral("seed.index")));
            QVERIFY(kept.open(QIODevice::ReadWrite) && kept.write(file) == file.size() &&
                    kept.flush());
            const std::optional<IndexCache::Kept> read =
                IndexCache(folder.path())
                    .readFile(kept.handle(), lexitile::fuzz::IndexFileListPath);
            QVERIFY2(read && read->list == list, qPrintable(name));
            QVERIFY2(read->index.summary().entryCount > 0, qPrintable(name));
        }
    }

    // Chains of units that are no letters, laid out by hand: each of the chain's own words
    // read back, or the form refused. "2" is a short escape (0x37) and its continuation
    // (0xA5, 0xE5 with bit 6); "é" a long escape (0x39) and three (0x81, 0x8F, 0x93 or
    // 0xD3).
    void forgedChainsOfUnitsAreChecked_data() {
        QTest::addColumn<forged::Form>("form");
        QTest::addColumn<QString>("word"); // the one word; empty: refused
        // A chain that is the start, among those that end at the final state, or linked
        // to it.
        const auto ending = [](std::vector<unsigned char> bytes) {
            forged::Form form;
            form.states = {forged::State(true, {}, false, 1u, 0u),
                           forged::State::chainOfBytes(std::move(bytes))};
            return form;
        };
        const auto linked = [](std::vector<unsigned char> bytes) {
            forged::Form form;
            form.states = {forged::State(true, {}, false, 1u, 0u),
                           forged::State::chainOfBytes(std::move(bytes), 0)};
            form.finalChainsEnd = 16;
            return form;
        };
        QTest::newRow("a2") << ending({0x01, 0x37, 0xE5}) << QStringLiteral("a2");
        QTest::newRow("a2, linked") << linked({0x01, 0x37, 0xA5}) << QStringLiteral("a2");
        QTest::newRow("a\u00e9") << ending({0x01, 0x39, 0x81, 0x8F, 0xD3})
                                 << QString::fromUtf8("aé");
        QTest::newRow("\u00e9a, linked")
            << linked({0x39, 0x81, 0x8F, 0x93, 0x01}) << QString::fromUtf8("éa");
        QTest::newRow("an escape at the end of the records") << ending({0x01, 0x37}) << QString();
        QTest::newRow("an escape with bit 6, the chain's last byte")
            << ending({0x01, 0x77}) << QString();
        QTest::newRow("a continuation before its escape")
            << ending({0x01, 0xA5, 0x77}) << QString();
        QTest::newRow("a continuation where a chain begins") << ending({0xA5, 0x41}) << QString();
        QTest::newRow("a continuation after a letter") << ending({0x01, 0xE5}) << QString();
        QTest::newRow("a letter where a continuation goes")
            << ending({0x01, 0x37, 0x41}) << QString();
        QTest::newRow("\u00e9 a continuation short")
            << ending({0x01, 0x39, 0x81, 0xCF}) << QString();
        QTest::newRow("\u00e9 a continuation short, linked")
            << linked({0x01, 0x39, 0x81, 0x8F}) << QString();
        QTest::newRow("an escape whose unit runs into the link")
            << linked({0x01, 0x37}) << QString();
        QTest::newRow("a letter escaped") << ending({0x01, 0x39, 0x81, 0x87, 0xC3}) << QString();
        QTest::newRow("2 in the long form") << ending({0x01, 0x39, 0x81, 0x83, 0xE5}) << QString();
        QTest::newRow("an escape code past the long ones")
            << ending({0x01, 0x3D, 0x81, 0x83, 0xE5}) << QString();
        // 16 escaped units of 4 bytes are a chain of 64 bytes; one more letter is too many.
        std::vector<unsigned char> most;
        for (int i = 0; i < 16; ++i)
            most.insert(most.end(), {0x39, 0x81, 0x8F, 0x93});
        QTest::newRow("64 bytes of escaped units, linked")
            << linked(most) << QString::fromUtf8("é").repeated(16);
        most.push_back(0x01);
        QTest::newRow("65 bytes, linked") << linked(most) << QString();
    }
    void forgedChainsOfUnitsAreChecked() {
        QFETCH(forged::Form, form);
        QFETCH(QString, word);
        form.start = 1;
        WordIndex::Summary summary;
        summary.entryCount = 1000;
        summary.longestEntry = 30;
        const std::optional<WordIndex> index =
            WordIndex::fromStoredBytes(forged::StoredBytes(form), summary);
        QCOMPARE(index.has_value(), !word.isEmpty());
        if (!index)
            return;
        QCOMPARE(index->numberOf(word), std::optional<std::uint32_t>(0));
        QVERIFY(!index->contains(word.left(word.size() - 1)));
        QVERIFY(!index->contains(word + u'a'));
    }

    // A kept file whose header claims gigabytes of index is refused before any of it is
    // read: the header alone shows that no list of that size makes so large an index.
    void hugeIndexClaimIsRefusedUnread() {
        QVERIFY(load().ok);
        const std::optional<IndexCache::Kept> kept = IndexCache(m_cacheFolder).open(m_list);
        QVERIFY(kept);
        const std::vector<std::byte> stored(kept->index.storedBytes().begin(),
                                            kept->index.storedBytes().end());
        constexpr std::uint64_t claimed = std::uint64_t{3} << 30;
        const QByteArray file =
            forged::KeptFile(stored, m_list, kept->list, kept->index.entryCount(), claimed);
        // A sparse file of the size the header claims, the list's path at its end.
        QFile out(cacheFile());
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(out.write(file.first(sizeof(IndexFileHeader))) == qint64{sizeof(IndexFileHeader)});
        QVERIFY(out.seek(qint64(sizeof(IndexFileHeader) + claimed)));
        QVERIFY(out.write(m_list.toUtf8()) == m_list.toUtf8().size());
        out.close();
        // In a child, whose peak memory tells whether the index was read.
        const pid_t child = ::fork();
        if (child == 0) {
            const std::int64_t before = peakMemory();
            const bool refused = !IndexCache(m_cacheFolder).open(m_list);
            ::_exit(refused && peakMemory() - before < (std::int64_t{256} << 20) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(!load().fromCache);
    }

    // The hashes are part of every kept file and of its name: they are XXH3's, here as
    // xxhsum -H3 prints them, on the sizes where XXH3 takes a path of its own (empty, 1-3,
    // 4-8, 9-16, 17-128, 129-240 bytes and longer).
    void hashesAreXxh3_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint64>("hash");
        QByteArray pattern;
        for (int i = 0; i < 1000; ++i)
            pattern.append(char(i * 7 % 251));
        QTest::newRow("empty") << QByteArray() << quint64{0x2d06800538d394c2};
        QTest::newRow("1") << QByteArray("a") << quint64{0xe6c632b61e964e1f};
        QTest::newRow("3") << QByteArray("abc") << quint64{0x78af5f94892f3950};
        QTest::newRow("4") << QByteArray("word") << quint64{0xe3ce369cf66c5c55};
        QTest::newRow("7") << QByteArray("retains") << quint64{0xa2aed690af0807b0};
        QTest::newRow("8") << QByteArray("lexitile") << quint64{0x441f291a2ecc11a0};
        QTest::newRow("20") << QByteArray("Allwords.txt\nretains") << quint64{0x518b4385b3edc768};
        QTest::newRow("200") << pattern.first(200) << quint64{0xd12016b53c9565ba};
        QTest::newRow("1000") << pattern << quint64{0xd1eb8367bf3294e7};
    }
    void hashesAreXxh3() {
        QFETCH(QByteArray, bytes);
        QFETCH(quint64, hash);
        QCOMPARE(HashBytes(bytes.constData(), std::size_t(bytes.size())), hash);
    }

    // A list's or index's hash: the hash of the hashes of each MiB, as 64-bit numbers.
    void contentHashHashesEachMiB() {
        QByteArray bytes((5 << 20) / 2 + 3, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * i + i / 7) % 256);
        QCOMPARE(HashContent(bytes.constData(), std::size_t(bytes.size())),
                 quint64{0x7ad17ceaa9998eca});
    }
};

QTEST_GUILESS_MAIN(TestIndexCache)
#include "test_index_cache.moc"
