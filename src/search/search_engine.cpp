#include "search/search_engine.h"

#include "search/direct_walk.h"
#include "search/generator_walk.h"
#include "search/rack_tiles.h"
#include "search/walk_state.h"

#include "combinatorics/combo_set.h"

#include <algorithm>
#include <optional>

namespace lexitile {

namespace {

// Rack characters past the generator's capacity cannot be chosen, so a longer rack is
// searched over its first TComboSet::MaxItems characters.
QStringView searchedRack(const QString& rack) {
    return QStringView(rack).first(std::min<qsizetype>(rack.size(), TComboSet::MaxItems));
}

// The lines as the result list holds them.
class LinesOfList final : public ResultLines {
public:
    explicit LinesOfList(QStringList& out) : m_out(out) {}
    void headerLine(const QString& line) override { m_out.append(line); }
    void wordLine(QStringView word) override { m_out.append(WordLine(word)); }

private:
    QStringList& m_out;
};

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

// Searches come one at a time on each thread, and a batch of them by the thousand.
struct KeptForSearches {
    KeptRack rack;
    WalkBuffers buffers;
};
thread_local KeptForSearches kept;

} // namespace

void FindWordsForKey(const WordIndex& words, FoundWordSet& found, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     QStringList& out, SelectionWalk walk) {
    LinesOfList lines(out);
    FindWordsForKey(words, found, rack, key, leftLimit, rightLimit, boardLetter, lines, walk);
}

void FindWordsForKey(const WordIndex& words, FoundWordSet& found, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     ResultLines& out, SelectionWalk walk) {
    const QStringView searched = searchedRack(rack);
    if (searched.size() <= 1)
        return;
    found.bindTo(words);
    const RackTiles& tiles = kept.rack.of(searched);
    const SearchedKey searchedKey{key == QLatin1String("000"), leftLimit, rightLimit, boardLetter};
    WalkState state(words, found, tiles, searchedKey, out, kept.buffers);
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
    QStringList out;
    LinesOfList lines(out);
    SearchKeys(words, found, rack, keyLines, showMessage, lines, walk);
    return out;
}

void SearchKeys(const WordIndex& words, FoundWordSet& found, const QString& rack,
                const QStringList& keyLines, const MessageSink& showMessage, ResultLines& out,
                SelectionWalk walk) {
    found.clear();
    for (const QString& line : keyLines) {
        KeyLine parsed;
        if (!ParseKeyLine(line, parsed, showMessage))
            continue;
        out.headerLine(HeaderLine(parsed.key));
        FindWordsForKey(words, found, rack, parsed.key, parsed.leftLimit, parsed.rightLimit,
                        parsed.boardLetter, out, walk);
    }
}

} // namespace lexitile
