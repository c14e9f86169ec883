#include "search_engine.h"

#include "game/letters.h"

#include <combo_set.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace lexitile {

namespace {

// Rack characters past the generator's capacity cannot be chosen, so a longer rack is
// searched over its first TComboSet::MaxItems characters.
QStringView searchedRack(const QString& rack) {
    return QStringView(rack).first(std::min<qsizetype>(rack.size(), TComboSet::MaxItems));
}

// One way of spelling the first characters of a candidate: where it stands in the index,
// and the choices that led there.
struct WalkState {
    WordIndex::NodeId node = 0;
    char16_t pendingHigh = 0; // a high surrogate waiting for the next unit, or 0
    char16_t letter1 = 0;     // the letters standing in for the first two blanks
    char16_t letter2 = 0;
    std::uint16_t place = 0; // board letter before rack character `place` (1-based); 0: not yet
};

// Runs one key's search: the selections of rack positions come from Combos in the fixed
// order, and each is walked through the index, one depth per chosen position. The states
// of each depth are kept, so a new selection recomputes only from its first changed
// position, and a prefix that can no longer reach a word is left behind whole.
class KeySearch {
public:
    KeySearch(const WordIndex& words, FoundWordSet& found, QStringView rack, bool opening,
              int leftLimit, int rightLimit, QChar boardLetter, QStringList& out)
        : m_words(words), m_found(found), m_rack(rack), m_opening(opening), m_leftLimit(leftLimit),
          m_rightLimit(rightLimit), m_boardUnit(foldUnit(boardLetter.unicode())),
          m_boardLetter(boardLetter), m_out(out) {
        const auto n = static_cast<std::size_t>(rack.size());
        m_everyBlankLettered = rack.count(u' ') <= 2;
        for (std::size_t p = 1; p <= n; ++p) {
            const QChar c = rack[p - 1];
            if (c >= u'A' && c <= u'Z')
                m_letterPositions[c.unicode() - u'A'].push_back(static_cast<int>(p));
        }
        m_foldedRack.resize(n + 1);
        m_earlierSame.assign(n + 1, 0);
        for (std::size_t p = 1; p <= n; ++p) {
            m_foldedRack[p] = foldUnit(rack[p - 1].unicode());
            for (std::size_t x = p - 1; x >= 1; --x) {
                if (rack[x - 1] == rack[p - 1]) {
                    m_earlierSame[p] = static_cast<int>(x);
                    break;
                }
            }
        }
    }

    void run() {
        const int n = static_cast<int>(m_rack.size());
        const int longest = m_words.longestEntry();
        for (int r = n; r >= 2; --r) {
            if (r + (m_opening ? 0 : 1) > longest)
                continue;
            runSelectionSize(r);
        }
    }

private:
    static char16_t foldUnit(char16_t unit) {
        if (QChar::isSurrogate(unit))
            return unit; // folded together with its partner, if it has one
        return static_cast<char16_t>(QChar::toCaseFolded(char32_t{unit}));
    }

    bool walkUnit(WalkState& state, char16_t foldedUnit) const {
        state.node = m_words.child(state.node, foldedUnit);
        return state.node != WordIndex::NoNode;
    }

    // Moves state on by one more character of the candidate (already folded unless it is a
    // surrogate); false when no entry goes on that way.
    bool step(WalkState& state, char16_t unit) const {
        if (state.pendingHigh != 0) {
            const char16_t high = state.pendingHigh;
            state.pendingHigh = 0;
            if (QChar::isLowSurrogate(unit)) {
                const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(high, unit));
                if (QChar::requiresSurrogates(folded))
                    return walkUnit(state, QChar::highSurrogate(folded)) &&
                           walkUnit(state, QChar::lowSurrogate(folded));
                return walkUnit(state, static_cast<char16_t>(folded));
            }
            if (!walkUnit(state, high))
                return false;
        }
        if (QChar::isHighSurrogate(unit)) {
            state.pendingHigh = unit;
            return true;
        }
        return walkUnit(state, unit);
    }

    bool canReach(const WalkState& state, int remaining) const {
        return m_words.reaches(state.node, remaining + (state.pendingHigh != 0 ? 1 : 0));
    }

    // Appends to next every state that follows from state by the rack character at
    // position p, keeping those from which `remaining` more characters can end a word.
    void extend(const WalkState& state, int k, int blanksBefore, int remaining,
                std::vector<WalkState>& next) const {
        const int p = static_cast<int>(m_selection[k]);
        const bool lettered = m_rack[p - 1] == u' ' && blanksBefore < 2;
        if (!lettered) {
            WalkState moved = state;
            if (step(moved, m_foldedRack[p]) && canReach(moved, remaining))
                next.push_back(moved);
            return;
        }
        const auto record = [blanksBefore](WalkState& s, char16_t letter) {
            (blanksBefore == 0 ? s.letter1 : s.letter2) = letter;
        };
        if (state.pendingHigh == 0) {
            // Children sorted by unit: "a".."z" come out in the order of the letters.
            WordIndex::NodeId first = 0;
            WordIndex::NodeId last = 0;
            m_words.childRange(state.node, u'a', u'z', first, last);
            for (WordIndex::NodeId child = first; child < last; ++child) {
                WalkState moved = state;
                moved.node = child;
                const auto letter = static_cast<char16_t>(m_words.unitOf(child) - u'a' + u'A');
                if (!canReach(moved, remaining) || blankRepeatsLetter(letter, p, k))
                    continue;
                record(moved, letter);
                next.push_back(moved);
            }
            return;
        }
        for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
            WalkState moved = state;
            if (!step(moved, static_cast<char16_t>(letter - u'A' + u'a')) ||
                !canReach(moved, remaining) || blankRepeatsLetter(letter, p, k))
                continue;
            record(moved, letter);
            next.push_back(moved);
        }
    }

    // Adds to m_placed[k] the states of m_open[k] with the board letter placed next.
    void placeBoardLetter(int k) {
        for (const WalkState& open : m_open[k]) {
            WalkState placed = open;
            placed.place = static_cast<std::uint16_t>(k + 1);
            if (step(placed, m_boardUnit) && canReach(placed, m_r - k))
                m_placed[k].push_back(placed);
        }
    }

    bool placementAllowed(int i) const { return i >= m_firstPlace && i <= m_lastPlace; }

    // States still waiting for the board letter matter only while a placement is ahead.
    bool openMatters(int k) const { return m_opening || k + 1 <= m_lastPlace; }
    int openRemaining(int k) const { return m_r - k + (m_opening ? 0 : 1); }

    void computeDepthZero() {
        m_open[0].clear();
        m_placed[0].clear();
        m_blanks[0] = 0;
        const WalkState start;
        if (openMatters(0) && canReach(start, openRemaining(0)))
            m_open[0].push_back(start);
        if (!m_opening && placementAllowed(1))
            placeBoardLetter(0);
    }

    void computeDepth(int k) {
        const int p = static_cast<int>(m_selection[k]);
        const int blanksBefore = m_blanks[k - 1];
        m_blanks[k] = blanksBefore + (m_rack[p - 1] == u' ' ? 1 : 0);
        m_open[k].clear();
        m_placed[k].clear();
        if (openMatters(k)) {
            for (const WalkState& state : m_open[k - 1])
                extend(state, k, blanksBefore, openRemaining(k), m_open[k]);
        }
        for (const WalkState& state : m_placed[k - 1])
            extend(state, k, blanksBefore, m_r - k, m_placed[k]);
        if (!m_opening && placementAllowed(k + 1))
            placeBoardLetter(k);
    }

    bool inPrefix(int position, int k) const {
        const int depth = m_depthOfPosition[position];
        return depth >= 1 && depth < k && m_selection[depth] == position;
    }

    // True when the blank at position p, chosen at depth k, would stand for a letter that an
    // earlier free position holds. The selection with that letter tile here and the blank
    // where the tile would have gone came first and spelt the same candidates, the blank
    // then standing for that letter; this holds while every blank gets a letter.
    bool blankRepeatsLetter(char16_t letter, int p, int k) const {
        if (!m_everyBlankLettered)
            return false;
        for (const int x : m_letterPositions[letter - u'A']) {
            if (x >= p)
                return false;
            if (!inPrefix(x, k))
                return true;
        }
        return false;
    }

    // True when an earlier rack position with the same character is free at depth k: that
    // sibling came first, with the same prefix, and spelt every candidate this one would.
    bool repeatsEarlierSibling(int k) const {
        const auto p = static_cast<int>(m_selection[k]);
        for (int x = m_earlierSame[p]; x != 0; x = m_earlierSame[x]) {
            if (!inPrefix(x, k))
                return true;
        }
        return false;
    }

    QString candidateOf(const WalkState& state) const {
        QString candidate;
        candidate.reserve(m_r + 1);
        int blanks = 0;
        for (int k = 1; k <= m_r; ++k) {
            if (state.place == k)
                candidate.append(m_boardLetter);
            QChar c = m_rack[static_cast<qsizetype>(m_selection[k]) - 1];
            if (c == u' ') {
                if (blanks == 0)
                    c = QChar(state.letter1);
                else if (blanks == 1)
                    c = QChar(state.letter2);
                ++blanks;
            }
            candidate.append(c);
        }
        if (state.place == m_r + 1)
            candidate.append(m_boardLetter);
        return candidate;
    }

    void emitWords() {
        for (const WalkState& state : m_opening ? m_open[m_r] : m_placed[m_r]) {
            WalkState end = state;
            if (end.pendingHigh != 0 && !walkUnit(end, end.pendingHigh))
                continue;
            if (!m_words.isWord(end.node))
                continue;
            const QString candidate = candidateOf(state);
            if (m_found.insertIfNew(candidate))
                m_out.append(WordLine(candidate));
        }
    }

    void runSelectionSize(int r) {
        m_r = r;
        m_firstPlace = std::max(1, r + 1 - m_rightLimit);
        m_lastPlace = std::min(r + 1, m_leftLimit + 1);
        if (!m_opening && m_firstPlace > m_lastPlace)
            return;
        const auto depths = static_cast<std::size_t>(r + 1);
        m_open.resize(std::max(m_open.size(), depths));
        m_placed.resize(std::max(m_placed.size(), depths));
        m_blanks.assign(depths, 0);
        m_selection.assign(depths, 0);
        m_depthOfPosition.assign(static_cast<std::size_t>(m_rack.size()) + 1, 0);

        computeDepthZero();
        if (m_open[0].empty() && m_placed[0].empty())
            return;

        Combos.Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(m_rack.size()),
                       gtPermLex);
        int validDepth = 0;
        while (Combos.NextSelection()) {
            int k = 1;
            while (k <= validDepth && Combos.Chosen[k] == m_selection[k])
                ++k;
            bool complete = true;
            for (; k <= r; ++k) {
                m_selection[k] = Combos.Chosen[k];
                m_depthOfPosition[m_selection[k]] = k;
                validDepth = k - 1;
                if (repeatsEarlierSibling(k)) {
                    Combos.SkipPrefix(k);
                    complete = false;
                    break;
                }
                computeDepth(k);
                validDepth = k;
                if (m_open[k].empty() && m_placed[k].empty()) {
                    if (k < r)
                        Combos.SkipPrefix(k);
                    complete = false;
                    break;
                }
            }
            if (complete)
                emitWords();
        }
    }

    const WordIndex& m_words;
    FoundWordSet& m_found;
    QStringView m_rack;
    bool m_opening;
    int m_leftLimit;
    int m_rightLimit;
    char16_t m_boardUnit;
    QChar m_boardLetter;
    QStringList& m_out;

    std::vector<char16_t> m_foldedRack; // by 1-based rack position
    std::vector<int> m_earlierSame;     // nearest earlier position with the same character
    std::array<std::vector<int>, 26> m_letterPositions; // positions of each letter tile, rising
    bool m_everyBlankLettered = true;                   // no third blank, which would stay a space

    int m_r = 0;
    int m_firstPlace = 1; // the board letter's allowed places for this r, 1-based
    int m_lastPlace = 1;
    std::vector<std::vector<WalkState>> m_open;   // by depth: board letter not placed
    std::vector<std::vector<WalkState>> m_placed; // by depth: placed, by place then letters
    std::vector<int> m_blanks;                    // by depth: spaces among the chosen
    std::vector<std::int64_t> m_selection;        // by depth: the chosen rack position
    std::vector<int> m_depthOfPosition;           // the depth that last chose a position
};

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
    return QStringLiteral("%1 (%2)").arg(word).arg(WordScore(word));
}

void FindWordsForKey(const WordIndex& words, FoundWordSet& found, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     QStringList& out) {
    const QStringView searched = searchedRack(rack);
    if (searched.size() <= 1)
        return;
    KeySearch search(words, found, searched, key == QLatin1String("000"), leftLimit, rightLimit,
                     boardLetter, out);
    search.run();
}

QStringList SearchKeys(const WordIndex& words, FoundWordSet& found, const QString& rack,
                       const QStringList& keyLines, const MessageSink& showMessage) {
    found.clear();
    QStringList out;
    for (const QString& line : keyLines) {
        const QString key = TrimControlAndSpace(line);
        int leftLimit = 0;
        int rightLimit = 0;
        QChar boardLetter;
        if (!ParseKey(key, leftLimit, rightLimit, boardLetter, showMessage))
            continue;
        out.append(HeaderLine(key));
        FindWordsForKey(words, found, rack, key, leftLimit, rightLimit, boardLetter, out);
    }
    return out;
}

} // namespace lexitile
