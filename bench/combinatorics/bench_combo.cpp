// Selections per second of the generator for the ordered selections the word search asks
// for, and the same enumeration run with the plain and the unrolled free-value scan.

#include "combinatorics/combo_set.h"
#include "combinatorics/perm_steps.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

using lexitile::combo_detail::FreeValueAtOrAbovePlain;
using lexitile::combo_detail::FreeValueAtOrAboveUnrolled;
using lexitile::combo_detail::FreeValueScan;
using lexitile::combo_detail::PermLexStep;
using lexitile::combo_detail::PermLexStepFromMask;

// Whole enumerations of gtPermLex R of N (the benchmark's two arguments), each selection
// made by step(set) until it returns false, and their rate.
template <typename Step> void enumerate(benchmark::State& state, Step step) {
    const auto r = static_cast<std::uint16_t>(state.range(0));
    const auto n = static_cast<std::uint16_t>(state.range(1));
    auto set = std::make_unique<TComboSet>();
    std::int64_t selections = 0;
    for (auto _ : state) {
        set->Prepare(r, n, gtPermLex);
        while (step(*set))
            ++selections;
        benchmark::DoNotOptimize(set->Chosen[1]);
    }
    state.counters["selections/s"] =
        benchmark::Counter(static_cast<double>(selections), benchmark::Counter::kIsRate);
}

// Whole enumerations through the public interface.
void BM_PermLexNextSelection(benchmark::State& state) {
    enumerate(state, [](TComboSet& set) { return set.NextSelection(); });
}
BENCHMARK(BM_PermLexNextSelection)
    ->Args({7, 7})
    ->Args({10, 10})
    ->Args({5, 7})
    ->Unit(benchmark::kMillisecond);

// The same enumerations with the successor step called directly, once per scan.
template <FreeValueScan Scan> void BM_PermLexStep(benchmark::State& state) {
    enumerate(state, [](TComboSet& set) { return PermLexStep<Scan>(set); });
}
BENCHMARK(BM_PermLexStep<FreeValueAtOrAbovePlain>)
    ->Name("BM_PermLexStep/plain")
    ->Args({7, 7})
    ->Args({10, 10})
    ->Args({5, 7})
    ->Args({3, 60})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PermLexStep<FreeValueAtOrAboveUnrolled>)
    ->Name("BM_PermLexStep/unrolled")
    ->Args({7, 7})
    ->Args({10, 10})
    ->Args({5, 7})
    ->Args({3, 60})
    ->Unit(benchmark::kMillisecond);

// The same with the values in use taken as the bits of a mask, as the generator steps for
// the N of a rack.
void BM_PermLexStepMask(benchmark::State& state) {
    enumerate(state, [](TComboSet& set) { return PermLexStepFromMask(set, set.R) != 0; });
}
BENCHMARK(BM_PermLexStepMask)
    ->Name("BM_PermLexStep/mask")
    ->Args({7, 7})
    ->Args({10, 10})
    ->Args({5, 7})
    ->Args({3, 60})
    ->Unit(benchmark::kMillisecond);

// The word search's pattern: skip the rest of every prefix of two tiles.
void BM_PermLexSkipPrefix(benchmark::State& state) {
    auto set = std::make_unique<TComboSet>();
    std::int64_t selections = 0;
    for (auto _ : state) {
        set->Prepare(7, 7, gtPermLex);
        while (set->NextSelection()) {
            ++selections;
            set->SkipPrefix(2);
        }
        benchmark::DoNotOptimize(set->Chosen[1]);
    }
    state.counters["selections/s"] =
        benchmark::Counter(static_cast<double>(selections), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PermLexSkipPrefix);

} // namespace

BENCHMARK_MAIN();
