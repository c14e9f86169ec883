// Fuzzes the search against the plain reference search on fuzzer-built racks, keys and
// small word lists: both must give the same result lines and the same messages.

#include "oracle.h"
#include "search/search_engine.h"
#include "search/word_index.h"

#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Rack and word characters: a few letters in both cases, so that words are found often
// and case folding matters; the blank; the empty slot; letters that fold specially.
const char16_t RackChars[] = u"AECRST AEST.s\u00DF\u0130";
const char16_t WordChars[] = u"AECRSTFZaecrst.\u00DF\u0130\u0131 ";
const char* const KeyShapes[] = {"000", "2F3", "9Z9", "0A0", "1A1", "0T7",  "3S0", " 2C2\t",
                                 "2f3", "",    "00",  "0 0", "A2B", "2F34", "9E9"};
const char KeyChars[] = "0123456789ACEFRSTZaf ";

constexpr int MaxRack = 9;
constexpr int MaxBlanks = 2;
constexpr int MaxKeys = 3;
constexpr int MaxEntries = 30;
constexpr int MaxEntryLength = 10;
// Candidates the reference may look up for one input: keeps each run short.
constexpr double MaxCandidates = 100000;

template <std::size_t N> QChar pick(FuzzedDataProvider& input, const char16_t (&chars)[N]) {
    return QChar(chars[input.ConsumeIntegralInRange<std::size_t>(0, N - 2)]);
}

QString makeRack(FuzzedDataProvider& input) {
    QString rack;
    const int length = input.ConsumeIntegralInRange(0, MaxRack);
    int blanks = 0;
    while (rack.size() < length) {
        QChar c = pick(input, RackChars);
        if (c == u' ' && ++blanks > MaxBlanks)
            c = QChar(u'E');
        rack += c;
    }
    return rack;
}

QString makeKey(FuzzedDataProvider& input) {
    if (input.ConsumeBool())
        return QString::fromLatin1(
            KeyShapes[input.ConsumeIntegralInRange<std::size_t>(0, std::size(KeyShapes) - 1)]);
    QString key;
    const int length = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < length; ++i)
        key += QLatin1Char(
            KeyChars[input.ConsumeIntegralInRange<std::size_t>(0, sizeof KeyChars - 2)]);
    return key;
}

QStringList makeWordList(FuzzedDataProvider& input) {
    QStringList entries;
    const int count = input.ConsumeIntegralInRange(0, MaxEntries);
    for (int i = 0; i < count; ++i) {
        QString entry;
        const int length = input.ConsumeIntegralInRange(0, MaxEntryLength);
        for (int j = 0; j < length; ++j)
            entry += pick(input, WordChars);
        entries.append(entry);
    }
    return entries;
}

// An upper bound on the candidates the reference builds for one key.
double candidateBound(const QString& rack, bool crossing) {
    const int n = static_cast<int>(rack.size());
    const int blanks = std::min<int>(static_cast<int>(rack.count(u' ')), 2);
    const double fills = blanks == 0 ? 1 : blanks == 1 ? 26 : 676;
    double total = 0;
    double arrangements = n; // n!/(n-r)! for r = 1
    for (int r = 2; r <= n; ++r) {
        arrangements *= n - r + 1;
        total += arrangements * (crossing ? r + 1 : 1) * fills;
    }
    return total;
}

void report(const QString& rack, const QStringList& keys, const QStringList& entries,
            const QStringList& engine, const QStringList& reference, const char* what) {
    std::fprintf(stderr, "%s\nrack \"%s\"\nkeys:\n", what, qPrintable(rack));
    for (const QString& key : keys)
        std::fprintf(stderr, "  \"%s\"\n", qPrintable(key));
    std::fprintf(stderr, "word list:\n");
    for (const QString& entry : entries)
        std::fprintf(stderr, "  \"%s\"\n", qPrintable(entry));
    std::fprintf(stderr, "engine:\n");
    for (const QString& line : engine)
        std::fprintf(stderr, "  %s\n", qPrintable(line));
    std::fprintf(stderr, "reference:\n");
    for (const QString& line : reference)
        std::fprintf(stderr, "  %s\n", qPrintable(line));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString rack = makeRack(input);
    QStringList keys;
    const int keyCount = input.ConsumeIntegralInRange(0, MaxKeys);
    double bound = 0;
    for (int i = 0; i < keyCount; ++i) {
        keys.append(makeKey(input));
        bound += candidateBound(rack, true);
    }
    if (bound > MaxCandidates)
        return -1; // too slow for the reference; smaller racks cover the same paths
    const QStringList entries = makeWordList(input);

    QStringList engineMessages;
    QStringList referenceMessages;
    const lexitile::WordIndex index(entries);
    lexitile::FoundWordSet found;
    // A search starts by emptying the found words: leftovers must not leak into it.
    found.insert(QStringLiteral("cat"));
    found.insert(rack);
    const QStringList engine = lexitile::SearchKeys(
        index, found, rack, keys, [&](const QString& m) { engineMessages.append(m); });
    const QStringList reference =
        lexitile::oracle::SearchKeys(lexitile::oracle::SortedWordList(entries), rack, keys,
                                     [&](const QString& m) { referenceMessages.append(m); });

    if (engine != reference)
        report(rack, keys, entries, engine, reference, "the result lines differ");
    if (engineMessages != referenceMessages)
        report(rack, keys, entries, engineMessages, referenceMessages, "the messages differ");
    // Every word listed is remembered as found, and nothing else is.
    qsizetype wordLines = 0;
    for (const QString& line : engine)
        wordLines += line.startsWith(QStringLiteral("== ")) ? 0 : 1;
    if (found.size() != wordLines)
        report(rack, keys, entries, engine, reference, "found words differ from the word lines");
    return 0;
}
