#pragma once
// A rack's results as lexitile-find prints them: the result list's lines in UTF-8, each
// ended by a line break, made from the results as they are written out.

#include "search/result_filter.h"
#include "search/result_order.h"
#include "search/search_results.h"

#include <QStringView>

#include <string>

namespace lexitile::find {

// Appends line in UTF-8 and a line break.
void AppendLine(std::string& out, QStringView line);
// Appends the word line of a word with its score ("CAT (5)") and a line break.
void AppendWordLine(std::string& out, QStringView word, int score);
// Appends the lines of results in the given order: each key's header line, then the word
// lines of its words that the filter keeps.
void AppendResultText(std::string& out, const SearchResults& results, ResultOrder order,
                      const ResultFilter& filter = {});

} // namespace lexitile::find
