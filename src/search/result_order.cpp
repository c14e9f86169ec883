/*
 * Reorders a search's result lines block by block and converts order names both ways.
 * OrderedResultLines copies header lines straight to the output and hands the word lines between
 * two headers to orderBlock, which ranks them by score or folded text. The sorts are stable, so
 * equal words keep the order in which they were found.
 */
#include "search/result_order.h"

#include "search/word_lines.h"
#include "words/word_index.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace lexitile {

namespace {

constexpr std::array<std::pair<ResultOrder, QLatin1StringView>, 3> OrderNames{{
    {ResultOrder::Found, QLatin1StringView("found")},
    {ResultOrder::Score, QLatin1StringView("score")},
    {ResultOrder::Alpha, QLatin1StringView("alpha")},
}};

// One word line with what it is ordered by, worked out once rather than at each comparison.
struct Ranked {
    int score;
    QString folded;
    // Points into the caller's list, which must stay unchanged until the block has been written
    // out.
    const QString* line;
};

void orderBlock(QStringList::const_iterator first, QStringList::const_iterator last,
                ResultOrder order, QStringList& out) {
    std::vector<Ranked> ranked;
    ranked.reserve(static_cast<std::size_t>(last - first));
    for (auto it = first; it != last; ++it) {
        const QStringView word = WordOfLine(*it);
        // Folding is done for Alpha only; a score sort never reads the folded text.
        ranked.push_back(
            {WordScore(word), order == ResultOrder::Alpha ? FoldForLookup(word) : QString(), &*it});
    }
    if (order == ResultOrder::Score)
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked& a, const Ranked& b) { return a.score > b.score; });
    else
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked& a, const Ranked& b) { return a.folded < b.folded; });
    for (const Ranked& r : ranked)
        out.append(*r.line);
}

} // namespace

QString ResultOrderName(ResultOrder order) {
    for (const auto& [each, name] : OrderNames)
        if (each == order)
            return name;
    return {};
}

// The match is exact, case included: "Score" gives no order.
std::optional<ResultOrder> ResultOrderFromName(QStringView name) {
    for (const auto& [order, each] : OrderNames)
        if (name == each)
            return order;
    return std::nullopt;
}

// The minimum of 6 keeps the two marks from sharing a blank: "== ==" has 5 characters and would
// otherwise pass both tests.
bool IsHeaderLine(QStringView line) {
    // A word line ends in ")", so it never passes for a header line.
    return line.size() >= 6 && line.startsWith(u"== ") && line.endsWith(u" ==");
}

QStringView KeyOfHeader(QStringView line) {
    // Needs a line that IsHeaderLine accepts, or the length could go negative. "== AB ==" has 8
    // characters, so 2 are taken from index 3.
    return line.sliced(3, line.size() - 6);
}

QStringView WordOfLine(QStringView line) {
    // The last " (" is sought, so an earlier one stays part of the word; a line without any is
    // returned whole.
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
        if (!IsHeaderLine(*at)) {
            out.append(*at++);
            continue;
        }
        out.append(*at++);
        // A header followed directly by another, or by the end of the list, gives an empty block
        // that adds nothing.
        const auto blockEnd =
            std::find_if(at, lines.cend(), [](const QString& line) { return IsHeaderLine(line); });
        orderBlock(at, blockEnd, order, out);
        at = blockEnd;
    }
    return out;
}

} // namespace lexitile
