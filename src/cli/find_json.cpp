/*
 * Builds one JSON document in pieces that the caller writes out in sequence: a head that leaves
 * its list open, an entry for a rack, a refused line or a checked word, and a tail that closes the
 * list and the document. Nothing is kept between the calls, so the caller has to say which entry
 * is the first. Either head goes with the same tail.
 */
#include "cli/find_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lexitile::find {

namespace {

QByteArray compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An entry of the document's list, on a line of its own.
QByteArray entry(const QJsonObject& object, bool first) {
    // The comma leads an entry instead of following it, so an entry can be written before it is
    // known whether another comes.
    return (first ? QByteArrayLiteral("\n") : QByteArrayLiteral(",\n")) + compactJson(object);
}

QJsonArray wordsJson(const SearchResults& results, qsizetype k, ResultOrder order,
                     const ResultFilter& filter) {
    QJsonArray words;
    for (const qsizetype i : OrderedWords(results, k, order)) {
        const SearchResults::Word word = results.word(i);
        if (!filter.keepsEverything() && !FilterKeeps(filter, word.text))
            continue;
        words.append(QJsonObject{{QStringLiteral("word"), word.text.toString()},
                                 {QStringLiteral("score"), word.score}});
    }
    return words;
}

} // namespace

QByteArray JsonHead(ResultOrder order, const ResultFilter& filter,
                    const QList<RefusedKey>& refused) {
    QJsonArray keys;
    for (const RefusedKey& key : refused)
        keys.append(QJsonObject{{QStringLiteral("key"), key.key},
                                {QStringLiteral("message"), key.message}});
    QJsonObject top{{QStringLiteral("order"), ResultOrderName(order)},
                    {QStringLiteral("refused"), keys}};
    if (!filter.keepsEverything()) {
        QJsonObject given;
        if (!filter.pattern.isEmpty())
            given.insert(QStringLiteral("pattern"), filter.pattern);
        // 0 stands for no bound, so a length given as 0 is not reported.
        if (filter.minLength > 0)
            given.insert(QStringLiteral("minLength"), filter.minLength);
        if (filter.maxLength > 0)
            given.insert(QStringLiteral("maxLength"), filter.maxLength);
        if (!filter.contains.isEmpty())
            given.insert(QStringLiteral("contains"), filter.contains);
        top.insert(QStringLiteral("filter"), given);
    }
    QByteArray head = compactJson(top);
    // Without its brace the object stays open after "refused":[…], and the comma added next is
    // right because order and refused are there even when no key was refused.
    head.chop(1); // the closing brace: the racks follow, written one by one
    return head + ",\"racks\":[";
}

QByteArray JsonRack(const QString& rack, const SearchResults& results, ResultOrder order,
                    const ResultFilter& filter, std::optional<qint64> line, bool first) {
    QJsonArray keys;
    // A key whose words are all filtered out still gets its entry, with an empty list.
    for (qsizetype k = 0; k < results.keyCount(); ++k)
        keys.append(QJsonObject{{QStringLiteral("key"), results.key(k)},
                                {QStringLiteral("words"), wordsJson(results, k, order, filter)}});
    QJsonObject object{{QStringLiteral("rack"), rack}, {QStringLiteral("keys"), keys}};
    if (line)
        object.insert(QStringLiteral("line"), *line);
    return entry(object, first);
}

QByteArray JsonRefusedLine(const QString& message, qint64 line, bool first) {
    return entry({{QStringLiteral("refused"), message}, {QStringLiteral("line"), line}}, first);
}

QByteArray JsonTail() {
    // Where no entry was written, only the line break stands between the brackets, which is still
    // a valid empty list.
    return QByteArrayLiteral("\n]}\n");
}

QByteArray JsonCheckHead() {
    return QByteArrayLiteral("{\"checked\":[");
}

QByteArray JsonChecked(const QString& word, bool listed, bool first) {
    return entry({{QStringLiteral("word"), word}, {QStringLiteral("listed"), listed}}, first);
}

} // namespace lexitile::find
