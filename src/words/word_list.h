#pragma once
// Reading the word list file: decoding, splitting into entries, and the file's place.

#include "words/progress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <sys/stat.h>

namespace lexitile {

// The largest word list read. Anything longer is no word list (the default one is under
// 3 MB), and the limit bounds what a load can cost in time and memory.
constexpr qint64 WordListByteLimit = qint64{64} << 20;

// Decodes the file's bytes, up to the first character of code 0. A byte order mark of
// UTF-16, in either byte order, makes the text UTF-16. Otherwise a UTF-8 byte order mark
// is dropped and the rest decodes as UTF-8, whatever the locale; bytes that are not valid
// UTF-8 make the whole rest decode as Latin-1 instead.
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
    if (!text.contains(QChar(u'\r'))) {
        // Most lists end their lines with LF alone: each line end is then found by a
        // search that looks at many units at a time.
        for (qsizetype end; (end = text.indexOf(QChar(u'\n'), lineStart)) >= 0; lineStart = end + 1)
            onLine(text.sliced(lineStart, end - lineStart));
    } else {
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
    }
    if (lineStart < text.size())
        onLine(text.sliced(lineStart));
}

// What tells one version of a list file from another, read off the file's status.
struct ListFileStatus {
    qint64 size = 0;
    std::int64_t modified = 0; // the modification time, in nanoseconds since 1970
    // The status change time (nanoseconds since 1970), inode and device: every write,
    // rename over the file or change of its times moves one of them.
    std::int64_t changed = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
};
ListFileStatus ListFileStatusOf(const struct stat& status);

// The file's bytes as read, and what tells this version of the file from another.
struct WordListBytes : ListFileStatus {
    bool ok = false;
    QByteArray bytes;  // empty when !ok
    QString fullPath;  // the absolute path read
    QString errorText; // names the full path and the system's reason when !ok
};

// Reads the file at path as it was when opened: at most the size it had then, however it
// grows while it is read (a download still running), and what is there when it shrinks;
// a file that tells a size of 0 but has content (those of /proc) is read to its end.
// A missing, unreadable or non-regular file (a folder, a pipe, a device), one over
// WordListByteLimit and one there is no memory for all fail with errorText set, naming
// the full path; nothing ever blocks or crashes. progress hears of the bytes read.
WordListBytes ReadWordListFile(const QString& path, const ProgressStretch& progress = {});

// The error text of a load of the file at fullPath that failed for reason.
QString WordListErrorText(const QString& fullPath, const QString& reason);
// The reason given when the memory for a load of a file of size bytes runs out.
QString OutOfMemoryReason(qint64 size);

// Where a player's own list is looked for first: "lexitile/Allwords.txt" in the user's
// data folder ($XDG_DATA_HOME, ~/.local/share when unset), which no install or upgrade of
// the program touches.
QString UserWordListPath();
// The list both programs read when none is named: the player's own when there is one
// (see UserWordListPath), else "Allwords.txt" in the folder of the running executable
// (links resolved).
QString DefaultWordListPath();
// The same for a program in programFolder: for use before the application object exists,
// which knows the running executable's folder.
QString DefaultWordListPathBeside(const QString& programFolder);

} // namespace lexitile
