/*
 * Decides whether one word passes a filter, and finds the first character that a pattern or a set
 * of letters may not hold. FilterKeeps() tests the length first, then folds the word once for both
 * the pattern match and the count of required letters. All of it works on whole characters rather
 * than UTF-16 units, so a surrogate pair counts as one letter and meets one "?".
 */
#include "search/result_filter.h"

#include "words/word_index.h"

#include <algorithm>
#include <map>

namespace lexitile {
namespace {

bool isLetter(char32_t c) {
    return QChar::isLetter(c);
}

std::optional<QString> firstNotOf(QStringView text, bool (*allowed)(char32_t)) {
    const QList<uint> characters = text.toUcs4();
    for (const uint c : characters) {
        if (!allowed(static_cast<char32_t>(c)))
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    }
    return std::nullopt;
}

// The folded characters of a text, one entry a character.
std::u32string foldedCharacters(QStringView text) {
    const QList<uint> folded = FoldForLookup(text).toUcs4();
    return std::u32string(folded.begin(), folded.end());
}

// Whether the pattern matches the whole word. "*" is matched greedily and given back one
// character at a time from its last place: linear in most patterns, at most the product of
// the two lengths.
bool matches(const std::u32string& pattern, const std::u32string& word) {
    // Only the last "*" is remembered: an earlier one has already matched as little as it could,
    // so giving it more would leave less for the rest. With "a*c" and "abcc", the "*" first takes
    // nothing, then "b", and "c" meets the first "c"; the pattern is then spent with a letter
    // left, so the "*" takes "bc" and "c" meets the last one.
    std::size_t p = 0, w = 0;
    std::size_t star = std::u32string::npos, starWord = 0;
    while (w < word.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == word[w])) {
            ++p;
            ++w;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            starWord = w;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            w = ++starWord;
        } else {
            return false;
        }
    }
    // The word is used up here, so what remains of the pattern may only be stars, each standing
    // for nothing.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

bool holdsAll(const std::u32string& letters, const std::u32string& word) {
    std::map<char32_t, int> needed;
    for (const char32_t c : letters)
        ++needed[c];
    // Repeated letters are counted first, so "EE" asks for two in the word, in any place.
    for (const auto& [letter, count] : needed) {
        if (std::count(word.begin(), word.end(), letter) < count)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> BadPatternCharacter(QStringView pattern) {
    return firstNotOf(pattern, [](char32_t c) { return c == U'?' || c == U'*' || isLetter(c); });
}

std::optional<QString> BadLetter(QStringView letters) {
    return firstNotOf(letters, isLetter);
}

int LetterCount(QStringView word) {
    return static_cast<int>(word.toUcs4().size());
}

bool FilterKeeps(const ResultFilter& filter, QStringView word) {
    // The length is that of the word as given, before folding.
    const int length = LetterCount(word);
    if (filter.minLength > 0 && length < filter.minLength)
        return false;
    if (filter.maxLength > 0 && length > filter.maxLength)
        return false;
    if (filter.pattern.isEmpty() && filter.contains.isEmpty())
        return true;
    const std::u32string folded = foldedCharacters(word);
    if (!filter.pattern.isEmpty() && !matches(foldedCharacters(filter.pattern), folded))
        return false;
    return filter.contains.isEmpty() || holdsAll(foldedCharacters(filter.contains), folded);
}

} // namespace lexitile
