#include "search/search_engine.h"

#include "search/direct_walk.h"
#include "search/generator_walk.h"
#include "search/rack_tiles.h"
#include "search/walk_state.h"

#include "combinatorics/combo_set.h"

#include <algorithm>

namespace lexitile {

namespace {

// Rack characters past the generator's capacity cannot be chosen, so a longer rack is
// searched over its first TComboSet::MaxItems characters.
QStringView searchedRack(const QString& rack) {
    return QStringView(rack).first(std::min<qsizetype>(rack.size(), TComboSet::MaxItems));
}

} // namespace

void FindWordsForKey(const WordIndex& words, FoundWordSet& found, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     QStringList& out, SelectionWalk walk) {
    const QStringView searched = searchedRack(rack);
    if (searched.size() <= 1)
        return;
    found.bindTo(words);
    const RackTiles tiles(searched);
    const SearchedKey searchedKey{key == QLatin1String("000"), leftLimit, rightLimit, boardLetter};
    WalkState state(words, found, tiles, searchedKey, out);
    // No selection whose candidates are longer than every entry.
    int largest = static_cast<int>(searched.size());
    while (largest >= 2 && state.candidateLength(largest) > words.longestEntry())
        --largest;
    const qsizetype length = searched.size();
    if (walk == SelectionWalk::Generator ||
        (walk == SelectionWalk::Automatic && length <= GeneratorRackLimit))
        WalkWithGenerator(state, 2, largest);
    else
        WalkDirectly(state, 2, largest,
                     walk == SelectionWalk::Direct || length >= CountUnlistedFrom);
}

QStringList SearchKeys(const WordIndex& words, FoundWordSet& found, const QString& rack,
                       const QStringList& keyLines, const MessageSink& showMessage,
                       SelectionWalk walk) {
    found.clear();
    QStringList out;
    for (const QString& line : keyLines) {
        KeyLine parsed;
        if (!ParseKeyLine(line, parsed, showMessage))
            continue;
        out.append(HeaderLine(parsed.key));
        FindWordsForKey(words, found, rack, parsed.key, parsed.leftLimit, parsed.rightLimit,
                        parsed.boardLetter, out, walk);
    }
    return out;
}

} // namespace lexitile
