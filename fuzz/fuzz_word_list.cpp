// Fuzzes the word list loader from raw file bytes: decoding, splitting into entries and
// the index built over them, against a split written the plain way and a set of folded
// entries.

#include "search/word_index.h"
#include "search/word_list.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The lines as the loader must see them: the text up to its first NUL, CR LF taken as
// one line end, then CR and LF alike.
QStringList plainSplit(QString text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // a line end at the very end adds no entry
    return lines;
}

// Qt reads the system's encoding as UTF-8 on Linux: bytes that are valid UTF-8 (they
// survive a round trip, apart from a byte order mark that decoding drops) decode as
// such, and all other bytes as Latin-1.
void checkDecode(const QByteArray& bytes, const QString& text) {
    const QString asUtf8 = QString::fromUtf8(bytes);
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray again = asUtf8.toUtf8();
    const bool validUtf8 = again == bytes || (bytes.startsWith(bom) && bom + again == bytes);
    if (validUtf8 && text != asUtf8)
        fail("valid UTF-8 not decoded as UTF-8");
    if (!validUtf8 && text != QString::fromLatin1(bytes))
        fail("invalid UTF-8 not decoded as Latin-1");
}

void checkIndex(const lexitile::WordIndex& index, const QStringList& entries,
                const QSet<QString>& folded, const char* which) {
    if (index.entryCount() != entries.size()) {
        std::fprintf(stderr, "%s: ", which);
        fail("entry count differs from the number of lines");
    }
    QStringList probes;
    for (const QString& entry : entries) {
        probes << entry << entry + u'e' << entry.chopped(entry.isEmpty() ? 0 : 1) << entry.toUpper()
               << entry.toLower();
    }
    probes << QString() << QStringLiteral("e") << QStringLiteral("zz");
    for (const QString& probe : probes) {
        if (index.contains(probe) != folded.contains(lexitile::FoldForLookup(probe))) {
            std::fprintf(stderr, "%s: probe \"%s\": ", which, qPrintable(probe));
            fail("lookup disagrees with the folded entries");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384)
        return -1;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = lexitile::DecodeWordListBytes(bytes);
    checkDecode(bytes, text);

    const QStringList entries = lexitile::SplitWordListText(text);
    if (entries != plainSplit(text))
        fail("split differs from the plain split");

    QSet<QString> folded;
    int longest = 0;
    for (const QString& entry : entries) {
        folded.insert(lexitile::FoldForLookup(entry));
        longest = std::max(longest, static_cast<int>(lexitile::FoldForLookup(entry).size()));
    }
    const lexitile::WordIndex fromEntries(entries);
    const lexitile::WordIndex fromText = lexitile::WordIndex::fromWordListText(text);
    checkIndex(fromEntries, entries, folded, "index of the entries");
    checkIndex(fromText, entries, folded, "index of the text");
    if (fromEntries.nodeCount() != fromText.nodeCount() ||
        fromEntries.longestEntry() != fromText.longestEntry())
        fail("the two ways of building the index disagree");
    if (fromEntries.longestEntry() != longest)
        fail("longest entry is wrong");
    return 0;
}
