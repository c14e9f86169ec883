/*
 * Builds the bytes printed for a rack and appends them to the caller's string, leaving the actual
 * writing to the caller. JudgeKeys comes first, and its usable keys then serve the search of every
 * RackReport. With JSON, head, entries and tail form one document only when written in that order;
 * as text, head and tail are empty.
 */
#include "cli/rack_report.h"

#include "cli/result_text.h"
#include "cli/standard_streams.h"

#include <optional>

namespace lexitile::find {

namespace {

void append(std::string& out, const QByteArray& bytes) {
    out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A batch's entries are numbered from line 1 on; a single rack is the only one.
bool firstEntry(qint64 lineNumber) {
    return lineNumber <= 1;
}

} // namespace

JudgedKeys JudgeKeys(const QStringList& keys) {
    JudgedKeys judged;
    for (const QString& key : keys) {
        KeyLine parsed;
        // The callback prints each complaint and records it beside its key for the JSON head; a
        // key for which ParseKeyLine returns false is not added to usable.
        if (ParseKeyLine(key, parsed, [&](const QString& text) {
                PrintError(text);
                judged.refused.append({key, text});
            }))
            judged.usable.append(parsed);
    }
    return judged;
}

QString RackFromArgument(const QString& written) {
    QString rack = written;
    // Works on a copy, one character for one, so the length stays the same: "cAt?" becomes "CAT ".
    for (QChar& c : rack) {
        if (c == u'?')
            c = QChar(u' ');
        else if (c.isLower())
            c = c.toUpper();
    }
    return rack;
}

QByteArray ReportHead(const ReportForm& form, const QList<RefusedKey>& refused) {
    return form.json ? JsonHead(form.order, form.filter, refused) : QByteArray();
}

QByteArray ReportTail(const ReportForm& form) {
    return form.json ? JsonTail() : QByteArray();
}

// Keeps a reference to keys, so that list must outlive the report.
RackReport::RackReport(const WordIndex& words, const QList<KeyLine>& keys, const ReportForm& form)
    : m_search(words), m_keys(keys), m_form(form) {}

void RackReport::rack(const QString& written, qint64 lineNumber, std::string& out) {
    const QString rack = RackFromArgument(written);
    const SearchResults& results = m_search.search(rack, m_keys);
    if (m_form.json) {
        append(out, JsonRack(rack, results, m_form.order, m_form.filter,
                             m_form.batch ? std::optional<qint64>(lineNumber) : std::nullopt,
                             firstEntry(lineNumber)));
        return;
    }
    AppendResultText(out, results, m_form.order, m_form.filter);
    if (m_form.batch)
        out.push_back('\n'); // the empty line after each rack's list
}

// As text, a refused line still gets its empty line, so it keeps its place among the racks' lists.
void RackReport::refusedLine(qint64 lineNumber, std::string& out) const {
    if (m_form.json)
        append(out,
               JsonRefusedLine(TooLongLineMessage(lineNumber), lineNumber, firstEntry(lineNumber)));
    else
        out.push_back('\n');
}

} // namespace lexitile::find
