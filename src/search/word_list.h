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

struct WordListLoad {
    bool ok = false;
    QStringList entries;  // empty when !ok
    QString errorText;    // names the full path and the system's reason when !ok
};

// Reads the whole file at path. A missing, unreadable or non-regular file (a folder, a
// pipe, a device) fails with errorText set; nothing ever blocks or crashes.
WordListLoad LoadWordListFile(const QString& path);

// "Allwords.txt" in the folder of the running executable (links resolved).
QString DefaultWordListPath();

} // namespace lexitile
