#include "search/walk_state.h"

#include <algorithm>
#include <bit>

namespace lexitile {

namespace {

// The folded letters of the rack's letter tiles.
std::uint32_t rackLetters(const RackTiles& rack) {
    std::uint32_t letters = 0;
    for (int p = 1; p <= rack.size(); ++p) {
        if (rack.letterAt(p) >= 0)
            letters |= 1u << rack.letterAt(p);
    }
    return letters;
}

// True when the rack holds letter tiles and at most two blanks, so that every position is
// stepped by a letter: a letter tile by its own, a blank by each letter in turn.
bool onlyLettersAndBlanks(const RackTiles& rack) {
    for (int p = 1; p <= rack.size(); ++p) {
        if (rack.letterAt(p) < 0 && !rack.isBlank(p))
            return false;
    }
    return rack.blankCount() <= 2;
}

} // namespace

WalkState::WalkState(const WordIndex& words, FoundWordSet& found, const RackTiles& rack,
                     const SearchedKey& key, SearchResults& out, WalkBuffers& buffers)
    : m_words(words), m_found(found), m_rack(rack), m_key(key),
      m_boardUnit(FoldUnit(key.boardLetter.unicode())),
      m_boardIsLetter(IsFoldedLetter(m_boardUnit)),
      m_everyBlankLettered(rack.blankCount() <= 2 || !words.holdsSpace()),
      m_rackLetters(rackLetters(rack)), m_rackLettersOnly(onlyLettersAndBlanks(rack)), m_out(out),
      m_layers(buffers.layers), m_noted(buffers.noted), m_depthOf(buffers.depthOf),
      m_stepped(buffers.stepped), m_reaches(buffers.reaches), m_edges(buffers.edges) {}

void WalkState::skipListedWords(int smallest, int largest) {
    if (!m_unfound)
        m_unfound.emplace(m_words, m_found);
    m_unfound->countWordsOfLengths(candidateLength(smallest), candidateLength(largest));
}

bool WalkState::startSelectionSizes(int smallest, int largest) {
    // A board letter needs a place with no more tiles before it than the left limit and no
    // more after it than the right one.
    if (!m_key.opening)
        largest = std::min(largest, m_key.leftLimit + m_key.rightLimit);
    m_smallest = smallest;
    m_largest = largest;
    if (smallest > largest)
        return false;
    if (m_layers.size() < static_cast<std::size_t>(largest) + 1)
        m_layers.resize(static_cast<std::size_t>(largest) + 1);
    if (m_noted.size() < static_cast<std::size_t>(largest) + 1)
        m_noted.resize(static_cast<std::size_t>(largest) + 1);
    for (NotedWords& noted : m_noted) {
        noted.units.clear();
        noted.words.clear();
    }
    m_depthOf.assign(static_cast<std::size_t>(m_rack.size()) + 1, 0);

    Layer& start = m_layers[0];
    start.unplaced.clear();
    start.placed.clear();
    Spelling first;
    first.way = m_words.start();
    m_stepped.assign(1, first);
    keepStepped(m_stepped, 0, true, start.unplaced);
    placeBoardLetter(0);
    dropUnplacedWithoutBoardLetter(0);
    noteFollowing(start);
    return !start.dead();
}

void WalkState::choose(int k, int p) {
    Layer& here = m_layers[static_cast<std::size_t>(k)];
    const Layer& before = layer(k - 1);
    here.position = p;
    here.blanks = before.blanks + (m_rack.isBlank(p) ? 1 : 0);
    m_depthOf[static_cast<std::size_t>(p)] = k;
    here.unplaced.clear();
    here.placed.clear();
    const bool lettered = m_rack.isBlank(p) && before.blanks < 2;
    const std::uint32_t barred = lettered ? lettersTakenByTiles(p, k) : 0;
    if (unplacedMatter(k))
        spellAllOn(before.unplaced, k, true, barred, here.unplaced);
    spellAllOn(before.placed, k, false, barred, here.placed);
    placeBoardLetter(k);
    // After the placing: a spelling that takes the board letter next needs it no further.
    dropUnplacedWithoutBoardLetter(k);
    noteFollowing(here);
}

// Only the letter masks of the states are read: a state whose edges are not all letters
// lets anything follow.
// A depth of many spellings (under blanks) stops reading once the letters it has met let
// every character of the rack follow, as they soon do.
void WalkState::noteFollowing(Layer& layer) const {
    std::uint32_t letters = 0;
    bool anyUnit = false;
    const auto enough = [&] {
        return anyUnit ||
               (m_rackLettersOnly && (letters & m_rackLetters) == m_rackLetters && letters != 0);
    };
    const auto add = [&](const std::vector<Spelling>& spellings) {
        for (const Spelling& spelling : spellings) {
            const WordIndex::StateId state = spelling.way.state;
            if (spelling.pendingHigh != 0 || !m_words.childrenAllLetters(state))
                anyUnit = true;
            else
                letters |= m_words.childLetters(state);
            if (enough())
                return;
        }
    };
    add(layer.unplaced);
    if (!enough())
        add(layer.placed);
    layer.following = letters;
    layer.anyUnit = anyUnit;
}

int WalkState::firstFreeTwin(const RackTiles::Group& twins, int k) const {
    for (const int position : twins) {
        if (!chosenBefore(position, k))
            return position;
    }
    return 0;
}

inline bool WalkState::walkUnit(Spelling& spelling, char16_t foldedUnit) const {
    return m_words.follow(spelling.way, foldedUnit);
}

// Moves the spelling on by one more character of the candidate (already folded unless it
// is a surrogate); false when no entry goes on that way.
inline bool WalkState::step(Spelling& spelling, char16_t unit) const {
    if (spelling.pendingHigh != 0) {
        const char16_t high = spelling.pendingHigh;
        spelling.pendingHigh = 0;
        if (QChar::isLowSurrogate(unit)) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(high, unit));
            if (QChar::requiresSurrogates(folded))
                return walkUnit(spelling, QChar::highSurrogate(folded)) &&
                       walkUnit(spelling, QChar::lowSurrogate(folded));
            return walkUnit(spelling, static_cast<char16_t>(folded));
        }
        if (!walkUnit(spelling, high))
            return false;
    }
    if (QChar::isHighSurrogate(unit)) {
        spelling.pendingHigh = unit;
        return true;
    }
    return walkUnit(spelling, unit);
}

// True when the spelling of depth k can still end a word of one of the selection sizes it
// may serve: some entry goes on below it by exactly the units still to come for that size
// (one more for a surrogate waiting for its partner, and for the board letter while it
// is not placed), since a shorter or longer candidate cannot equal an entry. A spelling
// that has placed the board letter serves only the sizes that allow its place.
inline bool WalkState::reachesWordAfter(const Spelling& spelling, int k, bool unplaced) const {
    int last = m_largest;
    if (!m_key.opening)
        last = std::min(last, largestSizeFor(unplaced ? m_key.leftLimit + 1 : spelling.place));
    const int extra = (unplaced && !m_key.opening ? 1 : 0) + (spelling.pendingHigh != 0 ? 1 : 0);
    return m_words.reachesAny(spelling.way.state, std::max(m_smallest, k) - k + extra,
                              last - k + extra);
}

// Appends to `into` the spellings of `stepped`, just moved on to depth k, that can still
// end a word; on the direct walk, only while a word of that length below is not listed
// yet, since the others would be dropped as repeats.
//
// The stepped spellings stand at states far apart in the index. Their lengths are all read
// first, in a pass that does not branch on what it reads, so that those loads overlap.
void WalkState::keepStepped(const std::vector<Spelling>& stepped, int k, bool unplaced,
                            std::vector<Spelling>& into) {
    if (stepped.size() == 1) {
        keepIfReaching(stepped.front(), k, unplaced, into);
        return;
    }
    const std::size_t count = stepped.size();
    m_reaches.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_reaches[i] = reachesWordAfter(stepped[i], k, unplaced);
    for (std::size_t i = 0; i < count; ++i) {
        const Spelling& spelling = stepped[i];
        if (m_reaches[i] && (!m_unfound || m_unfound->anyBelow(spelling.way)))
            into.push_back(spelling);
    }
}

// keepStepped for one spelling.
inline void WalkState::keepIfReaching(const Spelling& stepped, int k, bool unplaced,
                                      std::vector<Spelling>& into) const {
    if (reachesWordAfter(stepped, k, unplaced) && (!m_unfound || m_unfound->anyBelow(stepped.way)))
        into.push_back(stepped);
}

void WalkState::spellAllOn(const std::vector<Spelling>& from, int k, bool unplaced,
                           std::uint32_t barredLetters, std::vector<Spelling>& into) {
    if (from.empty())
        return;
    const int p = layer(k).position;
    m_stepped.clear();
    if (m_rack.isBlank(p) && layer(k - 1).blanks < 2) {
        const bool first = layer(k - 1).blanks == 0;
        for (const Spelling& spelling : from)
            stepBlank(spelling, first, barredLetters, m_stepped);
    } else if (from.size() == 1) {
        // Most depths of a rack without blanks hold one spelling: nothing to overlap.
        Spelling moved = from.front();
        if (step(moved, m_rack.folded(p)))
            keepIfReaching(moved, k, unplaced, into);
        return;
    } else {
        stepAllBy(from, m_rack.folded(p));
    }
    keepStepped(m_stepped, k, unplaced, into);
}

// Moves each spelling of `from` on by unit, into m_stepped. The spellings stand at states
// far apart in the index: their edges are all found first, and fetched, before any is
// read, and the states they lead to are fetched for keepStepped, so that the waits for
// memory overlap. A spelling waiting for a surrogate's partner goes the plain way.
void WalkState::stepAllBy(const std::vector<Spelling>& from, char16_t unit) {
    const bool plain = !QChar::isSurrogate(unit) &&
                       std::none_of(from.begin(), from.end(),
                                    [](const Spelling& s) { return s.pendingHigh != 0; });
    if (!plain) {
        for (const Spelling& spelling : from) {
            Spelling moved = spelling;
            if (step(moved, unit))
                m_stepped.push_back(moved);
        }
        return;
    }
    m_edges.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        WordIndex::EdgeId& edge = m_edges[i];
        if (m_words.edgeFor(from[i].way.state, unit, edge))
            m_words.prefetchEdge(from[i].way.state, edge);
        else
            edge = NoEdge;
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (m_edges[i] == NoEdge)
            continue;
        Spelling moved = from[i];
        moved.way = m_words.along(moved.way, m_edges[i]);
        m_words.prefetchState(moved.way.state);
        m_stepped.push_back(moved);
    }
}

// The first two blanks of a candidate stand for every letter in turn, "A" to "Z", save
// the barred ones.
void WalkState::stepBlank(const Spelling& spelling, bool first, std::uint32_t barredLetters,
                          std::vector<Spelling>& stepped) const {
    const auto keep = [&](Spelling moved, int letter) {
        (first ? moved.letter1 : moved.letter2) = static_cast<char16_t>(u'A' + letter);
        stepped.push_back(moved);
    };
    const auto barred = [barredLetters](int letter) { return (barredLetters >> letter & 1u) != 0; };
    if (spelling.pendingHigh != 0) {
        for (int letter = 0; letter < 26; ++letter) {
            Spelling moved = spelling;
            if (!barred(letter) && step(moved, static_cast<char16_t>(u'a' + letter)))
                keep(moved, letter);
        }
        return;
    }
    const WordIndex::StateId state = spelling.way.state;
    if (m_words.childrenAllLetters(state)) {
        // The edges stand in the order of the letters of the state's mask.
        WordIndex::EdgeId edge = 0;
        for (std::uint32_t letters = m_words.childLetters(state); letters != 0;
             letters &= letters - 1, ++edge) {
            const int letter = std::countr_zero(letters);
            if (barred(letter))
                continue;
            Spelling moved = spelling;
            moved.way = m_words.along(spelling.way, edge);
            m_words.prefetchState(moved.way.state); // for keepStepped
            keep(moved, letter);
        }
        return;
    }
    // Edges sorted by unit: "a".."z" come out in the order of the letters.
    WordIndex::EdgeId firstLetter = 0;
    WordIndex::EdgeId lastLetter = 0;
    m_words.edgeRange(state, u'a', u'z', firstLetter, lastLetter);
    for (WordIndex::EdgeId edge = firstLetter; edge < lastLetter; ++edge) {
        const int letter = m_words.unitOf(state, edge) - u'a';
        if (barred(letter))
            continue;
        Spelling moved = spelling;
        moved.way = m_words.along(spelling.way, edge);
        keep(moved, letter);
    }
}

// The letters that the blank at position p, chosen at depth k, may not stand for. While
// every blank stands for a letter, a blank standing for a letter that a tile x holds spells
// the same candidates as the selection with x and p traded, which came first when x is
// earlier in the rack and free, or later in the rack and chosen at an earlier depth.
std::uint32_t WalkState::lettersTakenByTiles(int p, int k) const {
    if (!m_everyBlankLettered)
        return 0;
    std::uint32_t taken = 0;
    RackTiles::LetterCounts chosenEarlierInRack{};
    for (int depth = 1; depth < k; ++depth) {
        const int x = layer(depth).position;
        const int letter = m_rack.letterAt(x);
        if (letter < 0)
            continue;
        if (x < p)
            ++chosenEarlierInRack[static_cast<std::size_t>(letter)];
        else
            taken |= 1u << letter;
    }
    const RackTiles::LetterCounts& earlierInRack = m_rack.lettersBefore(p);
    for (std::size_t letter = 0; letter < 26; ++letter) {
        if (earlierInRack[letter] > chosenEarlierInRack[letter])
            taken |= 1u << letter;
    }
    return taken;
}

// Adds to the spellings of depth k that have placed the board letter those that have not
// and place it next.
void WalkState::placeBoardLetter(int k) {
    if (m_key.opening || k > m_key.leftLimit)
        return;
    Layer& here = m_layers[static_cast<std::size_t>(k)];
    m_stepped.clear();
    for (const Spelling& unplaced : here.unplaced) {
        if (boardLetterRepeatsItsTwin(unplaced, k))
            continue;
        Spelling placed = unplaced;
        placed.place = static_cast<std::uint16_t>(k + 1);
        if (step(placed, m_boardUnit))
            m_stepped.push_back(placed);
    }
    keepStepped(m_stepped, k, false, here.placed);
}

// The board letter placed right after a character spelt as the same letter spells what the
// place before that character spelt, which came first, if that place serves every
// selection size this one does.
bool WalkState::boardLetterRepeatsItsTwin(const Spelling& unplaced, int k) const {
    if (k == 0 || largestSizeFor(k) < m_largest || unplaced.pendingHigh != 0)
        return false;
    const Layer& here = layer(k);
    char16_t last = m_rack.folded(here.position);
    if (m_rack.isBlank(here.position) && here.blanks <= 2)
        last = static_cast<char16_t>((here.blanks == 1 ? unplaced.letter1 : unplaced.letter2) -
                                     u'A' + u'a');
    return last == m_boardUnit;
}

// A spelling that has not placed the board letter needs it below. The index knows which
// letters stand below a state, so this holds for a board letter "A".."Z" only.
void WalkState::dropUnplacedWithoutBoardLetter(int k) {
    if (m_key.opening || !m_boardIsLetter)
        return;
    std::vector<Spelling>& unplaced = m_layers[static_cast<std::size_t>(k)].unplaced;
    unplaced.erase(std::remove_if(unplaced.begin(), unplaced.end(),
                                  [this](const Spelling& s) {
                                      return !m_words.letterBelow(s.way.state, m_boardUnit);
                                  }),
                   unplaced.end());
}

void WalkState::appendCandidate(const Spelling& spelling, int size, std::vector<char16_t>& units,
                                NotedWord& noted) const {
    const std::size_t start = units.size();
    const std::size_t length = static_cast<std::size_t>(size) + (spelling.place != 0 ? 1 : 0);
    units.resize(start + length);
    char16_t* const first = units.data() + start;
    char16_t* out = first;
    const char16_t boardLetter = m_key.boardLetter.unicode();
    const auto placeBoardLetter = [&] {
        noted.boardLetterAt = static_cast<int>(out - first);
        *out++ = boardLetter;
    };
    int blanks = 0;
    for (int k = 1; k <= size; ++k) {
        if (spelling.place == k)
            placeBoardLetter();
        char16_t c = m_rack.at(layer(k).position).unicode();
        if (c == u' ' && blanks < 2) {
            c = blanks == 0 ? spelling.letter1 : spelling.letter2;
            noted.blankLettersAt[static_cast<std::size_t>(blanks++)] =
                static_cast<int>(out - first);
        }
        *out++ = c;
    }
    if (spelling.place == size + 1)
        placeBoardLetter();
}

void WalkState::listWords(int k) {
    if (k < m_smallest)
        return;
    const Layer& here = layer(k);
    NotedWords& noted = m_noted[static_cast<std::size_t>(k)];
    for (const Spelling& spelling : m_key.opening ? here.unplaced : here.placed) {
        if (!m_key.opening && largestSizeFor(spelling.place) < k)
            continue; // too many tiles after the board letter for k of them
        Spelling end = spelling;
        if (end.pendingHigh != 0 && !walkUnit(end, end.pendingHigh))
            continue;
        if (!m_words.isWord(end.way.state) || !m_found.markNumberIfNew(end.way.number))
            continue;
        NotedWord& word = noted.words.emplace_back();
        appendCandidate(spelling, k, noted.units, word);
        word.end = noted.units.size();
        if (m_unfound)
            m_unfound->markFound(end.way.number);
    }
}

void WalkState::flushWords() {
    std::size_t words = 0;
    std::size_t units = 0;
    for (int size = m_largest; size >= m_smallest; --size) {
        words += m_noted[static_cast<std::size_t>(size)].words.size();
        units += m_noted[static_cast<std::size_t>(size)].units.size();
    }
    m_out.reserve(words, units);
    for (int size = m_largest; size >= m_smallest; --size) {
        const NotedWords& noted = m_noted[static_cast<std::size_t>(size)];
        std::size_t start = 0;
        for (const NotedWord& word : noted.words) {
            m_out.addWord(
                QStringView(noted.units.data() + start, static_cast<qsizetype>(word.end - start)),
                word.boardLetterAt, word.blankLettersAt);
            start = word.end;
        }
    }
}

} // namespace lexitile
