// Fuzzes the word list loader from raw file bytes: decoding, splitting into entries and
// the index built over them (from the entries, the text and the bytes themselves), against a
// split written the plain way and a set of folded entries.

#include "words/word_index.h"
#include "words/word_list.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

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

QString upToNul(QString text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

// What the bytes must decode to, worked out unit by unit: after a UTF-16 byte order mark,
// byte pairs in its order (a last odd byte may add one replacement character); else,
// past a UTF-8 mark and up to the first NUL, bytes that are valid UTF-8 (they survive a
// round trip; Qt reads the system's encoding as UTF-8 on Linux) as such, all others as
// Latin-1. The text ends at its first NUL.
void checkDecode(const QByteArray& bytes, const QString& text) {
    const bool little = bytes.startsWith("\xFF\xFE");
    if (little || bytes.startsWith("\xFE\xFF")) {
        QString units;
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            units += QChar(little ? char16_t(a | b << 8) : char16_t(a << 8 | b));
        }
        const QString expected = upToNul(units);
        const bool oddEnd = bytes.size() % 2 == 1 && expected.size() == units.size();
        // Qt may mend a lone surrogate into a replacement character: compare the rest.
        if (text.size() != expected.size() + (oddEnd && text.size() > expected.size() ? 1 : 0))
            fail("UTF-16 text of the wrong length");
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (text[i] != expected[i] &&
                !(expected[i].isSurrogate() && text[i] == QChar::ReplacementCharacter))
                fail("UTF-16 not decoded unit by unit");
        }
        return;
    }
    QByteArray rest = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    const qsizetype nul = rest.indexOf('\0');
    if (nul >= 0)
        rest.truncate(nul);
    // After the first mark, every further one is text: a decoder told to keep them all,
    // and valid UTF-8 is what comes back byte for byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString asUtf8 = utf8.decode(rest);
    const bool validUtf8 = asUtf8.toUtf8() == rest;
    if (validUtf8 && text != asUtf8)
        fail("valid UTF-8 not decoded as UTF-8");
    if (!validUtf8 && text != QString::fromLatin1(rest))
        fail("invalid UTF-8 not decoded as Latin-1");
}

// The index must survive being stored and read back: the same states, edges and words,
// each word with the same number, and a new identity.
void checkStored(const lexitile::WordIndex& index, const QStringList& entries) {
    const std::optional<lexitile::WordIndex> stored =
        lexitile::WordIndex::fromStoredBytes(index.storedBytes(), index.summary());
    if (!stored)
        fail("the stored form of a built index was turned away");
    if (stored->identity() == index.identity() || stored->stateCount() != index.stateCount() ||
        stored->edgeCount() != index.edgeCount() || stored->wordCount() != index.wordCount() ||
        stored->longestEntry() != index.longestEntry() ||
        stored->holdsSpace() != index.holdsSpace())
        fail("the stored index differs from the built one");
    for (const QString& entry : entries) {
        if (stored->numberOf(entry) != index.numberOf(entry))
            fail("a word has another number once stored");
    }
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
    // The loader's way: the file's bytes, folded in place where they are ASCII.
    const lexitile::WordIndex fromBytes = lexitile::WordIndex::fromWordListBytes(bytes);
    checkIndex(fromEntries, entries, folded, "index of the entries");
    checkIndex(fromText, entries, folded, "index of the text");
    checkIndex(fromBytes, entries, folded, "index of the bytes");
    if (fromEntries.stateCount() != fromText.stateCount() ||
        fromBytes.stateCount() != fromText.stateCount() ||
        !std::ranges::equal(fromBytes.storedBytes(), fromText.storedBytes()) ||
        fromEntries.wordCount() != static_cast<std::uint32_t>(folded.size()) ||
        fromEntries.longestEntry() != fromText.longestEntry())
        fail("the two ways of building the index disagree");
    if (fromEntries.longestEntry() != longest)
        fail("longest entry is wrong");
    checkStored(fromText, entries);
    return 0;
}
