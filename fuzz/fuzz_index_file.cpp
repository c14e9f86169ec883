// Fuzzes reading an index file from the cache folder: whatever the file holds, the read
// either turns it away or gives an index that is exactly the tree of the words it spells,
// with the summary and masks those words make, and that the search walks safely.
//
// The first input byte chooses which of the file's hashes are made to fit the rest
// (bit 0: the nodes', bit 1: the header's), so that the checks behind them are reached;
// the list the file is tied to is taken from its own header.

#include "search/index_cache.h"
#include "search/search_engine.h"
#include "search/word_index.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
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

// The words the tree spells, as units, each with its node.
void collectWords(const WordIndex& index, std::map<std::u16string, WordIndex::NodeId>& words) {
    std::vector<std::pair<WordIndex::NodeId, std::u16string>> pending{{index.root(), {}}};
    std::size_t visited = 0;
    while (!pending.empty()) {
        auto [node, prefix] = pending.back();
        pending.pop_back();
        if (++visited > index.nodeCount())
            fail("the tree has more nodes than it says");
        if (index.isWord(node))
            words[prefix] = node;
        for (WordIndex::NodeId c = index.firstChild(node); c < index.childrenEnd(node); ++c) {
            if (c >= index.nodeCount())
                fail("a child out of range");
            pending.emplace_back(c, prefix + index.unitOf(c));
        }
    }
    if (visited != index.nodeCount())
        fail("nodes outside the tree");
}

// Checks every node against the words: what a node tells must follow from them alone.
void checkAgainstWords(const WordIndex& index) {
    std::map<std::u16string, WordIndex::NodeId> words;
    collectWords(index, words);
    std::set<std::u16string> prefixes{std::u16string()}; // the root, even of no word
    std::size_t longest = 0;
    bool space = false;
    for (const auto& [word, node] : words) {
        longest = std::max(longest, word.size());
        space = space || word.find(u' ') != std::u16string::npos;
        for (std::size_t n = 0; n <= word.size(); ++n)
            prefixes.insert(word.substr(0, n));
    }
    if (prefixes.size() != index.nodeCount())
        fail("nodes that lead to no word");
    if (static_cast<int>(longest) != index.longestEntry() || space != index.holdsSpace() ||
        index.entryCount() < static_cast<qsizetype>(words.size()) ||
        (words.empty() != (index.entryCount() == 0)))
        fail("the summary does not fit the words");
    for (const std::u16string& prefix : prefixes) {
        WordIndex::NodeId node = index.root();
        for (const char16_t unit : prefix) {
            node = index.child(node, unit);
            if (node == WordIndex::NoNode)
                fail("a prefix of a word is not found");
        }
        std::uint32_t lengths = 0;
        std::uint32_t letters = 0;
        for (auto w = words.lower_bound(prefix); w != words.end() && w->first.starts_with(prefix);
             ++w) {
            const std::size_t rest = w->first.size() - prefix.size();
            lengths |= 1u << std::min<std::size_t>(rest, WordIndex::LongLength);
            for (std::size_t i = prefix.size(); i < w->first.size(); ++i)
                if (w->first[i] >= u'a' && w->first[i] <= u'z')
                    letters |= 1u << (w->first[i] - u'a');
        }
        if (index.isWord(node) != words.contains(prefix))
            fail("a word bit is wrong");
        for (int d = 0; d <= WordIndex::LongLength; ++d)
            if (index.reaches(node, d) != ((lengths >> d & 1u) != 0))
                fail("a length mask is wrong");
        for (char16_t c = u'a'; c <= u'z'; ++c)
            if (index.letterBelow(node, c) != ((letters >> (c - u'a') & 1u) != 0))
                fail("a letter below is wrong");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 65536)
        return -1;
    const std::uint8_t control = data[0];
    QByteArray file(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    lexitile::ListIdentity list;
    if (static_cast<std::size_t>(file.size()) >= sizeof(IndexFileHeader)) {
        IndexFileHeader header;
        std::memcpy(&header, file.constData(), sizeof header);
        if ((control & 1) != 0 && file.size() >= 96)
            header.nodesHash = lexitile::HashBytes(file.constData() + 96,
                                                   static_cast<std::size_t>(file.size() - 96));
        if ((control & 2) != 0)
            header.headerHash = lexitile::IndexFileHeaderHash(header);
        std::memcpy(file.data(), &header, sizeof header);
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
    checkAgainstWords(*index);
    lexitile::FoundWordSet found;
    lexitile::SearchKeys(*index, found, QStringLiteral("AB E  T"),
                         {QStringLiteral("000"), QStringLiteral("2A3")}, {});
    return 0;
}
