// Fuzzes reading an index file from the cache folder: whatever the file holds, the read
// either turns it away or gives an index that is a tree every walk stays inside, and
// that the search runs over safely.
//
// The first input byte chooses which of the file's hashes are made to fit the rest
// (bit 0: the nodes', bit 1: the header's), so that the checks behind them are reached,
// and whether the file is made to end in the path of the list it is read for (bit 2);
// the version of the list the file is tied to is taken from its own header.

#include "search/search_engine.h"
#include "words/index_cache.h"
#include "words/word_index.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <vector>

namespace {

using lexitile::IndexCache;
using lexitile::IndexFileHeader;
using lexitile::WordIndex;

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

const QString& cacheFolder() {
    static const QString folder = [] {
        char pattern[] = "/tmp/fuzz_index_file.XXXXXX";
        if (!::mkdtemp(pattern))
            fail("no scratch folder");
        std::atexit([] { QDir(cacheFolder()).removeRecursively(); });
        return QString::fromLocal8Bit(pattern);
    }();
    return folder;
}

const QString ListPath = QStringLiteral("/nowhere/Allwords.txt");

// Walks every node from the root by each way the traversal offers: each node must be met
// exactly once (a tree), and nothing it answers may point outside the nodes.
void checkWalk(const WordIndex& index) {
    const std::size_t count = index.nodeCount();
    std::vector<bool> met(count, false);
    std::vector<WordIndex::NodeId> pending{index.root()};
    std::size_t visited = 0;
    while (!pending.empty()) {
        const WordIndex::NodeId node = pending.back();
        pending.pop_back();
        if (node >= count || met[node])
            fail("a node met twice, or out of range");
        met[node] = true;
        ++visited;
        const WordIndex::NodeId first = index.firstChild(node);
        const WordIndex::NodeId end = index.childrenEnd(node);
        if (first > end || end > count || (first < end && first <= node))
            fail("children out of range");
        for (WordIndex::NodeId c = first; c < end; ++c) {
            const WordIndex::NodeId found = index.child(node, index.unitOf(c));
            if (found != WordIndex::NoNode && (found < first || found >= end))
                fail("a child found outside its parent's children");
            pending.push_back(c);
        }
        for (const char16_t unit : {u'\0', u' ', u'a', u'e', u'z', u'\u00e9', u'\xFFFF'}) {
            const WordIndex::NodeId found = index.child(node, unit);
            if (found != WordIndex::NoNode && (found < first || found >= end))
                fail("a unit looked up outside the children");
            WordIndex::NodeId low = 0;
            WordIndex::NodeId high = 0;
            index.childRange(node, u'a', unit, low, high);
            if (first < end && (low < first || high > end || low > high))
                fail("a child range outside the children");
        }
        (void)index.isWord(node);
        (void)index.reaches(node, 3);
        (void)index.letterBelow(node, u'q');
    }
    if (visited != count)
        fail("nodes outside the tree");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 65536)
        return -1;
    const std::uint8_t control = data[0];
    QByteArray file(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    lexitile::ListIdentity list;
    if (static_cast<std::size_t>(file.size()) >= sizeof(IndexFileHeader)) {
        const QByteArray path = ListPath.toUtf8();
        IndexFileHeader header;
        std::memcpy(&header, file.constData(), sizeof header);
        if ((control & 1) != 0)
            header.nodesHash =
                lexitile::HashContent(file.constData() + sizeof header,
                                      static_cast<std::size_t>(file.size()) - sizeof header);
        if ((control & 4) != 0)
            header.listPathBytes = static_cast<std::uint32_t>(path.size());
        if ((control & 2) != 0)
            header.headerHash = lexitile::IndexFileHeaderHash(header);
        std::memcpy(file.data(), &header, sizeof header);
        if ((control & 4) != 0)
            file.append(path);
        list = {static_cast<qint64>(header.listSize), header.listModified, header.listHash};
    }
    const IndexCache cache(cacheFolder());
    QFile out(cache.filePathFor(ListPath));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
        fail("cannot write the index file");
    out.close();

    const std::optional<WordIndex> index = cache.read(ListPath, list);
    if (!index)
        return 0;
    checkWalk(*index);
    lexitile::FoundWordSet found;
    lexitile::SearchKeys(*index, found, QStringLiteral("AB E  T"),
                         {QStringLiteral("000"), QStringLiteral("2A3")}, {});
    return 0;
}
