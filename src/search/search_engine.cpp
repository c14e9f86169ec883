#include "search_engine.h"

#include "game/letters.h"

#include <combo_set.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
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

// For each node of the index, how many entries of one length below it are not listed yet.
// A state whose node has none left can only spell repeats, so it is dropped: on a long
// pasted rack every word can be spelt in a great many ways, and this closes each once the
// first has listed it. Setting up costs a pass over the index, and counting a walk up
// from each word of the length, which pays only for long racks.
class UnfoundWords {
public:
    UnfoundWords(const WordIndex& words, const FoundWordSet& found)
        : m_parent(words.nodeCount(), WordIndex::NoNode), m_listed(words.nodeCount(), false),
          m_count(words.nodeCount(), 0) {
        std::vector<std::uint16_t> depth(words.nodeCount(), 0);
        for (WordIndex::NodeId node = 0; node < words.nodeCount(); ++node) {
            const WordIndex::NodeId last = words.childrenEnd(node);
            for (WordIndex::NodeId child = words.firstChild(node); child < last; ++child) {
                depth[child] = static_cast<std::uint16_t>(depth[node] + 1);
                m_parent[child] = node;
            }
            if (words.isWord(node)) {
                if (m_wordsOfLength.size() <= depth[node])
                    m_wordsOfLength.resize(depth[node] + std::size_t{1});
                m_wordsOfLength[depth[node]].push_back(node);
            }
        }
        for (const WordIndex::NodeId node : found.markedNodes())
            m_listed[node] = true;
    }

    // Each word not listed yet adds one to the count of every node on its way from the
    // root; the counts of the previous length are let go.
    void countWordsOfLength(int length) {
        std::fill(m_count.begin(), m_count.end(), 0);
        if (length < 0 || static_cast<std::size_t>(length) >= m_wordsOfLength.size())
            return;
        for (const WordIndex::NodeId word : m_wordsOfLength[static_cast<std::size_t>(length)]) {
            if (m_listed[word])
                continue;
            for (WordIndex::NodeId node = word; node != WordIndex::NoNode; node = m_parent[node])
                ++m_count[node];
        }
    }

    bool anyBelow(WordIndex::NodeId node) const { return m_count[node] != 0; }

    // The word ending at node has just been listed.
    void markFound(WordIndex::NodeId word) {
        for (WordIndex::NodeId node = word; node != WordIndex::NoNode; node = m_parent[node])
            --m_count[node];
        m_listed[word] = true;
    }

private:
    std::vector<WordIndex::NodeId> m_parent;                     // NoNode for the root
    std::vector<std::vector<WordIndex::NodeId>> m_wordsOfLength; // word nodes by depth
    std::vector<bool> m_listed;
    std::vector<std::uint32_t> m_count;
};

// Runs one key's search: the selections of rack positions come from Combos in the fixed
// order, and each is walked through the index, one depth per chosen position. The states
// of each depth are kept, so a new selection recomputes only from its first changed
// position, and a prefix that can no longer reach a word is left behind whole.
class KeySearch {
    static constexpr std::uint32_t AllLetters = 0x3FFFFFFu; // every letter "a".."z"
    struct CharGroup {
        std::vector<int> positions; // the rack positions holding one character, rising
    };

public:
    KeySearch(const WordIndex& words, FoundWordSet& found, QStringView rack, bool opening,
              int leftLimit, int rightLimit, QChar boardLetter, QStringList& out, bool useGenerator)
        : m_words(words), m_found(found), m_rack(rack), m_useGenerator(useGenerator),
          m_opening(opening), m_leftLimit(leftLimit), m_rightLimit(rightLimit),
          m_boardUnit(foldUnit(boardLetter.unicode())), m_boardLetter(boardLetter), m_out(out) {
        m_boardIsLetter = m_boardUnit >= u'a' && m_boardUnit <= u'z';
        const auto n = static_cast<std::size_t>(rack.size());
        // A third blank stays a space, and only an entry holding a space can match it.
        m_everyBlankLettered = rack.count(u' ') <= 2 || !words.holdsSpace();
        for (std::size_t p = 1; p <= n; ++p) {
            const QChar c = rack[p - 1];
            if (c >= u'A' && c <= u'Z')
                m_letterPositions[c.unicode() - u'A'].push_back(static_cast<int>(p));
        }
        std::vector<std::pair<QChar, int>> byChar;
        for (std::size_t p = 1; p <= n; ++p)
            byChar.emplace_back(rack[p - 1], static_cast<int>(p));
        std::sort(byChar.begin(), byChar.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        });
        for (std::size_t i = 0; i < byChar.size(); ++i) {
            if (i == 0 || byChar[i].first != byChar[i - 1].first)
                m_charGroups.emplace_back();
            m_charGroups.back().positions.push_back(byChar[i].second);
        }
        m_groupOfLetter.fill(-1);
        for (CharGroup& group : m_charGroups) {
            const QChar c = rack[group.positions.front() - 1];
            if (c >= u'A' && c <= u'Z')
                m_groupOfLetter[c.unicode() - u'A'] =
                    static_cast<int>(&group - m_charGroups.data());
            else
                m_otherGroups.push_back(static_cast<int>(&group - m_charGroups.data()));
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
        if (!m_useGenerator)
            m_unfound.emplace(m_words, m_found);
        for (int r = n; r >= 2; --r) {
            const int length = r + (m_opening ? 0 : 1);
            if (length > longest)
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
        return m_words.reaches(state.node, remaining + (state.pendingHigh != 0 ? 1 : 0)) &&
               (!m_unfound || m_unfound->anyBelow(state.node));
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
                // A blank fans out to many nodes far apart in the index, and each is looked
                // into at the next depth: fetching their children now overlaps those loads.
                m_words.prefetchChildren(child);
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

    // A state still waiting for the board letter needs it somewhere below.
    bool boardLetterAhead(const WalkState& state) const {
        return m_opening || !m_boardIsLetter || state.pendingHigh != 0 ||
               m_words.letterBelow(state.node, m_boardUnit);
    }

    bool placementAllowed(int i) const { return i >= m_firstPlace && i <= m_lastPlace; }

    // States still waiting for the board letter matter only while a placement is ahead.
    bool openMatters(int k) const { return m_opening || k + 1 <= m_lastPlace; }
    int openRemaining(int k) const { return m_r - k + (m_opening ? 0 : 1); }

    // Drops the states of m_open[k] that can no longer meet the board letter.
    void dropOpenWithoutBoardLetter(int k) {
        if (m_opening)
            return;
        std::vector<WalkState>& open = m_open[k];
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [this](const WalkState& s) { return !boardLetterAhead(s); }),
                   open.end());
    }

    void computeDepthZero() {
        m_open[0].clear();
        m_placed[0].clear();
        m_blanks[0] = 0;
        const WalkState start;
        if (openMatters(0) && canReach(start, openRemaining(0)))
            m_open[0].push_back(start);
        if (!m_opening && placementAllowed(1))
            placeBoardLetter(0);
        dropOpenWithoutBoardLetter(0);
    }

    // Which characters the states of depth k - 1 can go on with, and the last free rack
    // position holding one: a cheap test before a sibling at depth k is walked.
    void computeLive(int k) {
        std::uint32_t letters = 0;
        bool anyUnit = false;
        const auto addChildren = [&](const WalkState& state) {
            if (state.pendingHigh != 0) {
                anyUnit = true;
                return;
            }
            if (m_words.childrenAllLetters(state.node)) {
                letters |= m_words.childLetters(state.node);
                return;
            }
            const WordIndex::NodeId last = m_words.childrenEnd(state.node);
            for (WordIndex::NodeId child = m_words.firstChild(state.node); child < last; ++child) {
                const char16_t unit = m_words.unitOf(child);
                if (unit >= u'a' && unit <= u'z')
                    letters |= 1u << (unit - u'a');
                else
                    anyUnit = true;
            }
        };
        if (openMatters(k))
            std::for_each(m_open[k - 1].begin(), m_open[k - 1].end(), addChildren);
        std::for_each(m_placed[k - 1].begin(), m_placed[k - 1].end(), addChildren);
        m_letterMask[k] = letters;
        m_anyUnit[k] = anyUnit;
        m_lastLive[k] = 0;
        for (int q = static_cast<int>(m_rack.size()); q >= 1; --q) {
            if (!inPrefix(q, k) && unitMayFollow(k, q)) {
                m_lastLive[k] = q;
                break;
            }
        }
    }

    void allowAll(int k) {
        m_anyUnit[k] = true;
        m_lastLive[k] = static_cast<int>(m_rack.size());
    }

    // False only when no state of depth k - 1 has a child for the character at position q.
    bool unitMayFollow(int k, int q) const {
        if (m_anyUnit[k])
            return true;
        const bool lettered = m_rack[q - 1] == u' ' && m_blanks[k - 1] < 2;
        if (lettered)
            return m_letterMask[k] != 0;
        const char16_t unit = m_foldedRack[q];
        if (unit >= u'a' && unit <= u'z')
            return (m_letterMask[k] >> (unit - u'a') & 1u) != 0;
        return QChar::isSurrogate(unit); // a surrogate may wait for its partner
    }

    bool mayContinue(int k) const { return unitMayFollow(k, static_cast<int>(m_selection[k])); }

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
        // After the placement: a state that takes the board letter next needs it no further.
        dropOpenWithoutBoardLetter(k);
    }

    bool inPrefix(int position, int k) const {
        const int depth = m_depthOfPosition[position];
        return depth >= 1 && depth < k && m_selection[depth] == position;
    }

    // True when the blank at position p, chosen at depth k, would stand for a letter that an
    // earlier free position holds. The selection with that letter tile here and the blank
    // where the tile would have gone came first and spelt the same candidates, the blank
    // then standing for that letter; this holds while every blank of a word stands for a
    // letter.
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
            if (!m_words.isWord(end.node) || m_found.containsNode(end.node))
                continue;
            const QString candidate = candidateOf(state);
            m_found.insertNodeIfNew(end.node, candidate);
            m_out.append(WordLine(candidate));
            if (m_unfound)
                m_unfound->markFound(end.node);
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

        if (m_unfound)
            m_unfound->countWordsOfLength(r + (m_opening ? 0 : 1));
        computeDepthZero();
        if (m_open[0].empty() && m_placed[0].empty())
            return;

        m_letterMask.assign(depths + 1, 0);
        m_anyUnit.assign(depths + 1, false);
        m_lastLive.assign(depths + 1, 0);
        if (m_useGenerator)
            allowAll(1);
        else
            computeLive(1);
        if (!m_useGenerator) {
            m_siblings.resize(std::max(m_siblings.size(), depths + 1));
            walkFrom(1);
            return;
        }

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
                if (!mayContinue(k) || repeatsEarlierSibling(k)) {
                    complete = false;
                    break;
                }
                computeDepth(k);
                validDepth = k;
                if (m_open[k].empty() && m_placed[k].empty()) {
                    complete = false;
                    break;
                }
                if (k < r)
                    allowAll(k + 1);
            }
            if (complete)
                emitWords();
            const int depth = std::min(k, r);
            // Past the last position that could go on at this depth, the shorter prefix is
            // spent too; at the first depth, this whole selection size is.
            if (m_selection[depth] >= m_lastLive[depth]) {
                if (depth == 1)
                    break;
                Combos.SkipPrefix(depth - 1);
            } else if (depth < r) {
                Combos.SkipPrefix(depth);
            }
        }
    }

    // Only the first free position of each character that may follow is tried: a later one
    // would repeat it, as repeatsEarlierSibling() tells. Letter tiles are looked up from the
    // letters that may follow, which deep in a word are few.
    void collectSiblings(int k, std::vector<int>& siblings) const {
        siblings.clear();
        std::uint32_t letters = m_anyUnit[k] ? AllLetters : m_letterMask[k];
        for (; letters != 0; letters &= letters - 1) {
            const int group = m_groupOfLetter[std::countr_zero(letters)];
            if (group >= 0)
                addFirstFree(m_charGroups[static_cast<std::size_t>(group)], k, siblings);
        }
        for (const int group : m_otherGroups) {
            const CharGroup& chars = m_charGroups[static_cast<std::size_t>(group)];
            if (unitMayFollow(k, chars.positions.front()))
                addFirstFree(chars, k, siblings);
        }
        std::sort(siblings.begin(), siblings.end());
    }

    void addFirstFree(const CharGroup& group, int k, std::vector<int>& siblings) const {
        for (const int position : group.positions) {
            if (!inPrefix(position, k)) {
                siblings.push_back(position);
                return;
            }
        }
    }

    // The same selections in the same order as the generator gives them, but only the
    // positions that can go on are visited: on a long pasted rack the generator would step
    // through every dead position of every prefix.
    void walkFrom(int k) {
        std::vector<int>& siblings = m_siblings[static_cast<std::size_t>(k)];
        collectSiblings(k, siblings);
        for (const int p : siblings) {
            m_selection[k] = p;
            m_depthOfPosition[p] = k;
            computeDepth(k);
            if (m_open[k].empty() && m_placed[k].empty())
                continue;
            if (k == m_r) {
                emitWords();
            } else {
                computeLive(k + 1);
                walkFrom(k + 1);
            }
        }
    }

    const WordIndex& m_words;
    FoundWordSet& m_found;
    QStringView m_rack;
    bool m_useGenerator;
    std::optional<UnfoundWords> m_unfound; // on the direct walk only
    bool m_opening;
    int m_leftLimit;
    int m_rightLimit;
    char16_t m_boardUnit;
    bool m_boardIsLetter = false; // folded "a".."z": the index knows where it stands below
    QChar m_boardLetter;
    QStringList& m_out;

    std::vector<char16_t> m_foldedRack; // by 1-based rack position
    std::vector<int> m_earlierSame;     // nearest earlier position with the same character
    std::array<std::vector<int>, 26> m_letterPositions; // positions of each letter tile, rising
    std::vector<CharGroup> m_charGroups;      // one for each distinct character of the rack
    std::array<int, 26> m_groupOfLetter{};    // the group of each letter tile, or -1
    std::vector<int> m_otherGroups;           // the groups of blanks and other characters
    std::vector<std::vector<int>> m_siblings; // by depth, on the direct walk
    bool m_everyBlankLettered = true;         // no third blank, which would stay a space

    int m_r = 0;
    int m_firstPlace = 1; // the board letter's allowed places for this r, 1-based
    int m_lastPlace = 1;
    std::vector<std::vector<WalkState>> m_open;   // by depth: board letter not placed
    std::vector<std::vector<WalkState>> m_placed; // by depth: placed, by place then letters
    std::vector<int> m_blanks;                    // by depth: spaces among the chosen
    std::vector<std::int64_t> m_selection;        // by depth: the chosen rack position
    std::vector<int> m_depthOfPosition;           // the depth that last chose a position
    std::vector<std::uint32_t> m_letterMask;      // by depth: letters "a".."z" that may come
    std::vector<bool> m_anyUnit;                  // by depth: no filter, anything may come
    std::vector<int> m_lastLive;                  // by depth: last free position that may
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
    return word + QStringLiteral(" (") + QString::number(WordScore(word)) + u')';
}

void FindWordsForKey(const WordIndex& words, FoundWordSet& found, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     QStringList& out, SelectionWalk walk) {
    const QStringView searched = searchedRack(rack);
    if (searched.size() <= 1)
        return;
    found.bindTo(words);
    const bool useGenerator =
        walk == SelectionWalk::Generator ||
        (walk == SelectionWalk::Automatic && searched.size() <= GeneratorRackLimit);
    KeySearch search(words, found, searched, key == QLatin1String("000"), leftLimit, rightLimit,
                     boardLetter, out, useGenerator);
    search.run();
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
