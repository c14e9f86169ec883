#pragma once
// Reading the word list file: decoding, splitting into entries, and the file's place.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lexitile {

// Decodes the file's bytes with the system locale's encoding; bytes that are not valid in
// it make the whole text decode as Latin-1 instead.
QString DecodeWordListBytes(const QByteArray& bytes);

// Splits a word list into entries: CR, LF and CRLF each end a line; a NUL ends the text;
// text after the last line end is a last entry when not empty; every other line, empty
// or repeated, is an entry as it stands.
QStringList SplitWordListText(QStringView text);

// Calls onLine(QStringView) for each entry of text, split as SplitWordListText splits.
template <typename OnLine> void ForEachWordListLine(QStringView text, OnLine&& onLine) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text = text.first(nul);
    qsizetype lineStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        onLine(text.sliced(lineStart, i - lineStart));
        ++i;
        if (c == u'\r' && i < text.size() && text[i] == u'\n')
            ++i; // CR LF is one line end
        lineStart = i;
    }
    if (lineStart < text.size())
        onLine(text.sliced(lineStart));
}

struct WordListLoad {
    bool ok = false;
    QStringList entries; // empty when !ok
    QString errorText;   // names the full path and the system's reason when !ok
};

struct WordListText {
    bool ok = false;
    QString text;      // the decoded file, cut at its first NUL; empty when !ok
    QString errorText; // as for WordListLoad
};

// Reads and decodes the whole file at path, without splitting it (see LoadWordListFile).
WordListText LoadWordListText(const QString& path);

// Reads the whole file at path. A missing, unreadable or non-regular file (a folder, a
// pipe, a device) fails with errorText set; nothing ever blocks or crashes.
WordListLoad LoadWordListFile(const QString& path);

// "Allwords.txt" in the folder of the running executable (links resolved).
QString DefaultWordListPath();

} // namespace lexitile
