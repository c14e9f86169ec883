#pragma once
// The orders a list of results can be shown in. Every order keeps the keys where they are
// and orders only the words under each, so a word stays under the key that found it.

#include "search/search_results.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace lexitile {

// A new order goes at the end, and into AllResultOrders.
enum class ResultOrder {
    Found, // as the search found them
    Score, // highest score first; equal scores as found
    Alpha, // A to Z by the words' folded text
};

// Every order, in the order of their values: each table of what goes with an order (its
// name, its menu item) has one entry for each, in this order.
inline constexpr std::array AllResultOrders{ResultOrder::Found, ResultOrder::Score,
                                            ResultOrder::Alpha};
inline constexpr std::size_t ResultOrderCount = AllResultOrders.size();

// True when table lists, by its entries' `order`, every order in the order of
// AllResultOrders: for a static_assert beside each table.
template <typename Table> constexpr bool ListsEveryOrder(const Table& table) {
    if (table.size() != ResultOrderCount)
        return false;
    for (std::size_t i = 0; i < ResultOrderCount; ++i) {
        if (table[i].order != AllResultOrders[i] ||
            static_cast<std::size_t>(AllResultOrders[i]) != i)
            return false;
    }
    return true;
}

// "found", "score", "alpha": the names the command line and the settings use.
QString ResultOrderName(ResultOrder order);
std::optional<ResultOrder> ResultOrderFromName(QStringView name);

// The words of key k of results, by their index there, in the given order.
std::vector<qsizetype> OrderedWords(const SearchResults& results, qsizetype k, ResultOrder order);
// The lines of the result list in the given order: each key's header line, then its word
// lines.
QStringList OrderedResultLines(const SearchResults& results, ResultOrder order);

// The same order over a list already shown as lines, as the result box holds it: each
// key's header line, then its word lines. Lines above the first header line stay as they are.
bool IsHeaderLine(QStringView line);       // "== KEY ==" as HeaderLine makes it
QStringView KeyOfHeader(QStringView line); // the KEY of a header line
QStringView WordOfLine(QStringView line);  // the word of a "WORD (SCORE)" line
QStringList OrderedResultLines(const QStringList& lines, ResultOrder order);

} // namespace lexitile
