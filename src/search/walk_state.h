#pragma once
// What the two walks of one key's search share: the selection of rack positions being
// walked, depth by depth, with every way its characters so far can be spelt in the index,
// and the rules that leave out spellings which cannot list a new word.
//
// A selection of rack positions is walked one position (one depth) at a time; each depth
// keeps its spellings, so the next selection is spelt on from the first depth where it
// differs, and a depth with no spelling left ends every selection that begins the same way.
// The selections of several sizes can be walked at once: those of k positions are the
// first k depths of the longer ones, in the same order, and words of different lengths
// never meet, so the words of each size are kept apart and listed, the largest size first,
// at the end. The walks differ only in which positions they try at each depth
// (generator_walk.h, direct_walk.h).
//
// The exact skips: each leaves out only what cannot list a word not listed before it, so
// the lines are those of the plain step-by-step search (tests/search/oracle.h), which
// test_search_differential compares on both walks; leaving one out only costs time.
// Each skip, where it is applied, and the tests that fail when it skips too much:
// - Twins (firstFreeTwin, repeatsEarlierTwin; DirectWalk's collectPositions): a later
//   position of equal characters while an earlier one is free at that depth.
//   test_search repeatedRackLettersListAWordOnce, listsWords.
// - Barred letters (lettersTakenByTiles): one of the first two blanks standing for the
//   letter of a tile free earlier in the rack, or chosen at an earlier depth from later in
//   it; only while every blank stands for a letter (m_everyBlankLettered: at most two
//   blanks, or no entry holding a space). test_search listsWords; the condition:
//   spacedEntriesMatchPlainSearch.
// - The board letter after its twin (boardLetterRepeatsItsTwin): placed right after a
//   character spelt as the same letter, when the place before serves every selection
//   size this one does. test_search listsWords.
// - Lengths (reachesWordAfter, in keepStepped): a spelling below which no entry is as long
//   as a candidate it may still end, counting a unit for the board letter not placed yet
//   and one for a waiting surrogate. test_search listsWords, boardLetterOutsideTheAlphabet;
//   surrogatesFoldAsTheWholeCandidate.
// - Sizes (startSelectionSizes, largestSizeFor; WordSearch): no selection larger than
//   the key's limits allow or than the longest entry; a place of the board letter serves
//   only the sizes with at most rightLimit tiles after it; spellings that have not placed
//   the board letter go once its last place is behind (unplacedMatter).
//   test_search keyWithSmallLimitsCapsTheTilesUsed, listsWords.
// - The board letter below (dropUnplacedWithoutBoardLetter): a spelling that has not placed
//   a board letter "A".."Z" and has none anywhere below. test_search
//   boardLetterOutsideTheAlphabet.
// - Dead prefixes (the generator's SkipPrefix, the direct walk's return): every selection
//   that begins as one whose depth has no spelling left. test_search listsWords,
//   eachSearchStartsAfresh.
// - Characters nothing can follow (mayFollow; DirectWalk's followingAt, the generator walk's
//   noteFollowing): a position whose character no spelling of the depth before has a child
//   for. The generator walk reads only the states' letter masks, and lets anything follow
//   a state with another child. A surrogate is always tried, although under children that
//   are all letters it cannot go on. engineMatchesPlainSearch, and on the generator walk
//   test_search_differential.
// - Listed words (UnfoundWords, direct walk only): a spelling below whose way every word
//   of the lengths searched is listed already, also by an earlier key.
//   engineMatchesPlainSearch, spacedEntriesMatchPlainSearch.

#include "search/found_word_set.h"
#include "search/rack_tiles.h"
#include "search/search_results.h"
#include "search/unfound_words.h"
#include "words/word_index.h"

#include <QChar>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lexitile {

// The key being searched, as the walk needs it.
struct SearchedKey {
    bool opening = false; // "000": rack tiles alone, no board letter
    int leftLimit = 0;
    int rightLimit = 0;
    QChar boardLetter;
};

// One way of spelling the candidate's first characters: where it stands in the index and
// the choices that led there.
struct Spelling {
    WordIndex::Way way;       // its state, and the number of the first word it may spell
    char16_t pendingHigh = 0; // a high surrogate waiting for the next unit, or 0
    char16_t letter1 = 0;     // the letters standing in for the first two blanks
    char16_t letter2 = 0;
    std::uint16_t place = 0; // board letter before rack character `place` (1-based); 0: not yet
};

// One depth of the current selection.
struct Layer {
    int position = 0; // the rack position chosen at this depth (1-based)
    int blanks = 0;   // blanks among the positions chosen up to here
    // The spellings that have not placed the board letter (under "000", which has none:
    // all of them), and those that have; each in the order in which their candidates come
    // (by place, then blank letters).
    std::vector<Spelling> unplaced;
    std::vector<Spelling> placed;
    // The letters "a".."z" that its spellings can go on with, unless anyUnit: some
    // spelling may go on with another unit, or waits for a surrogate's partner. Of a rack
    // of letters and at most two blanks, only as many as it takes to let all of the rack's
    // letters follow.
    std::uint32_t following = 0;
    bool anyUnit = false;

    bool dead() const { return unplaced.empty() && placed.empty(); }
};

// The words of one selection size noted for listing, one after another, each ending where
// its NotedWord says.
struct NotedWord {
    std::size_t end = 0;
    int boardLetterAt = -1;                    // in the word; -1 for none
    std::array<int, 2> blankLettersAt{-1, -1}; // the letters of the first two blanks
};
struct NotedWords {
    std::vector<char16_t> units;
    std::vector<NotedWord> words;
};

// The memory a walk works in (see WalkState's members of the same names), handed from one
// walk to the next so that a batch of searches does not take it anew for every key. What
// a walk leaves in it means nothing to the next.
struct WalkBuffers {
    std::vector<Layer> layers;
    std::vector<NotedWords> noted;
    std::vector<int> depthOf;
    std::vector<Spelling> stepped;
    std::vector<std::uint8_t> reaches;
    std::vector<WordIndex::EdgeId> edges;
};

class WalkState {
public:
    WalkState(const WordIndex& words, FoundWordSet& found, const RackTiles& rack,
              const SearchedKey& key, SearchResults& out, WalkBuffers& buffers);

    const WordIndex& words() const { return m_words; }
    const RackTiles& rack() const { return m_rack; }
    int largestSize() const { return m_largest; }

    // On the direct walk, before startSelectionSizes: spellings that can only spell words
    // listed already are dropped too. Counts the words not listed yet of the lengths of
    // the candidates of `smallest` up to `largest` rack tiles.
    void skipListedWords(int smallest, int largest);

    // The length of the candidates of r rack tiles.
    int candidateLength(int r) const { return r + (m_key.opening ? 0 : 1); }
    // Readies the walk of the selections of `smallest` up to `largest` rack positions;
    // false when none of them can spell a word. The largest size may come down to what
    // the key's limits allow.
    bool startSelectionSizes(int smallest, int largest);

    // Chooses rack position p at depth k, spelling on from depth k - 1.
    void choose(int k, int p);
    const Layer& layer(int k) const { return m_layers[static_cast<std::size_t>(k)]; }
    // True when position p is chosen at a depth before k.
    bool chosenBefore(int p, int k) const {
        const int depth = m_depthOf[static_cast<std::size_t>(p)];
        return depth >= 1 && depth < k && layer(depth).position == p;
    }

    // The first position of a group of equal characters that is free at depth k. Choosing
    // any later one there repeats it: the selection with the two positions traded came
    // first and spelt the very same candidates.
    int firstFreeTwin(const RackTiles::Group& twins, int k) const;
    // The same test for position p alone, for a selection whose depths before k passed it:
    // their twins stand in rack order, so when p's nearest earlier twin is chosen, so are
    // all the earlier ones, and p is the first free position of its group.
    bool repeatsEarlierTwin(int p, int k) const {
        const int twin = m_rack.previousTwin(p);
        return twin != 0 && !chosenBefore(twin, k);
    }

    // False when choosing position p at depth k is sure to leave no spelling: no spelling
    // of depth k - 1 goes on with its character, when those spellings can go on with the
    // letters "a".."z" of `letters` only (unless anyUnit).
    bool mayFollow(std::uint32_t letters, bool anyUnit, int k, int p) const {
        if (anyUnit)
            return true;
        if (m_rack.isBlank(p) && layer(k - 1).blanks < 2)
            return letters != 0;
        const char16_t unit = m_rack.folded(p);
        if (IsFoldedLetter(unit))
            return (letters & FoldedLetterBit(unit)) != 0;
        return QChar::isSurrogate(unit); // a surrogate may wait for its partner
    }
    // The same with what depth k - 1 noted of its spellings.
    bool mayFollow(int k, int p) const {
        return mayFollow(layer(k - 1).following, layer(k - 1).anyUnit, k, p);
    }

    // Spellings that have not placed the board letter matter at depth k only while a place
    // for it is still ahead, or when there is no board letter.
    bool unplacedMatter(int k) const { return m_key.opening || k <= m_key.leftLimit; }

    // Notes the new words of k rack tiles that the spellings of depth k end on.
    void listWords(int k);
    // Hands the words noted to the results, the largest selections' first.
    void flushWords();

private:
    // The largest selection size for which the board letter may stand at place (1-based):
    // no more tiles after it than the right limit.
    int largestSizeFor(int place) const { return place - 1 + m_key.rightLimit; }
    bool reachesWordAfter(const Spelling& spelling, int k, bool unplaced) const;

    bool walkUnit(Spelling& spelling, char16_t foldedUnit) const;
    bool step(Spelling& spelling, char16_t unit) const;
    void spellAllOn(const std::vector<Spelling>& from, int k, bool unplaced,
                    std::uint32_t barredLetters, std::vector<Spelling>& into);
    void stepAllBy(const std::vector<Spelling>& from, char16_t unit);
    void stepBlank(const Spelling& spelling, bool first, std::uint32_t barredLetters,
                   std::vector<Spelling>& stepped) const;
    void keepStepped(const std::vector<Spelling>& stepped, int k, bool unplaced,
                     std::vector<Spelling>& into);
    void keepIfReaching(const Spelling& stepped, int k, bool unplaced,
                        std::vector<Spelling>& into) const;
    std::uint32_t lettersTakenByTiles(int p, int k) const;
    void placeBoardLetter(int k);
    bool boardLetterRepeatsItsTwin(const Spelling& unplaced, int k) const;
    void dropUnplacedWithoutBoardLetter(int k);
    void noteFollowing(Layer& layer) const;
    // Appends the candidate's characters to units, and notes where its board letter and
    // its blanks' letters stand in it.
    void appendCandidate(const Spelling& spelling, int size, std::vector<char16_t>& units,
                         NotedWord& noted) const;

    const WordIndex& m_words;
    FoundWordSet& m_found;
    const RackTiles& m_rack;
    const SearchedKey m_key;
    const char16_t m_boardUnit;
    const bool m_boardIsLetter; // a folded "a".."z": the index knows where it stands below
    // No word spells a blank as a space: every blank of a candidate that can be a word
    // stands for a letter. A third blank stays a space, so this needs at most two blanks
    // in the rack or no entry holding a space.
    const bool m_everyBlankLettered;
    const std::uint32_t m_rackLetters; // the folded letters of the letter tiles
    const bool m_rackLettersOnly;      // no character but letter tiles and up to two blanks
    SearchResults& m_out;
    std::optional<UnfoundWords> m_unfound; // on the direct walk only

    int m_smallest = 0; // the selection sizes walked
    int m_largest = 0;
    // By depth 0..m_largest. A layer past the depth being chosen is not cleared: it keeps
    // the position and spellings of the selection walked before. The generator walk counts
    // on that to spell a selection on from the first depth where it differs from the one
    // before (up to the depths it knows to be spelt). chosenBefore reads only the depths
    // before k, which hold the current selection, and tells by the position a depth holds
    // whether m_depthOf (the depth that last chose each position) is still true of it.
    std::vector<Layer>& m_layers;
    std::vector<NotedWords>& m_noted;        // by selection size
    std::vector<int>& m_depthOf;             // by rack position: the depth that last chose it
    std::vector<Spelling>& m_stepped;        // spellings moved on, not yet checked
    std::vector<std::uint8_t>& m_reaches;    // for each of them: can it still end a word
    std::vector<WordIndex::EdgeId>& m_edges; // stepAllBy's: each spelling's edge, or NoEdge
    static constexpr WordIndex::EdgeId NoEdge = 0xFFFFFFFFu;
};

} // namespace lexitile
