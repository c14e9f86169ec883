// The word search on the default list: the engine's time per search press, the plain
// step-by-step search's time on the same press (run once, its lines checked against the
// engine's), their ratio, long and pasted racks, and loading and indexing the list.

#include "oracle.h"

#include "search/result_order.h"
#include "search/search_engine.h"
#include "words/word_index.h"
#include "words/word_list.h"
#include "words/word_list_loader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

using namespace lexitile;

namespace {

struct Lists {
    QStringList entries;
    WordIndex index;
    oracle::SortedWordList sorted;
};

const Lists& defaultLists() {
    static const Lists lists = [] {
        WordListBytes read = ReadWordListFile(QStringLiteral(LEXITILE_DEFAULT_WORDS));
        if (!read.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(read.errorText));
            std::exit(1);
        }
        QStringList entries = SplitWordListText(DecodeWordListBytes(read.bytes));
        WordIndex index(entries);
        oracle::SortedWordList sorted(entries);
        return Lists{std::move(entries), std::move(index), std::move(sorted)};
    }();
    return lists;
}

const QStringList& keySet(int which) {
    static const QStringList sets[] = {{"000"}, {"2F3"}, {"9Z9"}, {"2F3", "0T7", "000"},
                                       {"9E9"}, {"9S9"}};
    return sets[which];
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// One search press on a search object kept from press to press, as both programs keep one.
QStringList engineSearch(const QString& rack, const QStringList& keys,
                         SelectionWalk walk = SelectionWalk::Automatic) {
    static WordSearch searches[] = {WordSearch(defaultLists().index, SelectionWalk::Automatic),
                                    WordSearch(defaultLists().index, SelectionWalk::Generator),
                                    WordSearch(defaultLists().index, SelectionWalk::Direct)};
    return OrderedResultLines(searches[static_cast<int>(walk)].search(rack, keys, {}),
                              ResultOrder::Found);
}

struct PlainRun {
    double milliseconds = 0;
    std::int64_t candidates = 0;
    bool sameLines = false;
};

// The plain search is slow; each press is run once per program run.
const PlainRun& plainRun(const QString& rack, int keys) {
    static std::map<std::pair<QString, int>, PlainRun> runs;
    const auto found = runs.find({rack, keys});
    if (found != runs.end())
        return found->second;
    PlainRun run;
    oracle::Counters counters;
    const auto start = std::chrono::steady_clock::now();
    const QStringList lines =
        oracle::SearchKeys(defaultLists().sorted, rack, keySet(keys), {}, &counters);
    run.milliseconds = millisecondsSince(start);
    run.candidates = counters.candidates;
    run.sameLines = lines == engineSearch(rack, keySet(keys));
    return runs.emplace(std::make_pair(rack, keys), run).first->second;
}

void BM_Search(benchmark::State& state, const char* rack, int keys) {
    const QString rackText = QString::fromLatin1(rack);
    defaultLists();
    qsizetype lines = 0;
    double total = 0;
    std::int64_t searches = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QStringList out = engineSearch(rackText, keySet(keys));
        total += millisecondsSince(start);
        ++searches;
        lines = out.size();
        benchmark::DoNotOptimize(out);
    }
    const double engine = total / static_cast<double>(searches);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["engine_ms"] = engine;
    if (state.range(0) != 0) {
        const PlainRun& plain = plainRun(rackText, keys);
        state.counters["plain_ms"] = plain.milliseconds;
        state.counters["plain_lookups"] = static_cast<double>(plain.candidates);
        state.counters["ratio"] = plain.milliseconds / engine;
        state.counters["same_lines"] = plain.sameLines ? 1 : 0;
    }
}

void BM_EngineOnly(benchmark::State& state, const char* rack, int keys) {
    const QString rackText = QString::fromUtf8(rack);
    defaultLists();
    qsizetype lines = 0;
    for (auto _ : state) {
        const QStringList out = engineSearch(rackText, keySet(keys));
        lines = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["rack_length"] = static_cast<double>(rackText.size());
    state.counters["lines"] = static_cast<double>(lines);
}

// One key's search through the walk chosen, so that the two walks are timed on the same
// racks and the switch-over between them can be read off.
void BM_Walk(benchmark::State& state, const char* rack, const char* key, SelectionWalk walk) {
    const QString rackText = QString::fromLatin1(rack);
    const QStringList keys{QString::fromLatin1(key)};
    defaultLists();
    qsizetype lines = 0;
    for (auto _ : state) {
        const QStringList out = engineSearch(rackText, keys, walk);
        lines = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["rack_length"] = static_cast<double>(rackText.size());
    state.counters["lines"] = static_cast<double>(lines);
}

// Both programs' way when no index is kept: the file read, decoded and indexed straight
// away; and the index's size, in memory and stored, in bytes a word.
void BM_LoadAndIndexText(benchmark::State& state) {
    WordIndexOptions options;
    options.cacheFolder.clear();
    WordIndex index;
    for (auto _ : state) {
        WordIndexLoad load = LoadWordIndex(QStringLiteral(LEXITILE_DEFAULT_WORDS), options);
        benchmark::DoNotOptimize(load);
        index = std::move(load.index);
    }
    const auto perWord = [&index](std::size_t bytes) {
        return static_cast<double>(bytes) / static_cast<double>(index.wordCount());
    };
    state.counters["words"] = static_cast<double>(index.wordCount());
    state.counters["states"] = static_cast<double>(index.stateCount());
    state.counters["edges"] = static_cast<double>(index.edgeCount());
    state.counters["memory_bytes_a_word"] = perWord(index.memoryBytes());
    state.counters["stored_bytes_a_word"] = perWord(index.storedBytes().size());
}

// Reading the default list's index back from its stored form, as a start with a kept
// index does once the file is read and hashed (here with a copy into memory of its own,
// which the start reads the file into): every record and edge checked where it lies.
void BM_ReadStoredIndex(benchmark::State& state) {
    const std::span<const std::byte> stored = defaultLists().index.storedBytes();
    const WordIndex::Summary summary = defaultLists().index.summary();
    for (auto _ : state) {
        std::optional<WordIndex> read = WordIndex::fromStoredBytes(stored, summary);
        benchmark::DoNotOptimize(read);
    }
    state.counters["stored_bytes"] = static_cast<double>(stored.size());
}

void BM_PlainListSort(benchmark::State& state) {
    const QStringList& entries = defaultLists().entries;
    for (auto _ : state) {
        const oracle::SortedWordList sorted(entries);
        benchmark::DoNotOptimize(sorted);
    }
}

constexpr int kOpening = 0;
constexpr int kTwoF3 = 1;
constexpr int kNineZ9 = 2;
constexpr int kStartUp = 3;
constexpr int kNineE9 = 4;
constexpr int kNineS9 = 5;

void registerAll() {
    const char* racks[] = {"RETAINS", "RETAIN ", "RETAI  ", "QZXJKVW"};
    const char* keyNames[] = {"000", "2F3", "9Z9", "start-up"};
    for (const char* rack : racks) {
        for (int keys : {kOpening, kTwoF3, kNineZ9, kStartUp}) {
            const std::string name = std::string("Search/\"") + rack + "\"/" + keyNames[keys];
            benchmark::RegisterBenchmark(name.c_str(), BM_Search, rack, keys)
                ->Arg(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    const char* longRacks[] = {
        "RETAINSLOD  ",    // 12 characters, two blanks
        "RETAINSLODEUM  ", // 15 characters, two blanks
        // 60 pasted characters: blanks, dots and repeated letters
        "RETAINS  ...QZXJKVWRETAINS .LOPEDUMBRA  CKS...ETAOINSHRDLU",
    };
    for (const char* rack : longRacks) {
        const std::string name = std::string("LongRack/\"") + rack + "\"/9Z9";
        benchmark::RegisterBenchmark(name.c_str(), BM_EngineOnly, rack, kNineZ9)
            ->Unit(benchmark::kMillisecond);
    }
    // Seven tiles with two blanks and common letters, under keys whose board letter is
    // common too: among the heaviest searches a seven-tile rack can ask for.
    const char* heavyRacks[] = {"ESTR  A", "EAIOT  ", "AEINS  "};
    const std::pair<int, const char*> heavyKeys[] = {
        {kOpening, "000"}, {kNineE9, "9E9"}, {kNineS9, "9S9"}, {kStartUp, "start-up"}};
    for (const char* rack : heavyRacks) {
        for (const auto& [keys, keyName] : heavyKeys) {
            const std::string name = std::string("HeavyRack/\"") + rack + "\"/" + keyName;
            benchmark::RegisterBenchmark(name.c_str(), BM_EngineOnly, rack, keys)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Pasted racks of 10 to 15 characters through each walk, under the keys whose
    // switch-over differs most: the opening (rack tiles alone) and a board letter.
    const char* pastedRacks[] = {
        "RETAINSL  ",      "RETAINSLO  ",    "RETAINSLOD  ",  "RETAINSLODE  ", "RETAINSLODEU  ",
        "RETAINSLODEUM  ", "RETAINSLODEUMC", "RETAINSLODEU ", "RETAINSLOD ",   "QZXJKVWRETAIN",
        "QZXJKVWRETAI ",   "QZXJKVWRETA  ",  "QZXJKVWXYRET  "};
    const std::pair<SelectionWalk, const char*> walks[] = {{SelectionWalk::Generator, "generator"},
                                                           {SelectionWalk::Direct, "direct"},
                                                           {SelectionWalk::Automatic, "automatic"}};
    for (const char* rack : pastedRacks) {
        for (const char* key : {"000", "2F3"}) {
            for (const auto& [walk, walkName] : walks) {
                const std::string name =
                    std::string("Walk/\"") + rack + "\"/" + key + "/" + walkName;
                benchmark::RegisterBenchmark(name.c_str(), BM_Walk, rack, key, walk)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RegisterBenchmark("LoadAndIndex/stored", BM_ReadStoredIndex)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadAndIndex/text", BM_LoadAndIndexText)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainSearch/sort list", BM_PlainListSort)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
