#include "combinatorics/combo_set.h"

#include "combinatorics/perm_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

using lexitile::combo_detail::FreeValueAtOrAbovePlain;
using lexitile::combo_detail::PermLexDownStep;
using lexitile::combo_detail::PermLexDownStepFrom;
using lexitile::combo_detail::PermLexStepFrom;
using lexitile::combo_detail::PermLexStepFromMask;

constexpr const char* ErrorMessage = "Values for N, R, and selected type exceed max values";

constinit TComboErrorReporter errorReporter = nullptr;

// 0! to 20!, the factorials that fit a signed 64-bit integer.
constexpr std::array<std::uint64_t, 21> Factorials = [] {
    std::array<std::uint64_t, 21> table{};
    table[0] = 1;
    for (std::size_t i = 1; i < table.size(); ++i)
        table[i] = table[i - 1] * i;
    return table;
}();

// Beyond this exponent the power count is taken as 1 instead of being converted.
constexpr long double PowerExponentLimit = 62.999999999L;

// 2^63: the first value a signed 64-bit integer cannot hold.
constexpr long double Int64Limit = 0x1p63L;

bool KeepsLargeN(TGenerationType type) {
    return type == gtCombLex || type == gtCombLexDown || type == gtCombColex ||
           type == gtCombColexDown;
}

bool KeepsLargeR(TGenerationType type) {
    return type >= gtTupleLex && type <= gtMultisetLexDown;
}

bool MarksValues(TGenerationType type) {
    return type == gtPermLex || type == gtPermLexDown;
}

// The successors of the types that do not mark values. Each works on Chosen[0..R + 1]
// only; the comments say where a scan is bound to stop.

bool CombLexStep(TComboSet& set) {
    auto& c = set.Chosen;
    const std::int64_t n = set.N;
    const std::int64_t r = set.R;
    if (c[r] < n) {
        ++c[r];
        return true;
    }
    if (c[1] > n - r)
        return false;
    // A run of consecutive values reaching position 1 would put N - R + 1 there, which the
    // test above has caught, so the scan stops at i >= 2.
    std::int64_t i = r;
    while (c[i] - c[i - 1] == 1)
        --i;
    ++c[i - 1];
    for (std::int64_t p = i; p <= r; ++p)
        c[p] = c[p - 1] + 1;
    return true;
}

bool CombLexDownStep(TComboSet& set) {
    auto& c = set.Chosen;
    const std::int64_t n = set.N;
    const std::int64_t r = set.R;
    std::int64_t i = r;
    while (i >= 1 && c[i] - c[i - 1] == 1)
        --i;
    if (i == 0)
        return false;
    --c[i];
    for (std::int64_t p = i + 1; p <= r; ++p)
        c[p] = n - r + p;
    return true;
}

bool CombColexStep(TComboSet& set) {
    auto& c = set.Chosen;
    const std::int64_t n = set.N;
    const std::int64_t r = set.R;
    if (c[1] > n - r)
        return false;
    // Chosen[R + 1] is never written, so the run ends at position R at the latest.
    std::int64_t i = 1;
    while (c[i + 1] - c[i] == 1) {
        c[i] = i;
        ++i;
    }
    ++c[i];
    return true;
}

bool CombColexDownStep(TComboSet& set) {
    auto& c = set.Chosen;
    const std::int64_t r = set.R;
    if (c[r] <= r)
        return false;
    std::int64_t i = 1;
    while (c[i] == i) // stops at R at the latest, where Chosen[R] > R
        ++i;
    --c[i];
    for (std::int64_t p = i - 1; p >= 1; --p)
        c[p] = c[p + 1] - 1;
    return true;
}

// For the tuple and multiset types Chosen[1] is at least 1 whenever a scan of equal
// neighbours runs, so the comparison with Chosen[0] = 0 ends it at position 1.

bool TupleLexStep(TComboSet& set) {
    auto& c = set.Chosen;
    const std::int64_t n = set.N;
    const std::int64_t r = set.R;
    if (c[r] < n) {
        ++c[r];
        return true;
    }
    std::int64_t i = r;
    while (c[i] == c[i - 1])
        --i;
    if (i == 1)
        return false;
    ++c[i - 1];
    for (std::int64_t p = i; p <= r; ++p)
        c[p] = 1;
    return true;
}

bool TupleLexDownStep(TComboSet& set) {
    auto& c = set.Chosen;
    const std::int64_t n = set.N;
    const std::int64_t r = set.R;
    if (c[r] > 1) {
        --c[r];
        return true;
    }
    std::int64_t i = r;
    while (c[i] == c[i - 1])
        --i;
    if (i == 1)
        return false;
    --c[i - 1];
    for (std::int64_t p = i; p <= r; ++p)
        c[p] = n;
    return true;
}

bool MultisetLexStep(TComboSet& set) {
    auto& c = set.Chosen;
    const std::int64_t n = set.N;
    const std::int64_t r = set.R;
    if (c[r] < n) {
        ++c[r];
        return true;
    }
    if (c[1] >= n)
        return false;
    std::int64_t i = r; // Chosen[1] < N = Chosen[R]: the scan stops at i >= 2
    while (c[i] == c[i - 1])
        --i;
    ++c[i - 1];
    for (std::int64_t p = i; p <= r; ++p)
        c[p] = c[i - 1];
    return true;
}

bool MultisetLexDownStep(TComboSet& set) {
    auto& c = set.Chosen;
    const std::int64_t n = set.N;
    const std::int64_t r = set.R;
    std::int64_t i = r;
    while (c[i] == c[i - 1])
        --i;
    if (i == 1 && c[1] <= 1)
        return false;
    --c[i];
    for (std::int64_t p = i + 1; p <= r; ++p)
        c[p] = n;
    return true;
}

} // namespace

void TComboSet::SetErrorReporter(TComboErrorReporter reporter) {
    errorReporter = reporter;
}

void TComboSet::TakeErrorPath() {
    if (errorReporter != nullptr)
        errorReporter(ErrorMessage);
    N = 0;
    R = 0;
}

void TComboSet::Prepare(std::uint16_t r, std::uint16_t n, TGenerationType genType) {
    N = n;
    if (N == 0)
        N = 1;
    else if (N > MaxItems && !KeepsLargeN(genType))
        N = MaxItems;

    R = r;
    if (R == 0)
        R = 1;
    else if (!KeepsLargeR(genType) && R > N)
        R = N;

    GenType = genType;
    std::fill(std::begin(InUse), std::end(InUse), 0);
    std::fill(std::begin(Chosen), std::end(Chosen), 0);

    // The successors read Chosen[R + 1] and InUse[N + 1]: anything larger does not fit.
    if (R > MaxItems || (MarksValues(GenType) && N > MaxItems)) {
        TakeErrorPath();
        Total = 0;
        return;
    }
    SetUpPreFirstState();
    Total = Count();
}

void TComboSet::SetUpPreFirstState() {
    const std::int64_t n = N;
    const std::int64_t r = R;
    switch (GenType) {
    case gtPermLex:
        // Position 1 holds the marked placeholder 0; positions 2..R hold the largest
        // values, so the first step carries all the way to position 1.
        Chosen[1] = 0;
        InUse[0] = 1;
        for (std::int64_t i = 2; i <= r; ++i) {
            Chosen[i] = n - i + 2;
            InUse[n - i + 2] = 1;
        }
        break;
    case gtCombLexDown:
        for (std::int64_t i = 1; i < r; ++i)
            Chosen[i] = n - r + i;
        Chosen[r] = n + 1;
        break;
    case gtPermLexDown:
        for (std::int64_t i = 1; i < r; ++i) {
            Chosen[i] = n - i + 1;
            InUse[n - i + 1] = 1;
        }
        Chosen[r] = n + 1; // unmarked: the first step clears InUse[N + 1], never set
        break;
    case gtCombColex:
        for (std::int64_t i = 1; i <= r; ++i)
            Chosen[i] = i - 1;
        break;
    case gtCombColexDown:
        for (std::int64_t i = 1; i < r; ++i)
            Chosen[i] = i;
        Chosen[r] = n + 1;
        break;
    case gtTupleLex:
    case gtTupleLex2:
    case gtMultisetLex:
    case gtMultisetLex2:
        for (std::int64_t i = 1; i < r; ++i)
            Chosen[i] = 1;
        Chosen[r] = 0;
        break;
    case gtTupleLexDown:
    case gtMultisetLexDown:
        for (std::int64_t i = 1; i < r; ++i)
            Chosen[i] = n;
        Chosen[r] = n + 1;
        break;
    case gtCombLex:
    default: // a type above 11 gets the state of gtCombLex and yields nothing
        for (std::int64_t i = 1; i < r; ++i)
            Chosen[i] = i;
        Chosen[r] = r - 1;
        break;
    }
}

// binomial(m, k) as a running product in extended precision. With g++ and clang on
// x86-64, long double is the 80-bit format (64-bit significand, range to about 1.2e4932),
// which is what these counts are defined in. Where long double is only the 64-bit double
// (MSVC, 32-bit ARM) large counts may differ in their last digits and a product beyond
// about 1.8e308 leaves the range sooner; where it is the 128-bit format (AArch64 Linux)
// the product is more precise. Either way a count that does not fit 64 bits takes the
// error path, so the outcome of such a preparation is the same.
long double TComboSet::Binomial(std::int64_t m, std::int64_t k) {
    if (m <= k)
        return 1.0L;
    if (2 * k > m)
        k = m - k;
    long double x = 1.0L;
    for (std::int64_t i = 1; i <= k; ++i) {
        const std::int64_t t = m - i + 1;
        if (t % i == 0)
            x *= static_cast<long double>(t / i);
        else
            x = (x / static_cast<long double>(i)) * static_cast<long double>(t);
        if (std::isinf(x)) {
            TakeErrorPath();
            return 0.0L;
        }
    }
    return x;
}

// value + 0.5 truncated to a signed 64-bit integer. A value the integer cannot hold
// takes the error path and counts 0: the range is checked before converting, so no
// invalid-operation fault is raised.
std::int64_t TComboSet::ToCount(long double value) {
    const long double rounded = value + 0.5L;
    if (!(rounded < Int64Limit)) { // also catches a NaN
        TakeErrorPath();
        return 0;
    }
    return static_cast<std::int64_t>(rounded);
}

std::int64_t TComboSet::Count() {
    const std::int64_t n = N;
    const std::int64_t r = R;
    switch (GenType) {
    case gtCombLex:
    case gtCombLexDown:
    case gtCombColex:
    case gtCombColexDown:
        return ToCount(Binomial(n, r));
    case gtPermLex:
    case gtPermLexDown: {
        // R! x binomial(N, R) in 64-bit arithmetic that wraps; R! counts as 1 past 20!.
        const auto factorial = r < static_cast<std::int64_t>(Factorials.size())
                                   ? Factorials[static_cast<std::size_t>(r)]
                                   : std::uint64_t{1};
        const auto binomial = static_cast<std::uint64_t>(ToCount(Binomial(n, r)));
        return static_cast<std::int64_t>(factorial * binomial);
    }
    case gtTupleLex:
    case gtTupleLex2:
    case gtTupleLexDown: {
        const long double exponent =
            static_cast<long double>(r) * std::log(static_cast<long double>(n));
        if (exponent > PowerExponentLimit)
            return 1;
        return ToCount(std::exp(exponent));
    }
    case gtMultisetLex:
    case gtMultisetLex2:
    case gtMultisetLexDown:
        return ToCount(Binomial(n + r - 1, r));
    default:
        return 0;
    }
}

bool TComboSet::NextSelection() {
    // R is 0 only before the first Prepare and after the error path: nothing to yield.
    if (R == 0)
        return false;
    switch (GenType) {
    case gtCombLex:
        return CombLexStep(*this);
    case gtPermLex:
        return PermLexStepFor(R) != 0;
    case gtCombLexDown:
        return CombLexDownStep(*this);
    case gtPermLexDown:
        return PermLexDownStep(*this);
    case gtCombColex:
        return CombColexStep(*this);
    case gtCombColexDown:
        return CombColexDownStep(*this);
    case gtTupleLex:
    case gtTupleLex2:
        return TupleLexStep(*this);
    case gtTupleLexDown:
        return TupleLexDownStep(*this);
    case gtMultisetLex:
    case gtMultisetLex2:
        return MultisetLexStep(*this);
    case gtMultisetLexDown:
        return MultisetLexDownStep(*this);
    default:
        return false;
    }
}

void TComboSet::SkipPrefix(int k) {
    if (k < 1 || k >= R)
        return;
    // A placeholder with no further value in the type's direction: the next step only
    // releases it and moves on, so the first position it can advance is k.
    std::int64_t placeholder = 0;
    if (GenType == gtPermLex)
        placeholder = static_cast<std::int64_t>(N) + 1;
    else if (GenType != gtPermLexDown)
        return;
    for (int p = k + 1; p <= R; ++p) {
        InUse[Chosen[p]] = 0;
        Chosen[p] = placeholder;
    }
}

int TComboSet::SkipPrefixAndNext(int k) {
    if (R == 0 || !MarksValues(GenType))
        return NextSelection() ? 1 : 0;
    // Nothing to skip past R; below 1 SkipPrefix does nothing either.
    const int from = k >= 1 && k < R ? k : R;
    for (int p = from + 1; p <= R; ++p)
        InUse[Chosen[p]] = 0;
    if (GenType == gtPermLex)
        return static_cast<int>(PermLexStepFor(from));
    return static_cast<int>(PermLexDownStepFrom(*this, from));
}

// For the N of a rack the values in use fit the bits of a mask, and the step branches on
// none of them; bench_combo's BM_PermLexStep figures compare it with the scans. Past that
// the plain free-value scan: with few positions the free value is seldom more than a step
// or two away, and bench_combo measures the loop that tests five entries per pass no
// faster, and up to a tenth slower, on 7 of 7.
std::int64_t TComboSet::PermLexStepFor(std::int64_t from) {
    if (N <= lexitile::combo_detail::MaskStepLimit)
        return PermLexStepFromMask(*this, from);
    return PermLexStepFrom<FreeValueAtOrAbovePlain>(*this, from);
}
