// Fuzzes reading an index file from the cache folder: whatever the file holds, the read
// either turns it away or gives an index whose records are an automaton, which every walk
// stays inside and the search runs over safely and to its end.
//
// The input is made into a kept file as index_file_input.h says. The file lies
// in memory alone (memfd_create), so that no input, however it ends, leaves one behind.

#include "index_file_input.h"
#include "search/search_engine.h"
#include "words/index_cache.h"
#include "words/word_index.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using lexitile::IndexCache;
using lexitile::WordIndex;

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Walks every state reached from the start by each way the traversal offers, each once:
// nothing it answers may point outside the states or edges, every edge leads to a state
// that stands before its own or to the next state of a chain, and a state's units are strictly
// sorted, letters "a".."z" where its edges are all letters.
void checkWalk(const WordIndex& index) {
    const std::size_t states = index.stateIdBound();
    std::vector<bool> met(states, false);
    // How many steps along chains lead to each state: no more than a chain's bytes.
    constexpr std::size_t MostChainSteps = 64;
    constexpr WordIndex::StateId MostUnitBytes = 4;
    std::vector<std::size_t> stepsOn(states + 1, 0);
    std::vector<WordIndex::Way> pending{index.start()};
    while (!pending.empty()) {
        const WordIndex::Way way = pending.back();
        pending.pop_back();
        const WordIndex::StateId state = way.state;
        if (state >= states)
            fail("a state out of range");
        if (met[state])
            continue;
        met[state] = true;
        const WordIndex::EdgeId end = index.edgesEnd(state);
        int previous = -1;
        for (WordIndex::EdgeId e = 0; e < end; ++e) {
            const char16_t unit = index.unitOf(state, e);
            if (int{unit} <= previous)
                fail("units out of order");
            if (index.childrenAllLetters(state) && (unit < u'a' || unit > u'z'))
                fail("a letter edge that is no letter");
            previous = unit;
            WordIndex::Way found = way;
            if (!index.follow(found, unit) || found.state != index.along(way, e).state)
                fail("an edge its own unit does not follow");
            // The states of a chain follow one another, a byte or a few each (a letter, or an
            // escaped unit), up to its last.
            if (found.state > state && found.state <= state + MostUnitBytes) {
                if (stepsOn[state] + 1 >= MostChainSteps)
                    fail("a chain of more states than a chain holds");
                stepsOn[found.state] = std::max(stepsOn[found.state], stepsOn[state] + 1);
            } else if (found.state >= state) {
                fail("an edge that leads neither to an earlier state nor on along a chain");
            }
            pending.push_back(found);
        }
        for (const char16_t unit : {u'\0', u' ', u'a', u'e', u'z', u'\u00e9', u'\xFFFF'}) {
            WordIndex::EdgeId low = 0;
            WordIndex::EdgeId high = 0;
            index.edgeRange(state, u'a', unit, low, high);
            if (low > high || high > end)
                fail("an edge range outside the edges");
            WordIndex::Way found = way;
            (void)index.follow(found, unit);
        }
        (void)index.reaches(state, 3);
        (void)index.letterBelow(state, u'q');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 65536)
        return -1;
    const auto [file, list] = lexitile::fuzz::IndexFileFromInput(data, size);
    const int fd = ::memfd_create("fuzz_index_file", MFD_CLOEXEC);
    if (fd < 0 ||
        ::write(fd, file.constData(), static_cast<std::size_t>(file.size())) != file.size())
        fail("cannot write the index file");
    std::optional<IndexCache::Kept> kept =
        IndexCache(QStringLiteral("/nowhere")).readFile(fd, lexitile::fuzz::IndexFileListPath);
    ::close(fd);
    if (!kept || kept->list != list)
        return 0;
    const std::optional<WordIndex> index = std::move(kept->index);
    checkWalk(*index);
    lexitile::SearchKeys(*index, QStringLiteral("AB E  T"),
                         {QStringLiteral("000"), QStringLiteral("2A3")}, {});
    // A pasted rack long enough for the walk that drops ways whose words are all listed,
    // which reads the numbers most.
    lexitile::SearchKeys(*index, QStringLiteral("ABCDEFGHIJ KLMNOP"), {QStringLiteral("000")}, {});
    return 0;
}
