#include "search/search_engine.h"

#include "search/direct_walk.h"
#include "search/generator_walk.h"
#include "search/rack_tiles.h"
#include "search/result_order.h"
#include "search/walk_state.h"

#include "combinatorics/combo_set.h"

#include <algorithm>
#include <optional>

namespace lexitile {

namespace {

// Rack characters past the generator's capacity cannot be chosen, so a longer rack is
// searched over its first TComboSet::MaxItems characters: a word holds no more, and the
// board letter.
static_assert(TComboSet::MaxItems + 1 <= SearchResults::MaxWordUnits);
QStringView searchedRack(const QString& rack) {
    return QStringView(rack).first(std::min<qsizetype>(rack.size(), TComboSet::MaxItems));
}

// The rack as the walks read it, made again only when the rack changes: every key of a
// search walks the same one.
class KeptRack {
public:
    const RackTiles& of(QStringView rack) {
        if (!m_tiles || m_text != rack) {
            m_tiles.reset();
            m_text = rack.toString();
            m_tiles.emplace(m_text);
        }
        return *m_tiles;
    }

private:
    QString m_text;
    std::optional<RackTiles> m_tiles; // over m_text
};

} // namespace

// What the walks work with, kept from one key and one search to the next.
struct WordSearch::Workspace {
    TComboSet generator;
    WalkBuffers buffers;
    KeptRack rack;
};

WordSearch::WordSearch(const WordIndex& words, SelectionWalk walk)
    : m_words(words), m_walk(walk), m_work(std::make_unique<Workspace>()) {}

WordSearch::~WordSearch() = default;

void WordSearch::start() {
    m_found.clear();
    m_results.clear();
}

const SearchResults& WordSearch::search(const QString& rack, const QStringList& keyLines,
                                        const MessageSink& showMessage,
                                        const std::function<bool()>& goOn) {
    start();
    for (const QString& line : keyLines) {
        KeyLine parsed;
        const bool valid = ParseKeyLine(line, parsed, showMessage);
        if (goOn && !goOn())
            break;
        if (valid)
            findWordsForKey(rack, parsed);
    }
    return m_results;
}

const SearchResults& WordSearch::search(const QString& rack, const QList<KeyLine>& keys) {
    start();
    for (const KeyLine& key : keys)
        findWordsForKey(rack, key);
    return m_results;
}

void WordSearch::findWordsForKey(const QString& rack, const KeyLine& key) {
    m_results.addKey(key.key);
    const QStringView searched = searchedRack(rack);
    if (searched.size() <= 1)
        return;
    m_found.bindTo(m_words);
    const RackTiles& tiles = m_work->rack.of(searched);
    const SearchedKey searchedKey{key.key == QLatin1String("000"), key.leftLimit, key.rightLimit,
                                  key.boardLetter};
    WalkState state(m_words, m_found, tiles, searchedKey, m_results, m_work->buffers);
    // No selection whose candidates are longer than every entry.
    int largest = static_cast<int>(searched.size());
    while (largest >= 2 && state.candidateLength(largest) > m_words.longestEntry())
        --largest;
    const qsizetype length = searched.size();
    if (m_walk == SelectionWalk::Generator ||
        (m_walk == SelectionWalk::Automatic && length <= GeneratorRackLimit))
        WalkWithGenerator(state, m_work->generator, 2, largest);
    else
        WalkDirectly(state, 2, largest,
                     m_walk == SelectionWalk::Direct || length >= CountUnlistedFrom);
}

QStringList SearchKeys(const WordIndex& words, const QString& rack, const QStringList& keyLines,
                       const MessageSink& showMessage, SelectionWalk walk) {
    WordSearch search(words, walk);
    return OrderedResultLines(search.search(rack, keyLines, showMessage), ResultOrder::Found);
}

} // namespace lexitile
