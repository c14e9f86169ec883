/*
 * Puts result words in the order found, by falling score or alphabetically, always within their
 * own key, so that headers keep their places. One path starts from SearchResults and writes the
 * lines afterwards; the other takes finished lines, splits them at the headers and orders each
 * block by the words read back from them. Both build Ranked entries and share sortRanked(), so
 * they break ties alike. The sort moves only these entries, and their positions then lead back to
 * the words or lines.
 */
#include "search/result_order.h"

#include "search/word_lines.h"
#include "words/word_index.h"

#include <algorithm>
#include <numeric>

namespace lexitile {

namespace {

struct OrderName {
    ResultOrder order;
    QLatin1StringView name;
};
constexpr std::array<OrderName, ResultOrderCount> OrderNames{{
    {ResultOrder::Found, QLatin1StringView("found")},
    {ResultOrder::Score, QLatin1StringView("score")},
    {ResultOrder::Alpha, QLatin1StringView("alpha")},
}};
static_assert(ListsEveryOrder(OrderNames));

// One word with what it is ordered by, worked out once rather than at each comparison.
struct Ranked {
    int score;
    QString folded; // for Alpha only
    // Counted from whatever the caller counts from: the whole result list in OrderedWords(), the
    // block's first line in orderBlock().
    qsizetype at;   // where the word stands in the list as found
};

Ranked rankedWord(QStringView word, int score, qsizetype at, ResultOrder order) {
    return {score, order == ResultOrder::Alpha ? FoldForLookup(word) : QString(), at};
}

// The one rule of the orders: ties stay as found.
void sortRanked(std::vector<Ranked>& ranked, ResultOrder order) {
    // The sorts must be stable, since equal scores or equal folded forms keep their found order
    // only through that. Found has no branch and leaves the list untouched.
    if (order == ResultOrder::Score)
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked& a, const Ranked& b) { return a.score > b.score; });
    else if (order == ResultOrder::Alpha)
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked& a, const Ranked& b) { return a.folded < b.folded; });
}

void orderBlock(QStringList::const_iterator first, QStringList::const_iterator last,
                ResultOrder order, QStringList& out) {
    std::vector<Ranked> ranked;
    ranked.reserve(static_cast<std::size_t>(last - first));
    for (auto it = first; it != last; ++it) {
        const QStringView word = WordOfLine(*it);
        // The score is worked out anew from the word; the number written in the line is not read.
        ranked.push_back(rankedWord(word, WordScore(word), it - first, order));
    }
    sortRanked(ranked, order);
    for (const Ranked& r : ranked)
        out.append(*(first + r.at));
}

} // namespace

QString ResultOrderName(ResultOrder order) {
    for (const auto& [each, name] : OrderNames)
        if (each == order)
            return name;
    // Reached only for a value that the table does not list.
    return {};
}

std::optional<ResultOrder> ResultOrderFromName(QStringView name) {
    // The match is exact and minds case: "score" is known, "Score" gives nullopt.
    for (const auto& [order, each] : OrderNames)
        if (name == each)
            return order;
    return std::nullopt;
}

std::vector<qsizetype> OrderedWords(const SearchResults& results, qsizetype k, ResultOrder order) {
    const qsizetype first = results.firstWord(k);
    const qsizetype end = results.endWord(k);
    // Sized in full at once, because both the numbering and the copy below write over existing
    // elements.
    std::vector<qsizetype> words(static_cast<std::size_t>(end - first));
    if (order == ResultOrder::Found) {
        std::iota(words.begin(), words.end(), first);
        return words;
    }
    std::vector<Ranked> ranked;
    ranked.reserve(words.size());
    for (qsizetype i = first; i < end; ++i) {
        const SearchResults::Word word = results.word(i);
        ranked.push_back(rankedWord(word.text, word.score, i, order));
    }
    sortRanked(ranked, order);
    std::transform(ranked.begin(), ranked.end(), words.begin(),
                   [](const Ranked& r) { return r.at; });
    return words;
}

QStringList OrderedResultLines(const SearchResults& results, ResultOrder order) {
    QStringList lines;
    lines.reserve(results.keyCount() + results.wordCount());
    for (qsizetype k = 0; k < results.keyCount(); ++k) {
        lines.append(HeaderLine(results.key(k)));
        for (const qsizetype i : OrderedWords(results, k, order)) {
            const SearchResults::Word word = results.word(i);
            lines.append(WordLine(word.text, word.score));
        }
    }
    return lines;
}

// The least size of 6 keeps the two marks from sharing a blank: "== ==" passes both other tests,
// yet KeyOfHeader() would ask for a key of length -1.
bool IsHeaderLine(QStringView line) {
    // A word line ends in ")", so it never passes for a header line.
    return line.size() >= 6 && line.startsWith(u"== ") && line.endsWith(u" ==");
}

// Only for a line that IsHeaderLine() accepts. It drops three characters at each end: "== AB =="
// has 8, so 2 are taken from index 3, giving "AB".
QStringView KeyOfHeader(QStringView line) {
    return line.sliced(3, line.size() - 6);
}

// Cuts at the last " (", so "CAT (5)" gives "CAT"; a line without one counts as a word whole.
QStringView WordOfLine(QStringView line) {
    const qsizetype open = line.lastIndexOf(u" (");
    return open < 0 ? line : line.first(open);
}

QStringList OrderedResultLines(const QStringList& lines, ResultOrder order) {
    if (order == ResultOrder::Found)
        return lines;
    QStringList out;
    out.reserve(lines.size());
    auto at = lines.cbegin();
    while (at != lines.cend()) {
        // Lines before the first header belong to no key and pass through in place.
        if (!IsHeaderLine(*at)) {
            out.append(*at++);
            continue;
        }
        out.append(*at++);
        // The block runs to the next header or the end of the list, and is empty when two headers
        // follow each other.
        const auto blockEnd =
            std::find_if(at, lines.cend(), [](const QString& line) { return IsHeaderLine(line); });
        orderBlock(at, blockEnd, order, out);
        at = blockEnd;
    }
    return out;
}

} // namespace lexitile
