/*
 * Rewrites text one code point at a time, so that a character beyond 16 bits is judged whole and
 * not as two surrogate halves.
 */
#include "cli/terminal_text.h"

#include <QList>

namespace lexitile {
namespace {

void appendShown(QString& shown, char32_t c) {
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Control && c <= 0xFF) {
        shown += QStringLiteral("\\x%1").arg(
            QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(2, u'0'));
    } else if (category == QChar::Other_Control || category == QChar::Other_Format ||
               category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
        shown += QStringLiteral("\\u{%1}").arg(QString::number(static_cast<uint>(c), 16).toUpper());
    } else {
        shown += QString::fromUcs4(&c, 1);
    }
}

} // namespace

QString ShownOnTerminal(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        appendShown(shown, c);
    return shown;
}

} // namespace lexitile
