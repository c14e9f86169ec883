#pragma once
// lexitile-find's JSON: one document for the whole run, written piece by piece as the
// racks are searched (or the words checked), each rack on a line of its own.
//   {"filter"?:{"contains"?,"maxLength"?,"minLength"?,"pattern"?},"order":…,
//    "refused":[{"key","message"}…],"racks":[
//   {"keys":[{"key","words":[{"score","word"}…]}…],"line"?,"rack"}   or {"line"?,"refused"}
//   ]}
// and for --check {"checked":[{"listed","word"}…]}. The pieces are made by QJsonDocument,
// whose compact form writes an object's members in the order of their names.

#include "search/result_filter.h"
#include "search/result_order.h"
#include "search/search_results.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace lexitile::find {

struct RefusedKey {
    QString key;
    QString message;
};

// The document's start, up to the list of racks; the filters given, when there are any.
QByteArray JsonHead(ResultOrder order, const ResultFilter& filter,
                    const QList<RefusedKey>& refused);
// One rack's entry, led by what parts it from the one before: the rack as searched and
// each key with its words that the filter keeps, in the given order; in a batch, with its
// line of standard input.
QByteArray JsonRack(const QString& rack, const SearchResults& results, ResultOrder order,
                    const ResultFilter& filter, std::optional<qint64> line, bool first);
// The entry of a line of standard input that was refused.
QByteArray JsonRefusedLine(const QString& message, qint64 line, bool first);
// The document's end, after the last rack.
QByteArray JsonTail();

// --check: the start, one word's entry and the end.
QByteArray JsonCheckHead();
QByteArray JsonChecked(const QString& word, bool listed, bool first);

} // namespace lexitile::find
