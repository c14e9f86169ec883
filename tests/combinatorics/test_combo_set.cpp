// The selection generator against independent references: every type's whole sequence for
// small N and R, worked examples written out by hand, the clamps and counts with their error path,
// preparations at the capacity of the arrays, and skipping ordered selections by prefix.

#include "combinatorics/combo_set.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// The tests cast 12 and 255 to this type and expect to read the same numbers back from GenType, so
// its width matters to them.
static_assert(sizeof(TGenerationType) == 1);
static_assert(!std::is_polymorphic_v<TComboSet>);
static_assert(std::is_trivially_copyable_v<TComboSet>, "the generator owns no resources");

namespace {

using Selection = std::vector<std::int64_t>;
using Sequence = std::vector<Selection>;

// Shared by the whole program: recordMessage appends to it, init empties it before each test row,
// and the tests compare it as a whole, so one message too many fails as surely as a missing one.
QStringList recordedMessages;

// A free function, because the reporter is handed over as a plain function pointer. The text is
// copied into a QString, so nothing here depends on how long the message lives.
void recordMessage(const char* message) {
    recordedMessages.append(QString::fromUtf8(message));
}

const QString ErrorText = QStringLiteral("Values for N, R, and selected type exceed max values");

enum class Family { Combination, Ordered, Tuple, Multiset, None };

// Takes an int rather than the enumeration because the tests also run numbers outside the twelve
// types, such as 12 and 255; those fall to None.
Family familyOf(int type) {
    switch (type) {
    case gtCombLex:
    case gtCombLexDown:
    case gtCombColex:
    case gtCombColexDown:
        return Family::Combination;
    case gtPermLex:
    case gtPermLexDown:
        return Family::Ordered;
    case gtTupleLex:
    case gtTupleLex2:
    case gtTupleLexDown:
        return Family::Tuple;
    case gtMultisetLex:
    case gtMultisetLex2:
    case gtMultisetLexDown:
        return Family::Multiset;
    default:
        return Family::None;
    }
}

bool isDescending(int type) {
    return type == gtCombLexDown || type == gtPermLexDown || type == gtCombColexDown ||
           type == gtTupleLexDown || type == gtMultisetLexDown;
}

// Colexicographic order compares selections from their last value backwards: 23 comes before 14
// because 3 < 4, while lexicographic order puts 14 first.
bool isColex(int type) {
    return type == gtCombColex || type == gtCombColexDown;
}

// These two types must keep InUse in step with Chosen, which stateFault checks, and they are also
// the only ones for which expectedAfterSkips lets a prefix skip take effect.
bool marksValues(int type) {
    return type == gtPermLex || type == gtPermLexDown;
}

// Whether a selection belongs to the type's family, values in 1..n.
bool isValid(const Selection& s, int type, std::int64_t n) {
    // One slot more than n, so that a value serves directly as its index; slot 0 stays unused.
    std::vector<bool> seen(static_cast<std::size_t>(n) + 1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The range check has to come first, since the value indexes seen right below.
        if (s[i] < 1 || s[i] > n)
            return false;
        // Read before the slot is set, otherwise each value would count as a repetition of itself.
        const bool repeated = seen[static_cast<std::size_t>(s[i])];
        seen[static_cast<std::size_t>(s[i])] = true;
        switch (familyOf(type)) {
        case Family::Combination:
            // Strictly rising, so 1,1 and 2,1 are both rejected. This gives each set of values
            // exactly one accepted arrangement.
            if (i > 0 && s[i] <= s[i - 1])
                return false;
            break;
        case Family::Multiset:
            // Equal neighbours are allowed here: 1,1,2 passes and 1,2,1 fails.
            if (i > 0 && s[i] < s[i - 1])
                return false;
            break;
        case Family::Ordered:
            // Any arrangement passes as long as no value occurs twice: 3,1 is valid, 3,3 is not.
            if (repeated)
                return false;
            break;
        // Tuples have no rule beyond the range of their values, which was checked above.
        default:
            break;
        }
    }
    return true;
}

// Whether b comes strictly later than a in the type's order.
bool comesAfter(const Selection& a, const Selection& b, int type) {
    auto before = [&](const Selection& x, const Selection& y) {
        return isColex(type)
                   ? std::lexicographical_compare(x.rbegin(), x.rend(), y.rbegin(), y.rend())
                   : std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    };
    // Swapping the arguments reverses the order. Both comparisons are strict, so two equal
    // selections give false either way and a repeated selection is caught as an error of order.
    return isDescending(type) ? before(b, a) : before(a, b);
}

// Extends prefix by one value per level of recursion and stores a copy at length r. The prefix is
// handed back as it came, and n to the power r tuples are added, so this suits only small
// arguments.
void appendTuples(Selection& prefix, int r, int n, Sequence& out) {
    if (static_cast<int>(prefix.size()) == r) {
        out.push_back(prefix);
        return;
    }
    // Rising values at each level are what make the output lexicographic: for r=2 and n=2 it is
    // 11, 12, 21, 22. referenceSequence relies on that order.
    for (int v = 1; v <= n; ++v) {
        prefix.push_back(v);
        appendTuples(prefix, r, n, out);
        prefix.pop_back();
    }
}

// The clamped (r, n) of a preparation with arguments small enough to stay below 600.
std::pair<int, int> clampedSmall(int type, int r, int n) {
    // N is settled before R because R is then limited by the clamped N: r=2, n=0 becomes one value
    // out of one for a combination, but two values over one for a tuple.
    n = std::max(n, 1);
    r = std::max(r, 1);
    // Without repetition no more than n values can be chosen, so 5 of 3 becomes 3 of 3. Tuples and
    // multisets may repeat values and keep r=5.
    if (familyOf(type) != Family::Tuple && familyOf(type) != Family::Multiset)
        r = std::min(r, n);
    return {r, n};
}

// Every selection of the type in its order, built from all tuples by filtering and sorting.
Sequence referenceSequence(int type, int r, int n) {
    // Types outside the known families yield nothing, so no tuples are built for them.
    if (familyOf(type) == Family::None)
        return {};
    Sequence tuples;
    Selection prefix;
    appendTuples(prefix, r, n, tuples); // lexicographic, ascending
    Sequence result;
    // Filtering keeps the relative order, so the result is already in ascending lexicographic
    // order and the lexicographic types need no sort.
    std::copy_if(tuples.begin(), tuples.end(), std::back_inserter(result),
                 [&](const Selection& s) { return isValid(s, type, n); });
    if (isColex(type))
        std::stable_sort(result.begin(), result.end(), [](const Selection& a, const Selection& b) {
            return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
        });
    // Must follow the colex sort: a descending type is the exact reverse of its ascending
    // counterpart, so CombColexDown is the sorted colex list read backwards.
    if (isDescending(type))
        std::reverse(result.begin(), result.end());
    return result;
}

// Positions in Chosen count from 1, so the selection occupies Chosen[1] to Chosen[R]. The values
// are copied, which keeps them valid after the next step; with R = 0 the result is empty.
Selection current(const TComboSet& set) {
    return Selection(set.Chosen + 1, set.Chosen + 1 + set.R);
}

// Puts commas between values even when all are single digits, unlike text, so the expected strings
// of headAndTail have one form for 1,2 and 600,599 alike.
QString joined(const Selection& s) {
    QStringList parts;
    for (const auto v : s)
        parts.append(QString::number(v));
    return parts.join(',');
}

// "132" for small selections; values of two digits or more separated by commas.
QString text(const Selection& s) {
    // Negative values also take the comma form, so a corrupted selection is printed with its real
    // numbers instead of odd characters.
    const bool digits = std::all_of(s.begin(), s.end(), [](auto v) { return v >= 0 && v <= 9; });
    if (!digits)
        return joined(s);
    QString out;
    for (const auto v : s)
        out.append(QChar(u'0' + static_cast<char16_t>(v)));
    return out;
}

// Turning sequences into string lists lets QCOMPARE report the first differing selection in
// readable form.
QStringList texts(const Sequence& sequence) {
    QStringList out;
    for (const auto& s : sequence)
        out.append(text(s));
    return out;
}

// Checks what must hold after every true result; empty when all is well.
QString stateFault(const TComboSet& set) {
    // Position 0 lies below the first selected value and must stay zero.
    if (set.Chosen[0] != 0)
        return QStringLiteral("Chosen[0] was written");
    // Runs to the end of the array rather than a little past R, so a stray write or a leftover
    // from a longer selection is found wherever it lands.
    for (int p = set.R + 1; p < TComboSet::ArraySize; ++p)
        if (set.Chosen[p] != 0)
            return QStringLiteral("Chosen[%1] above R was written").arg(p);
    // A type without marks must leave the whole of InUse at zero, and for it the check ends here.
    if (!marksValues(set.GenType)) {
        for (int v = 0; v < TComboSet::ArraySize; ++v)
            if (set.InUse[v] != 0)
                return QStringLiteral("InUse[%1] marked by a type that marks nothing").arg(v);
        return {};
    }
    // Rebuilt from Chosen on each call, as an independent statement of which values InUse should
    // mark.
    std::array<bool, TComboSet::ArraySize> held{};
    for (int p = 1; p <= set.R; ++p) {
        // Keeps the index into held within bounds, so a corrupt value is reported instead of being
        // used.
        if (set.Chosen[p] < 0 || set.Chosen[p] >= TComboSet::ArraySize)
            return QStringLiteral("Chosen[%1] holds %2").arg(p).arg(set.Chosen[p]);
        held[static_cast<std::size_t>(set.Chosen[p])] = true;
    }
    // Checks both directions: each held value is marked with exactly 1 and each other value is 0.
    // With Chosen holding 3,1, only InUse[1] and InUse[3] may be 1; a mark left over from an
    // earlier selection is a fault.
    for (int v = 0; v < TComboSet::ArraySize; ++v)
        if ((set.InUse[v] == 1) != held[static_cast<std::size_t>(v)] ||
            (set.InUse[v] != 0 && set.InUse[v] != 1))
            return QStringLiteral("InUse[%1] is %2 in %3")
                .arg(v)
                .arg(set.InUse[v])
                .arg(text(current(set)));
    return {};
}

enum class Checks { State, None };

// Runs a prepared generator to its end (at most `limit` selections), by default checking
// the state after each one.
Sequence drain(TComboSet& set, std::size_t limit = 1'000'000, Checks checks = Checks::State) {
    Sequence out;
    // The limit is tested before the call, so the generator is not advanced beyond the last
    // selection returned. It also ends the walk if a generator never stops by itself.
    while (out.size() < limit && set.NextSelection()) {
        out.push_back(current(set));
        if (checks == Checks::None)
            continue;
        const QString fault = stateFault(set);
        if (!fault.isEmpty()) {
            // qFail only records the failure and does not leave the function, so the break is
            // needed. The caller then receives the selections up to and including the faulty one.
            QTest::qFail(qPrintable(fault), __FILE__, __LINE__);
            break;
        }
    }
    return out;
}

const char* typeName(int type) {
    // Indexed by the numeric value of the type, so the order must follow the enumeration. The
    // names only label test rows; a misplaced one would mislabel a row without changing what it
    // tests.
    static const std::array<const char*, 12> names = {
        "CombLex",  "PermLex",   "CombLexDown",  "PermLexDown", "CombColex",    "CombColexDown",
        "TupleLex", "TupleLex2", "TupleLexDown", "MultisetLex", "MultisetLex2", "MultisetLexDown"};
    return type < 12 ? names[static_cast<std::size_t>(type)] : "above 11";
}

// A generator between guard words, to see that nothing is written beside the arrays.
struct GuardedSet {
    // Not zero, so that a stray write of zeros shows as well.
    static constexpr std::int64_t Pattern = 0x5A5A5A5A5A5A5A5A;
    std::array<std::int64_t, 8> before;
    // Members are laid out in declaration order, so the generator has to stay between the two
    // guard arrays for writes just before or after it to hit them.
    TComboSet set;
    std::array<std::int64_t, 8> after;
    GuardedSet() {
        before.fill(Pattern);
        after.fill(Pattern);
    }
    bool guardsIntact() const {
        auto intact = [](const auto& g) {
            return std::all_of(g.begin(), g.end(), [](auto v) { return v == Pattern; });
        };
        return intact(before) && intact(after);
    }
};

// What a walk that skips the rest of the prefix of k values after every period-th
// selection meets of the plain sequence: after a skip, the next one whose first k values
// differ. Only the types that mark their values skip, and only for 1 <= k < r.
Sequence expectedAfterSkips(const Sequence& plain, int type, int r, int k, int period) {
    // A prefix of 0 values or of the full length r skips nothing, and neither does any k for a
    // type that does not mark its values.
    const bool skips = marksValues(type) && k >= 1 && k < r;
    Sequence expected;
    // For 2 of 3 with k=1 the plain sequence is 12 13 21 23 31 32. With period 1 the walk meets 12
    // 21 31; with period 3 it meets 12 13 21, skips 23, then meets 31 32.
    for (std::size_t i = 0; i < plain.size();) {
        expected.push_back(plain[i]);
        std::size_t next = i + 1;
        // The period counts selections actually met, not positions in the plain sequence, just as
        // the tests count the size of their own results.
        if (skips && expected.size() % static_cast<std::size_t>(period) == 0)
            while (next < plain.size() &&
                   std::equal(plain[i].begin(), plain[i].begin() + k, plain[next].begin()))
                ++next;
        i = next;
    }
    return expected;
}

} // namespace

// QTest runs the private slots as tests, calling the slot with the suffix _data first to fill the
// rows, and init before each test function and each of its rows.
class TestComboSet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void newGeneratorStartsZeroed();
    void sequencesMatchReference_data();
    void sequencesMatchReference();
    void workedExamples_data();
    void workedExamples();
    void headAndTail_data();
    void headAndTail();
    void clampsAndCounts_data();
    void clampsAndCounts();
    void errorWithoutReporterIsSilent();
    void capacityEdges_data();
    void capacityEdges();
    void skipPrefix_data();
    void skipPrefix();
    void skipPrefixAndNext_data();
    void skipPrefixAndNext();
};

void TestComboSet::init() {
    recordedMessages.clear();
    // The reporter is static and so shared by all generators. It is set again each time because
    // errorWithoutReporterIsSilent removes it.
    TComboSet::SetErrorReporter(&recordMessage);
}

// A generator made over memory that held anything starts with every field zero, and
// yields nothing before it is prepared.
void TestComboSet::newGeneratorStartsZeroed() {
    // Raw storage needs the alignment stated explicitly, since an array of bytes has none of its
    // own to match the generator.
    alignas(TComboSet) unsigned char storage[sizeof(TComboSet)];
    std::fill(std::begin(storage), std::end(storage), static_cast<unsigned char>(0xA5));
    // Written without parentheses on purpose of the check: this form does not request
    // value-initialization, so zeros can only come from the type's own initialization, not from
    // the way it is created here.
    TComboSet* const generator = new (storage) TComboSet;
    QCOMPARE(generator->N, 0);
    QCOMPARE(generator->R, 0);
    QCOMPARE(generator->Total, 0);
    QCOMPARE(static_cast<int>(generator->GenType), 0);
    QVERIFY(std::all_of(std::begin(generator->InUse), std::end(generator->InUse),
                        [](auto v) { return v == 0; }));
    QVERIFY(std::all_of(std::begin(generator->Chosen), std::end(generator->Chosen),
                        [](auto v) { return v == 0; }));
    QVERIFY(!generator->NextSelection()); // nothing prepared: nothing to yield, nothing read

    generator->Prepare(2, 3, gtPermLex);
    QCOMPARE(texts(drain(*generator)), QString("12 13 21 23 31 32").split(' '));
    // An object made by placement new is not destroyed with its storage, so the destructor is
    // called by hand and there is no delete.
    generator->~TComboSet();
}

void TestComboSet::sequencesMatchReference_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("n");
    // Starting at 0 and letting r exceed n brings the clamps into the comparison too. The largest
    // reference takes 6 to the power 6, or 46656, tuples.
    for (int type = 0; type < 12; ++type)
        for (int r = 0; r <= 6; ++r)
            for (int n = 0; n <= 6; ++n)
                QTest::addRow("%s r=%d n=%d", typeName(type), r, n) << type << r << n;
}

void TestComboSet::sequencesMatchReference() {
    QFETCH(int, type);
    QFETCH(int, r);
    QFETCH(int, n);
    // The reference gets the clamped arguments while Prepare gets the raw ones, so the generator
    // has to do its own clamping to agree.
    const auto [clampedR, clampedN] = clampedSmall(type, r, n);
    const Sequence expected = referenceSequence(type, clampedR, clampedN);

    auto set = std::make_unique<TComboSet>();
    set->Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n),
                 static_cast<TGenerationType>(type));
    QCOMPARE(set->N, clampedN);
    QCOMPARE(set->R, clampedR);
    // Total is checked before the first step, so it must come from Prepare and not from counting
    // selections.
    QCOMPARE(set->Total, static_cast<std::int64_t>(expected.size()));
    const Sequence actual = drain(*set);
    QCOMPARE(texts(actual), texts(expected));
    QVERIFY(recordedMessages.isEmpty());
}

void TestComboSet::workedExamples_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("sequence");
    auto row = [](const char* name, int type, int r, int n, const char* seq) {
        QTest::newRow(name) << type << r << n << QString::fromLatin1(seq);
    };
    // Zero for both arguments becomes one value out of one, hence the single selection 1.
    row("PermLex 0 of 0", gtPermLex, 0, 0, "1");
    row("PermLex 5 of 3", gtPermLex, 5, 3, "123 132 213 231 312 321");
    row("PermLex 1 of 4", gtPermLex, 1, 4, "1 2 3 4");
    row("PermLex 2 of 3", gtPermLex, 2, 3, "12 13 21 23 31 32");
    row("PermLex 2 of 4", gtPermLex, 2, 4, "12 13 14 21 23 24 31 32 34 41 42 43");
    row("PermLexDown 3 of 3", gtPermLexDown, 3, 3, "321 312 231 213 132 123");
    row("PermLexDown 2 of 4", gtPermLexDown, 2, 4, "43 42 41 34 32 31 24 23 21 14 13 12");
    row("CombLex 2 of 4", gtCombLex, 2, 4, "12 13 14 23 24 34");
    row("CombLexDown 2 of 4", gtCombLexDown, 2, 4, "34 24 23 14 13 12");
    // Shows the colex order: 23 precedes 14, because the last values are compared first and 3 < 4.
    row("CombColex 2 of 4", gtCombColex, 2, 4, "12 13 23 14 24 34");
    row("CombColex 3 of 5", gtCombColex, 3, 5, "123 124 134 234 125 135 235 145 245 345");
    row("CombColexDown 2 of 4", gtCombColexDown, 2, 4, "34 24 14 23 13 12");
    row("CombColexDown 3 of 5", gtCombColexDown, 3, 5, "345 245 145 235 135 125 234 134 124 123");
    row("CombLex R = N", gtCombLex, 4, 4, "1234");
    row("CombColexDown R = N", gtCombColexDown, 4, 4, "1234");
    row("CombLexDown R = 1", gtCombLexDown, 1, 4, "4 3 2 1");
    row("TupleLex 2 over 3", gtTupleLex, 2, 3, "11 12 13 21 22 23 31 32 33");
    row("TupleLex2 2 over 3", gtTupleLex2, 2, 3, "11 12 13 21 22 23 31 32 33");
    row("TupleLexDown 2 over 3", gtTupleLexDown, 2, 3, "33 32 31 23 22 21 13 12 11");
    // With one value there is only one tuple of any length, so the first selection is also the
    // last.
    row("TupleLexDown 3 over 1", gtTupleLexDown, 3, 1, "111");
    row("MultisetLex 2 over 3", gtMultisetLex, 2, 3, "11 12 13 22 23 33");
    row("MultisetLex 3 over 2", gtMultisetLex, 3, 2, "111 112 122 222");
    row("MultisetLex2 3 over 2", gtMultisetLex2, 3, 2, "111 112 122 222");
    row("MultisetLexDown 2 over 3", gtMultisetLexDown, 2, 3, "33 23 22 13 12 11");
    row("MultisetLexDown 3 over 2", gtMultisetLexDown, 3, 2, "222 122 112 111");
}

void TestComboSet::workedExamples() {
    QFETCH(int, type);
    QFETCH(int, r);
    QFETCH(int, n);
    QFETCH(QString, sequence);
    auto set = std::make_unique<TComboSet>();
    set->Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n),
                 static_cast<TGenerationType>(type));
    const QStringList expected = sequence.split(' ');
    QCOMPARE(texts(drain(*set)), expected);
    // Compared after the walk has ended, so this also shows that stepping leaves Total as Prepare
    // set it.
    QCOMPARE(set->Total, static_cast<std::int64_t>(expected.size()));
}

// For sequences too long to write out, each row gives the count and the selections at both ends.
// Commas separate values and spaces separate selections.
void TestComboSet::headAndTail_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("n");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail");
    QTest::newRow("PermLex 7 of 7")
        << int(gtPermLex) << 7 << 7 << qint64(5040) << "1,2,3,4,5,6,7 1,2,3,4,5,7,6"
        << "7,6,5,4,3,1,2 7,6,5,4,3,2,1";
    QTest::newRow("PermLex 3 of 5")
        << int(gtPermLex) << 3 << 5 << qint64(60) << "1,2,3 1,2,4 1,2,5 1,3,2 1,3,4"
        << "5,4,1 5,4,2 5,4,3";
    // Ordered selections limit N to 600, so 700 gives 600 * 599 = 359400 selections and the last
    // one ends in 599.
    QTest::newRow("PermLex 2 of 700")
        << int(gtPermLex) << 2 << 700 << qint64(600 * 599) << "1,2 1,3"
        << "600,598 600,599";
    QTest::newRow("PermLexDown 2 of 700")
        << int(gtPermLexDown) << 2 << 700 << qint64(600 * 599) << "600,599 600,598"
        << "1,3 1,2";
    // Combinations keep N = 700, which gives 700 * 699 / 2 = 244650 selections and lets 700 itself
    // appear.
    QTest::newRow("CombLex 2 of 700")
        << int(gtCombLex) << 2 << 700 << qint64(700 * 699 / 2) << "1,2 1,3"
        << "698,700 699,700";
    QTest::newRow("CombColexDown 2 of 700")
        << int(gtCombColexDown) << 2 << 700 << qint64(700 * 699 / 2) << "699,700 698,700"
        << "2,3 1,3 1,2";
    QTest::newRow("TupleLex 5 over 3")
        << int(gtTupleLex) << 5 << 3 << qint64(243) << "1,1,1,1,1 1,1,1,1,2 1,1,1,1,3 1,1,1,2,1"
        << "3,3,3,3,2 3,3,3,3,3";
}

void TestComboSet::headAndTail() {
    QFETCH(int, type);
    QFETCH(int, r);
    QFETCH(int, n);
    QFETCH(qint64, count);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    auto set = std::make_unique<TComboSet>();
    set->Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n),
                 static_cast<TGenerationType>(type));
    QCOMPARE(set->Total, count);
    QStringList all;
    // The state check scans both arrays after each selection, which is left out here because some
    // rows have over 300000 of them. The limit lies above the largest count, so no row is cut
    // short.
    for (const auto& selection : drain(*set, 1'000'000, Checks::None))
        all.append(joined(selection));
    QCOMPARE(all.size(), count);
    const QStringList expectedHead = head.split(' ');
    const QStringList expectedTail = tail.split(' ');
    QCOMPARE(all.mid(0, expectedHead.size()), expectedHead);
    QCOMPARE(all.mid(all.size() - expectedTail.size()), expectedTail);
}

void TestComboSet::clampsAndCounts_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expectedR");
    QTest::addColumn<int>("expectedN");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("error");
    auto row = [](const char* name, int type, int r, int n, int er, int en, qint64 total,
                  bool error = false) {
        QTest::newRow(name) << type << r << n << er << en << total << error;
    };
    // Clamps of N and R.
    row("PermLex 0 and 0 become 1", gtPermLex, 0, 0, 1, 1, 1);
    row("PermLex R above N", gtPermLex, 5, 3, 3, 3, 6);
    row("PermLex N above 600", gtPermLex, 2, 700, 2, 600, 600 * 599);
    row("PermLexDown N above 600", gtPermLexDown, 2, 700, 2, 600, 600 * 599);
    row("CombLex keeps N above 600", gtCombLex, 2, 700, 2, 700, 700 * 699 / 2);
    row("CombLexDown keeps N above 600", gtCombLexDown, 2, 700, 2, 700, 700 * 699 / 2);
    row("CombColex keeps N above 600", gtCombColex, 2, 700, 2, 700, 700 * 699 / 2);
    // The product is about 4.29 billion and would overflow a 32-bit int, so one factor is widened
    // before multiplying.
    row("CombColexDown keeps N 65535", gtCombColexDown, 2, 65535, 2, 65535,
        qint64(65535) * 65534 / 2);
    row("CombLex R above N", gtCombLex, 9, 4, 4, 4, 1);
    row("TupleLex keeps R above N", gtTupleLex, 5, 3, 5, 3, 243);
    row("TupleLex N above 600", gtTupleLex, 2, 700, 2, 600, 360000);
    row("TupleLexDown 3 over 2", gtTupleLexDown, 3, 2, 3, 2, 8);
    row("MultisetLex keeps R above N", gtMultisetLex, 3, 2, 3, 2, 4);
    // Multisets of r values out of n number (n + r - 1) over r, here 601 over 2 after N is limited
    // to 600.
    row("MultisetLexDown N above 600", gtMultisetLexDown, 2, 700, 2, 600, 601 * 600 / 2);
    row("TupleLex N = 1", gtTupleLex, 7, 1, 7, 1, 1);
    row("TupleLexDown N = 1", gtTupleLexDown, 7, 1, 7, 1, 1);
    row("MultisetLex2 N = 1", gtMultisetLex2, 7, 1, 7, 1, 1);
    row("MultisetLexDown N = 1", gtMultisetLexDown, 7, 1, 7, 1, 1);
    // An unknown type still has R and N set and raises no error, but its Total is 0 and it yields
    // nothing.
    row("type 12", 12, 3, 5, 3, 5, 0);
    row("type 255 clamps like the combinations", 255, 2, 700, 2, 600, 0);
    // Counts.
    row("binomial 10 over 3", gtCombLex, 3, 10, 3, 10, 120);
    row("binomial 601 over 600", gtCombLex, 600, 601, 600, 601, 601);
    row("PermLex 7 of 7", gtPermLex, 7, 7, 7, 7, 5040);
    // 20! times 25 over 20 exceeds 64 bits, and the expected Total is the product reduced modulo 2
    // to the 64th, without an error. The factors are unsigned because only unsigned overflow is
    // defined to wrap.
    row("PermLex 20 of 25 wraps", gtPermLex, 20, 25, 20, 25,
        static_cast<qint64>(2432902008176640000ULL * 53130ULL));
    // Only the binomial remains in Total: 30 over 21 is 14307150. From R = 21 on, Total is
    // therefore not the number of ordered selections.
    row("PermLex R! is 1 above 20", gtPermLex, 21, 30, 21, 30, 14307150);
    row("PermLex 600 of 600", gtPermLex, 600, 600, 600, 600, 1);
    row("PermLexDown 600 of 600", gtPermLexDown, 600, 600, 600, 600, 1);
    row("power 6 over 6", gtTupleLex2, 6, 6, 6, 6, 46656);
    // No error is expected although 600 to the 10th does not fit; Total is 1 and the generator
    // still yields. Total must not be used as a loop bound for such preparations.
    row("power exponent above the limit", gtTupleLex, 10, 600, 10, 600, 1);
    row("power 600 over 600", gtTupleLexDown, 600, 600, 600, 600, 1);
    // Counts beyond 64 bits take the error path.
    row("binomial 600 over 300", gtCombLex, 300, 600, 0, 0, 0, true);
    row("binomial 65535 over 600", gtCombLexDown, 600, 65535, 0, 0, 0, true);
    row("PermLex binomial 600 over 20", gtPermLex, 20, 600, 0, 0, 0, true);
    row("PermLexDown binomial 600 over 300", gtPermLexDown, 300, 600, 0, 0, 0, true);
    row("multiset 1199 over 600", gtMultisetLex, 600, 600, 0, 0, 0, true);
    row("power 600 to the 7th", gtTupleLex, 7, 600, 0, 0, 0, true);
    // 3 to the 40th is about 1.2e19, above the signed 64-bit maximum of about 9.2e18, so it cannot
    // be held in Total.
    row("power 3 to the 40th", gtTupleLexDown, 40, 3, 0, 0, 0, true);
    // Preparations the arrays cannot hold are refused.
    row("TupleLex R 601", gtTupleLex, 601, 5, 0, 0, 0, true);
    row("MultisetLexDown R 601", gtMultisetLexDown, 601, 600, 0, 0, 0, true);
    row("CombLex R 601 of 700", gtCombLex, 601, 700, 0, 0, 0, true);
    // There is just one such combination, so the count would fit; the refusal comes from R alone,
    // which may not exceed 600.
    row("CombColex R 700 of 700", gtCombColex, 700, 700, 0, 0, 0, true);
    row("CombLexDown R 65535", gtCombLexDown, 65535, 65535, 0, 0, 0, true);
    // Only one tuple exists here as well, and R again decides. Tuples do not lower R to N, so it
    // reaches the check at its full size.
    row("TupleLex2 R 65535", gtTupleLex2, 65535, 1, 0, 0, 0, true);
}

void TestComboSet::clampsAndCounts() {
    QFETCH(int, type);
    QFETCH(int, r);
    QFETCH(int, n);
    QFETCH(int, expectedR);
    QFETCH(int, expectedN);
    QFETCH(qint64, total);
    QFETCH(bool, error);
    auto set = std::make_unique<TComboSet>();
    set->Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n),
                 static_cast<TGenerationType>(type));
    QCOMPARE(set->R, expectedR);
    QCOMPARE(set->N, expectedN);
    QCOMPARE(set->Total, total);
    // GenType keeps the requested type even when the preparation is refused and N, R and Total are
    // zero.
    QCOMPARE(static_cast<int>(set->GenType), type);
    // An error is reported exactly once, and a preparation that succeeds reports nothing.
    QCOMPARE(recordedMessages, error ? QStringList{ErrorText} : QStringList{});
    const bool yields = !error && type < 12;
    // After a refusal or with an unknown type the first step must already return false, so a
    // caller that ignores the error simply gets an empty sequence.
    QCOMPARE(set->NextSelection(), yields);
    if (yields)
        QVERIFY2(isValid(current(*set), type, set->N), qPrintable(text(current(*set))));
}

void TestComboSet::errorWithoutReporterIsSilent() {
    // A null reporter is a permitted setting: the refusal then shows only in the zeroed fields and
    // in the first step returning false.
    TComboSet::SetErrorReporter(nullptr);
    auto set = std::make_unique<TComboSet>();
    set->Prepare(601, 5, gtTupleLex);
    QCOMPARE(set->N, 0);
    QCOMPARE(set->R, 0);
    QVERIFY(!set->NextSelection());
    set->Prepare(2, 3, gtTupleLex); // a later preparation works as usual
    QCOMPARE(set->Total, 9);
    QCOMPARE(drain(*set).size(), std::size_t{9});
}

// At the edges of the arrays: the first few thousand selections are valid, in order, and
// nothing beside the object is touched, also when a preparation is refused.
void TestComboSet::capacityEdges_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("first");
    const QString ascending = [] {
        QStringList v;
        for (int i = 1; i <= 600; ++i)
            v.append(QString::number(i));
        return v.join(',');
    }();
    const QString descending = [] {
        QStringList v;
        for (int i = 600; i >= 1; --i)
            v.append(QString::number(i));
        return v.join(',');
    }();
    // The first tuple or multiset is the smallest value in all 600 positions, and the first
    // descending one is the largest value in all of them.
    const QString ones = QStringList(600, QStringLiteral("1")).join(',');
    const QString sixHundreds = QStringList(600, QStringLiteral("600")).join(',');
    QTest::newRow("PermLex 600 of 600") << int(gtPermLex) << 600 << 600 << ascending;
    QTest::newRow("PermLexDown 600 of 600") << int(gtPermLexDown) << 600 << 600 << descending;
    // Has 601 selections in all, so unlike the tuples of 600 this walk reaches its end within the
    // limit and covers the last step at full length.
    QTest::newRow("CombLex 600 of 601") << int(gtCombLex) << 600 << 601 << ascending;
    QTest::newRow("CombColex 600 of 601") << int(gtCombColex) << 600 << 601 << ascending;
    QTest::newRow("CombLexDown 2 of 65535") << int(gtCombLexDown) << 2 << 65535 << "65534,65535";
    QTest::newRow("CombColexDown 2 of 65535")
        << int(gtCombColexDown) << 2 << 65535 << "65534,65535";
    QTest::newRow("TupleLex 600 over 600") << int(gtTupleLex) << 600 << 600 << ones;
    QTest::newRow("TupleLexDown 600 over 600") << int(gtTupleLexDown) << 600 << 600 << sixHundreds;
    QTest::newRow("MultisetLex 600 over 2") << int(gtMultisetLex) << 600 << 2 << ones;
    QTest::newRow("MultisetLexDown 600 over 2")
        << int(gtMultisetLexDown) << 600 << 2 << QStringList(600, QStringLiteral("2")).join(',');
    // An empty string for the first selection marks a row whose preparation must be refused.
    QTest::newRow("refused TupleLex R 601") << int(gtTupleLex) << 601 << 600 << QString();
    QTest::newRow("refused CombColex R 65535") << int(gtCombColex) << 65535 << 65535 << QString();
}

void TestComboSet::capacityEdges() {
    QFETCH(int, type);
    QFETCH(int, r);
    QFETCH(int, n);
    QFETCH(QString, first);
    auto guarded = std::make_unique<GuardedSet>();
    TComboSet& set = guarded->set;
    set.Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n),
                static_cast<TGenerationType>(type));
    // A full walk over 600 to the power 600 tuples is out of reach, so the walk is cut at 3000.
    // drain checks the arrays inside the object after each step, and the guards cover what lies
    // beside it.
    const Sequence selections = drain(set, 3000);
    // Checked before the rows part ways, so it holds for refused preparations too.
    QVERIFY(guarded->guardsIntact());
    if (first.isEmpty()) {
        QVERIFY(selections.empty());
        QCOMPARE(recordedMessages, QStringList{ErrorText});
        // Leaves before front() is called, which needs a sequence that is not empty.
        return;
    }
    QVERIFY(recordedMessages.isEmpty());
    QVERIFY(!selections.empty());
    QCOMPARE(joined(selections.front()), first);
    for (std::size_t i = 0; i < selections.size(); ++i) {
        QVERIFY2(isValid(selections[i], type, set.N), qPrintable(QString::number(i)));
        // Being strictly later than its predecessor also means that no selection occurs twice.
        if (i > 0)
            QVERIFY2(comesAfter(selections[i - 1], selections[i], type),
                     qPrintable(QString::number(i)));
    }
}

void TestComboSet::skipPrefix_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("period"); // skip after every period-th selection
    for (const int type : {int(gtPermLex), int(gtPermLexDown)})
        for (int r = 1; r <= 5; ++r)
            for (int n = r; n <= 6; ++n)
                for (int k = 0; k <= r + 1; ++k)
                    for (const int period : {1, 2, 3})
                        QTest::addRow("%s r=%d n=%d k=%d every %d", typeName(type), r, n, k, period)
                            << type << r << n << k << period;
    // The other types ignore it.
    QTest::newRow("CombLex") << int(gtCombLex) << 3 << 5 << 1 << 1;
    QTest::newRow("TupleLex") << int(gtTupleLex) << 3 << 3 << 2 << 1;
    QTest::newRow("MultisetLexDown") << int(gtMultisetLexDown) << 3 << 4 << 1 << 1;
}

void TestComboSet::skipPrefix() {
    QFETCH(int, type);
    QFETCH(int, r);
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(int, period);
    const Sequence plain = referenceSequence(type, r, n);
    const Sequence expected = expectedAfterSkips(plain, type, r, k, period);

    auto set = std::make_unique<TComboSet>();
    set->Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n),
                 static_cast<TGenerationType>(type));
    Sequence actual;
    while (set->NextSelection()) {
        actual.push_back(current(*set));
        const QString fault = stateFault(*set);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The skip is requested after the selection has been recorded and shows only in the next
        // step, so the current selection is always part of the result.
        if (actual.size() % static_cast<std::size_t>(period) == 0)
            set->SkipPrefix(k);
        // Skipping can only shorten the sequence. This stops the test if the generator goes round
        // in circles instead of ending.
        QVERIFY(actual.size() <= plain.size());
    }
    QCOMPARE(texts(actual), texts(expected));
}

void TestComboSet::skipPrefixAndNext_data() {
    skipPrefix_data();
    // Values up to 62 are stepped as the bits of a mask, larger ones by a scan.
    for (const int n : {62, 63})
        for (const int period : {1, 5})
            QTest::addRow("PermLex r=2 n=%d k=1 every %d", n, period)
                << int(gtPermLex) << 2 << n << 1 << period;
}

// The same walk with the skip and the step in one call: the same selections, each with its
// values marked and nothing above R, whichever the type and however often it skips; and
// the position it returns is the first that changed in Chosen (1 for the types that do not
// tell).
void TestComboSet::skipPrefixAndNext() {
    QFETCH(int, type);
    QFETCH(int, r);
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(int, period);
    const Sequence plain = referenceSequence(type, r, n);
    const Sequence expected = expectedAfterSkips(plain, type, r, k, period);

    auto set = std::make_unique<TComboSet>();
    set->Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n),
                 static_cast<TGenerationType>(type));
    Sequence actual;
    // A prefix of the full length r skips nothing, so passing r turns the combined call into a
    // plain step. The loop uses the same value between skips.
    int skip = r; // the first call: a plain step
    // The copy is taken before each call because the step overwrites Chosen. The loop has no
    // condition of its own and ends when the call returns 0.
    for (Selection before = current(*set);; before = current(*set)) {
        const int changed = set->SkipPrefixAndNext(skip);
        if (changed == 0)
            break;
        const Selection now = current(*set);
        std::size_t first = 0;
        // Finds the first position that differs, counted from 0: from 12 to 13 it is 1, so 2 is
        // expected; from 13 to 21 it is 0, so 1 is expected. The scan relies on successive
        // selections differing somewhere. For the other types first stays 0, which makes the
        // expected result 1.
        if (marksValues(type))
            while (before[first] == now[first])
                ++first;
        QCOMPARE(changed, static_cast<int>(first) + 1);
        actual.push_back(now);
        const QString fault = stateFault(*set);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Decides for the next call, so the skip applies to the selection just recorded, as
        // SkipPrefix does in the test above.
        skip = actual.size() % static_cast<std::size_t>(period) == 0 ? k : r;
        QVERIFY(actual.size() <= plain.size());
    }
    QCOMPARE(texts(actual), texts(expected));
}

// Supplies a main without an application object, as nothing here needs an event loop. The moc
// output is included below because the class with Q_OBJECT is defined in a source file.
QTEST_APPLESS_MAIN(TestComboSet)
#include "test_combo_set.moc"
