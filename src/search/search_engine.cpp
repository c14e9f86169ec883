#include "search_engine.h"

#include "direct_walk.h"
#include "generator_walk.h"
#include "rack_tiles.h"
#include "walk_state.h"

#include "game/letters.h"

#include <combo_set.h>

#include <algorithm>
#include <optional>

namespace lexitile {

namespace {

// Rack characters past the generator's capacity cannot be chosen, so a longer rack is
// searched over its first TComboSet::MaxItems characters.
QStringView searchedRack(const QString& rack) {
    return QStringView(rack).first(std::min<qsizetype>(rack.size(), TComboSet::MaxItems));
}

// Appends the decimal digits of a value of at least 0.
void appendNumber(QString& text, int value) {
    char16_t digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0)
        text.append(QChar(digits[--count]));
}

} // namespace

QString HeaderLine(const QString& key) {
    return QStringLiteral("== ") + key + QStringLiteral(" ==");
}

int WordScore(QStringView word) {
    int score = 0;
    for (const QChar c : word)
        score += LetterValue(c);
    return score;
}

QString WordLine(const QString& word) {
    QString line;
    line.reserve(word.size() + 8);
    line.append(word).append(u" (");
    appendNumber(line, WordScore(word));
    line.append(u')');
    return line;
}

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
    const bool useGenerator =
        walk == SelectionWalk::Generator ||
        (walk == SelectionWalk::Automatic && searched.size() <= GeneratorRackLimit);
    std::optional<DirectWalk> direct;
    if (!useGenerator)
        direct.emplace(state, found);
    // Longer selections first; none whose candidates are longer than every entry.
    for (int r = static_cast<int>(searched.size()); r >= 2; --r) {
        if (state.candidateLength(r) > words.longestEntry())
            continue;
        if (direct)
            direct->walkSelectionSize(r);
        else
            WalkWithGenerator(state, r);
    }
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
