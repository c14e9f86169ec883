// Fuzzes the search against the plain reference search on fuzzer-built racks, keys and
// small word lists: both must give the same result lines and the same messages.

#include "oracle.h"
#include "search/result_order.h"
#include "search/search_engine.h"
#include "search/search_key.h"
#include "search/word_lines.h"
#include "words/word_index.h"

#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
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
constexpr int MaxBlanks = 4; // a third and fourth blank stay spaces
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
    // Often a letter tile or two with three or four blanks after the first: with a blank
    // left a space, the blanks before it may not be traded for the tiles.
    if (!rack.isEmpty() && input.ConsumeBool()) {
        rack = rack.left(input.ConsumeIntegralInRange(1, 2)).replace(u' ', u'A');
        const int spaced = input.ConsumeIntegralInRange(3, MaxBlanks);
        for (int b = 0; b < spaced; ++b)
            rack.insert(input.ConsumeIntegralInRange<qsizetype>(1, rack.size()), QChar(u' '));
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

QString makeEntry(FuzzedDataProvider& input) {
    QString entry;
    const int length = input.ConsumeIntegralInRange(0, MaxEntryLength);
    for (int j = 0; j < length; ++j)
        entry += pick(input, WordChars);
    return entry;
}

// An entry the rack can spell: some of its characters in an order the input picks, maybe
// a board letter, the first two blanks standing for letters (often the rack's own) and
// any further blank left a space, as the search leaves it.
QString makeSpeltEntry(FuzzedDataProvider& input, const QString& rack) {
    QString chars = rack;
    QString entry;
    const int length = input.ConsumeIntegralInRange<int>(1, static_cast<int>(chars.size()));
    for (int i = 0; i < length; ++i) {
        const auto at = input.ConsumeIntegralInRange<qsizetype>(0, chars.size() - 1);
        entry += chars.at(at);
        chars.remove(at, 1);
    }
    if (input.ConsumeBool())
        entry.insert(input.ConsumeIntegralInRange<qsizetype>(0, entry.size()),
                     pick(input, RackChars));
    const QString tiles = QString(rack).remove(u' ');
    int blanks = 0;
    for (QChar& c : entry) {
        if (c != u' ' || blanks++ >= 2)
            continue;
        c = !tiles.isEmpty() && input.ConsumeBool()
                ? tiles.at(input.ConsumeIntegralInRange<qsizetype>(0, tiles.size() - 1))
                : QChar(u'A' + input.ConsumeIntegralInRange(0, 25));
    }
    return entry;
}

QStringList makeWordList(FuzzedDataProvider& input, const QString& rack) {
    QStringList entries;
    const int count = input.ConsumeIntegralInRange(0, MaxEntries);
    for (int i = 0; i < count; ++i)
        entries.append(!rack.isEmpty() && input.ConsumeBool() ? makeSpeltEntry(input, rack)
                                                              : makeEntry(input));
    return entries;
}

// An upper bound on the candidates the reference builds for one key line: the selections
// of each size times the board letter's places that the key's limits allow, times the
// letters of the first two blanks.
double candidateBound(const QString& rack, const QString& keyLine) {
    lexitile::KeyLine key;
    if (!lexitile::ParseKeyLine(keyLine, key, {}))
        return 0;
    const bool opening = key.key == QLatin1String("000");
    const int n = static_cast<int>(rack.size());
    const int blanks = std::min<int>(static_cast<int>(rack.count(u' ')), 2);
    const double fills = blanks == 0 ? 1 : blanks == 1 ? 26 : 676;
    double total = 0;
    double arrangements = n; // n!/(n-r)! for r = 1
    for (int r = 2; r <= n; ++r) {
        arrangements *= n - r + 1;
        int places = 1;
        if (!opening) {
            places = 0;
            for (int i = 1; i <= r + 1; ++i)
                places += i - 1 <= key.leftLimit && r + 1 - i <= key.rightLimit ? 1 : 0;
        }
        total += arrangements * places * fills;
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
        bound += candidateBound(rack, keys.back());
    }
    if (bound > MaxCandidates)
        return -1; // too slow for the reference; smaller racks cover the same paths
    const QStringList entries = makeWordList(input, rack);

    QStringList engineMessages;
    QStringList referenceMessages;
    const lexitile::WordIndex index(entries);
    lexitile::WordSearch search(index);
    // Each search starts afresh: what an earlier one found must not leak into the next.
    search.search(rack + QStringLiteral("CAT"), {QStringLiteral("000"), QStringLiteral("1A1")}, {});
    const lexitile::SearchResults& results =
        search.search(rack, keys, [&](const QString& m) { engineMessages.append(m); });
    const QStringList engine = lexitile::OrderedResultLines(results, lexitile::ResultOrder::Found);
    const QStringList reference =
        lexitile::oracle::SearchKeys(lexitile::oracle::SortedWordList(entries), rack, keys,
                                     [&](const QString& m) { referenceMessages.append(m); });

    if (engine != reference)
        report(rack, keys, entries, engine, reference, "the result lines differ");
    if (engineMessages != referenceMessages)
        report(rack, keys, entries, engineMessages, referenceMessages, "the messages differ");
    // Each word takes from the rack only tiles it holds, a blank for each letter standing
    // for one, and its board letter is its key's.
    for (qsizetype k = 0; k < results.keyCount(); ++k) {
        const QString& key = results.key(k);
        for (qsizetype i = results.firstWord(k); i < results.endWord(k); ++i) {
            const lexitile::SearchResults::Word word = results.word(i);
            QString left = rack;
            bool fits = word.score == lexitile::WordScore(word.text);
            for (const QChar tile : word.tiles()) {
                const qsizetype at = left.indexOf(tile);
                fits = fits && at >= 0;
                if (at >= 0)
                    left.remove(at, 1);
            }
            if (key == QLatin1String("000"))
                fits = fits && word.boardLetterAt < 0;
            else
                fits = fits && word.boardLetterAt >= 0 && word.text[word.boardLetterAt] == key[1];
            if (!fits)
                report(rack, keys, entries, {word.text.toString(), word.tiles()}, {key},
                       "a word takes what the rack does not hold");
        }
    }
    return 0;
}
