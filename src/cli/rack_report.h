#pragma once
// What lexitile-find writes for each rack: its list in the order chosen, or its entry of
// the JSON document; in a batch, a list is followed by an empty line. Each report has a
// search of its own, so that reports on several threads write side by side.

#include "cli/find_json.h"
#include "search/result_filter.h"
#include "search/result_order.h"
#include "search/search_engine.h"
#include "search/search_key.h"
#include "words/word_index.h"

#include <QList>
#include <QString>

#include <string>

namespace lexitile::find {

struct ReportForm {
    ResultOrder order = ResultOrder::Found;
    ResultFilter filter; // the words of each key that are written
    bool json = false;
    bool batch = false; // racks of standard input, each told with its line
};

// The keys that every search uses: each is judged once, an invalid one reported on standard
// error then and left out, so a batch from standard input tells it once rather than for
// every rack.
struct JudgedKeys {
    QList<KeyLine> usable;
    QList<RefusedKey> refused;
};
JudgedKeys JudgeKeys(const QStringList& keys);

// The rack as the rack box would hold it: letters in capitals, "?" a blank.
QString RackFromArgument(const QString& written);

// What comes before the first rack and after the last.
QByteArray ReportHead(const ReportForm& form, const QList<RefusedKey>& refused);
QByteArray ReportTail(const ReportForm& form);

class RackReport {
public:
    RackReport(const WordIndex& words, const QList<KeyLine>& keys, const ReportForm& form);

    // Searches the rack as written (lineNumber: its line of standard input, in a batch) and
    // appends what is written for it to out.
    void rack(const QString& written, qint64 lineNumber, std::string& out);
    // Appends what is written for a line of standard input that was refused.
    void refusedLine(qint64 lineNumber, std::string& out) const;

private:
    WordSearch m_search;
    const QList<KeyLine>& m_keys;
    const ReportForm m_form;
};

} // namespace lexitile::find
