#include "words/folded_entries.h"

#include "words/fold.h"
#include "words/parallel_parts.h"
#include "words/word_list.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace lexitile {
namespace {

// Calls onLine(const char*, std::size_t) for each line of bytes split as
// ForEachWordListLine splits a text (CR, LF and CR LF end a line; what follows the last
// line end is a last entry when not empty), until it returns false; false then. onLine may
// write over the bytes up to the end of its line's end.
template <typename OnLine> bool ForEachByteLine(QByteArrayView bytes, OnLine&& onLine) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* lineStart = begin;
    if (!bytes.contains('\r')) {
        // Most lists end their lines with LF alone, found many bytes at a time.
        while (const void* found =
                   std::memchr(lineStart, '\n', static_cast<std::size_t>(end - lineStart))) {
            const char* const lineEnd = static_cast<const char*>(found);
            if (!onLine(lineStart, static_cast<std::size_t>(lineEnd - lineStart)))
                return false;
            lineStart = lineEnd + 1;
        }
    } else {
        for (const char* at = begin; at < end;) {
            if (*at != '\r' && *at != '\n') {
                ++at;
                continue;
            }
            // Told before the line is, which may write over its bytes.
            const bool crLf = *at == '\r' && at + 1 < end && at[1] == '\n';
            if (!onLine(lineStart, static_cast<std::size_t>(at - lineStart)))
                return false;
            at += crLf ? 2 : 1;
            lineStart = at;
        }
    }
    if (lineStart < end)
        return onLine(lineStart, static_cast<std::size_t>(end - lineStart));
    return true;
}

constexpr std::uint64_t EveryByte(unsigned char byte) {
    return std::uint64_t{byte} * 0x0101010101010101ull;
}

bool IsAscii(const char* bytes, std::size_t size) {
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, bytes + i, sizeof eight);
        high |= eight;
    }
    for (; i < size; ++i)
        high |= static_cast<unsigned char>(bytes[i]);
    return (high & EveryByte(0x80)) == 0;
}

// Eight ASCII bytes with their capitals made small, eight at a time: a byte's high bit is
// set where it is "A".."Z".
std::uint64_t FoldAscii(std::uint64_t eight) {
    const std::uint64_t fromA = eight + EveryByte(0x80 - 'A');     // high bit: 'A' or above
    const std::uint64_t pastZ = eight + EveryByte(0x80 - 'Z' - 1); // high bit: past 'Z'
    const std::uint64_t capitals = (fromA & ~pastZ) & EveryByte(0x80);
    return eight + (capitals >> 2);
}
// The order of two entries' bytes, as memcmp tells it of the shorter's length and then of
// their lengths, eight bytes at a time: most are short, and a sorted list's share most of
// the one before.
int Compare(std::string_view a, std::string_view b) {
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + 8 <= shorter; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y)
            return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    }
    for (; i < shorter; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool HoldsSpace(std::uint64_t eight) {
    const std::uint64_t spaces = eight ^ EveryByte(' ');
    return ((spaces - EveryByte(1)) & ~spaces & EveryByte(0x80)) != 0;
}

} // namespace

void FoldedEntries::Bytes::reserve(std::size_t capacity) {
    if (capacity <= m_capacity)
        return;
    // The list's own bytes are only ever written over, never grown.
    if (!grows())
        throw std::logic_error("folded entries outgrew their room");
    void* const grown = std::realloc(m_data, capacity);
    if (!grown)
        throw std::bad_alloc();
    m_data = static_cast<char*>(grown);
    m_capacity = capacity;
}

char* FoldedEntries::Bytes::room(std::size_t more) {
    if (m_capacity - m_size < more)
        reserve(std::max(m_size + more, m_capacity + m_capacity / 2));
    return m_data + m_size;
}

// Adds entries one by one, folded, into bytes, noting in a part which break the order of
// those before them.
class FoldedEntries::Reader {
public:
    Reader(Bytes& bytes, Part& into, std::size_t expectedBytes) : m_bytes(bytes), m_into(into) {
        if (m_bytes.grows())
            m_bytes.reserve(expectedBytes + 1);
    }

    // A line of bytes under 0x80, folded as they are copied, eight at a time. The bytes may
    // be those of the list, folded in place: what is written never passes what is read.
    void addAscii(const char* line, std::size_t size) {
        if (!fits(size))
            return;
        auto* const out = m_bytes.room(size + 1);
        bool space = false;
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, line + i, sizeof eight);
            space |= HoldsSpace(eight);
            eight = FoldAscii(eight);
            std::memcpy(out + i, &eight, sizeof eight);
        }
        for (; i < size; ++i) {
            const auto unit = static_cast<unsigned char>(line[i]);
            space |= unit == ' ';
            out[i] = static_cast<char>(unit + (unsigned(unit - 'A') < 26u ? 'a' - 'A' : 0));
        }
        m_into.holdsSpace = m_into.holdsSpace || space;
        finish(size, size);
    }
    // A line of Latin-1 bytes: each is a unit.
    void addLatin1(const char* line, std::size_t size) {
        if (!fits(size))
            return;
        m_folded.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            m_folded[i] = FoldUnit(static_cast<unsigned char>(line[i]));
        addFolded(m_folded.data(), size);
    }
    // A line of units, folded here. Folding may join a surrogate pair into one unit, never
    // split one: a line of more than twice the units kept cannot fit.
    void addUnits(QStringView line) {
        const auto size = static_cast<std::size_t>(line.size());
        if (size > 2 * static_cast<std::size_t>(LongestIndexedEntry)) {
            ++m_into.setAside;
            return;
        }
        m_folded.resize(size);
        const auto folded = static_cast<std::size_t>(FoldInto(line, m_folded.data()));
        if (fits(folded))
            addFolded(m_folded.data(), folded);
    }
    // A line too long to be kept.
    void setAside() { ++m_into.setAside; }

private:
    bool fits(std::size_t units) {
        if (units <= static_cast<std::size_t>(LongestIndexedEntry))
            return true;
        ++m_into.setAside;
        return false;
    }

    void addFolded(const char16_t* units, std::size_t count) {
        auto* const out = reinterpret_cast<unsigned char*>(m_bytes.room(3 * count + 1));
        std::size_t written = 0;
        bool space = false;
        for (std::size_t i = 0; i < count; ++i) {
            space |= units[i] == u' ';
            written += EncodeUnit(units[i], out + written);
        }
        m_into.holdsSpace = m_into.holdsSpace || space;
        finish(written, count);
    }

    // Ends the entry of `bytes` bytes written after the others, `units` units long. An
    // entry the same as the one kept before it, in order or not, or empty when an empty
    // one has been kept, is counted but not kept again: a list of repeats takes no room
    // for them.
    void finish(std::size_t bytes, std::size_t units) {
        Bytes& all = m_bytes;
        const std::size_t start = all.size();
        char* const entry = all.data() + start;
        entry[bytes] = 0;
        ++m_into.entryCount;
        m_into.longest = std::max(m_into.longest, static_cast<std::uint32_t>(units));
        if (bytes == 0 && std::exchange(m_into.keptEmpty, true))
            return;
        const std::string_view folded(entry, bytes);
        const int order =
            m_into.inOrder == 0
                ? 1
                : Compare(folded, {all.data() + m_into.lastInOrder(), m_into.lastInOrderBytes});
        if (order == 0 ||
            (order < 0 && m_into.unsorted > 0 &&
             Compare(folded, {all.data() + m_into.lastUnsorted(), m_into.lastUnsortedBytes}) == 0))
            return;
        all.grow(bytes + 1);
        const auto place = static_cast<std::uint32_t>(start);
        if (order > 0) {
            m_into.addInOrder(place);
            m_into.lastInOrderBytes = static_cast<std::uint32_t>(bytes);
        } else {
            m_into.addUnsorted(place);
            m_into.lastUnsortedBytes = static_cast<std::uint32_t>(bytes);
        }
    }

    Bytes& m_bytes;
    Part& m_into;
    std::vector<char16_t> m_folded; // a line's units being folded
};

void FoldedEntries::Part::room() const {
    // The slots hold every entry a list of their size can: only a damaged count runs out.
    if (inOrder + unsorted >= capacity)
        throw std::length_error("more entries than their slots");
}

FoldedEntries FoldedEntries::fromListBytes(QByteArray bytes, const ProgressStretch& progress) {
    const QByteArrayView all(bytes);
    if (all.startsWith("\xFF\xFE") || all.startsWith("\xFE\xFF")) {
        // UTF-16 is decoded whole: its text is no larger than its bytes.
        const QString text = DecodeWordListBytes(std::exchange(bytes, {}));
        return fromListText(text, progress);
    }
    QByteArrayView rest = all.startsWith("\xEF\xBB\xBF") ? all.sliced(3) : all;
    if (const qsizetype nul = rest.indexOf('\0'); nul >= 0)
        rest = rest.first(nul);
    const auto size = static_cast<std::size_t>(rest.size());
    FoldedEntries entries;
    // A list of ASCII bytes is folded into its own bytes: each entry takes no more than its
    // line did, so the entries are never written ahead of what is still to read.
    if (IsAscii(rest.data(), size)) {
        const qsizetype start = rest.data() - bytes.constData();
        bytes.truncate(start + rest.size());
        entries.m_bytes = Bytes(std::move(bytes));
        entries.m_byteCount = static_cast<std::size_t>(start) + size + 1;
        entries.readAsciiInPlace(entries.m_bytes.data() + start, size,
                                 static_cast<std::size_t>(start));
        progress.tell(1.0);
        return entries;
    }
    // As UTF-8, line by line: a byte of a line end is never part of a longer sequence, so
    // each line decodes as it would within the whole text. A line that is not valid UTF-8
    // makes the whole text Latin-1.
    std::vector<Part> parts = entries.takeSlots({SlotsFor(size)});
    bool utf8 = false;
    {
        Reader reader(entries.m_bytes, parts[0], size);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        utf8 = ForEachByteLine(rest, [&](const char* line, std::size_t length) {
            if (IsAscii(line, length)) {
                reader.addAscii(line, length);
                return true;
            }
            const QByteArrayView lineBytes(line, qsizetype(length));
            // A line of more bytes than three a unit is too long, if it is UTF-8 at all.
            if (length > 3 * static_cast<std::size_t>(LongestIndexedEntry)) {
                reader.setAside();
                return lineBytes.isValidUtf8();
            }
            const QString text = decoder.decode(lineBytes);
            if (decoder.hasError())
                return false;
            reader.addUnits(text);
            return true;
        });
    }
    if (!utf8) {
        entries.m_bytes = Bytes();
        parts = entries.takeSlots({SlotsFor(size)});
        Reader reader(entries.m_bytes, parts[0], size);
        ForEachByteLine(rest, [&](const char* line, std::size_t length) {
            reader.addLatin1(line, length);
            return true;
        });
    }
    progress.tell(0.8);
    bytes = QByteArray();
    entries.m_byteCount = entries.m_bytes.size();
    entries.sortParts(parts);
    progress.tell(1.0);
    return entries;
}

FoldedEntries FoldedEntries::fromListText(QStringView text, const ProgressStretch& progress) {
    FoldedEntries entries;
    std::vector<Part> parts = entries.takeSlots({SlotsFor(static_cast<std::size_t>(text.size()))});
    {
        Reader reader(entries.m_bytes, parts[0], static_cast<std::size_t>(text.size()));
        ForEachWordListLine(text, [&reader](QStringView line) { reader.addUnits(line); });
    }
    entries.m_byteCount = entries.m_bytes.size();
    progress.tell(0.8);
    entries.sortParts(parts);
    progress.tell(1.0);
    return entries;
}

FoldedEntries FoldedEntries::fromEntries(const QStringList& list) {
    std::size_t units = 0;
    for (const QString& entry : list)
        units += static_cast<std::size_t>(entry.size());
    FoldedEntries entries;
    std::vector<Part> parts = entries.takeSlots({static_cast<std::size_t>(list.size()) + 1});
    {
        Reader reader(entries.m_bytes, parts[0], units);
        for (const QString& entry : list) {
            const qsizetype nul = entry.indexOf(QChar(u'\0'));
            reader.addUnits(nul < 0 ? QStringView(entry) : QStringView(entry).first(nul));
        }
    }
    entries.m_byteCount = entries.m_bytes.size();
    entries.sortParts(parts);
    return entries;
}

std::vector<FoldedEntries::Part>
FoldedEntries::takeSlots(const std::vector<std::size_t>& slotCounts) {
    std::size_t total = 0;
    for (const std::size_t count : slotCounts)
        total += count;
    // From malloc, not a vector, which would write every slot first.
    m_places.reset(static_cast<std::uint32_t*>(std::malloc(total * sizeof(std::uint32_t))));
    if (!m_places && total > 0)
        throw std::bad_alloc();
    m_placeCount = 0;
    std::vector<Part> parts(slotCounts.size());
    std::size_t at = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        parts[p].cells = m_places.get() + at;
        parts[p].capacity = slotCounts[p];
        at += slotCounts[p];
    }
    return parts;
}

void FoldedEntries::sortParts(std::vector<Part>& parts) {
    const char* const all = m_bytes.data();
    const auto less = [all](std::uint32_t a, std::uint32_t b) {
        return std::strcmp(all + a, all + b) < 0;
    };
    std::uint32_t* const places = m_places.get();
    // The entries in order of each part move down to follow those of the parts before,
    // unless they do not come after them; those, and the entries out of order, are set
    // apart to be sorted.
    std::vector<bool> follows(parts.size());
    std::size_t apartCount = 0;
    for (std::size_t p = 0, last = 0; p < parts.size(); ++p) {
        const Part& part = parts[p];
        follows[p] =
            part.inOrder == 0 || last == 0 || less(parts[last - 1].lastInOrder(), part.cells[0]);
        if (follows[p] && part.inOrder > 0)
            last = p + 1;
        apartCount += part.unsorted + (follows[p] ? 0 : part.inOrder);
    }
    std::vector<std::uint32_t> apart;
    apart.reserve(apartCount);
    std::size_t kept = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const Part& part = parts[p];
        m_entryCount += part.entryCount;
        m_setAside += part.setAside;
        m_longest = std::max(m_longest, part.longest);
        m_holdsSpace = m_holdsSpace || part.holdsSpace;
        if (follows[p]) {
            std::memmove(places + kept, part.cells, part.inOrder * sizeof(std::uint32_t));
            kept += part.inOrder;
        } else {
            apart.insert(apart.end(), part.cells, part.cells + part.inOrder);
        }
        apart.insert(apart.end(), part.cells + part.capacity - part.unsorted,
                     part.cells + part.capacity);
    }
    std::sort(apart.begin(), apart.end(), less);
    // Merged in place from the back, the entries in order moving up to make room.
    m_placeCount = kept + apart.size();
    std::size_t left = apart.size();
    for (std::size_t to = m_placeCount; left > 0;) {
        if (kept > 0 && less(apart[left - 1], places[kept - 1]))
            places[--to] = places[--kept];
        else
            places[--to] = apart[--left];
    }
    // The slots no entry took go back.
    const std::size_t keptBytes = std::max<std::size_t>(m_placeCount, 1) * sizeof(std::uint32_t);
    if (void* const fewer = std::realloc(places, keptBytes)) {
        (void)m_places.release();
        m_places.reset(static_cast<std::uint32_t*>(fewer));
    }
}

// Each part of the text, from line to line, is read on a thread of its own into its own
// bytes (what a part writes never passes what it reads) and slots.
void FoldedEntries::readAsciiInPlace(char* text, std::size_t size, std::size_t start) {
    constexpr std::size_t SmallestPart = std::size_t{1} << 18;
    const std::size_t partCount =
        std::clamp<std::size_t>(size / SmallestPart, 1, std::min<std::size_t>(UsableCores(), 4));
    std::vector<std::size_t> starts{0};
    for (std::size_t p = 1; p < partCount; ++p) {
        const std::size_t at = std::max(starts.back(), size * p / partCount);
        const void* const end = std::memchr(text + at, '\n', size - at);
        if (end)
            starts.push_back(static_cast<std::size_t>(static_cast<const char*>(end) - text) + 1);
    }
    starts.push_back(size);
    // What each part's thread needs is taken here, so that none of them takes memory from
    // the heap: a thread's first use of the heap costs it a heap of its own.
    std::vector<std::size_t> slotCounts;
    for (std::size_t p = 0; p + 1 < starts.size(); ++p)
        slotCounts.push_back(SlotsFor(starts[p + 1] - starts[p]));
    std::vector<Part> parts = takeSlots(slotCounts);
    RunPiecesSideBySide(parts.size(), [&](std::size_t p) {
        // The last part's last line may have no end: its own end has room for one more byte.
        Bytes bytes(text - start, start + starts[p],
                    start + starts[p + 1] + (p + 1 == parts.size() ? 1 : 0));
        Reader reader(bytes, parts[p], 0);
        ForEachByteLine(QByteArrayView(text + starts[p], qsizetype(starts[p + 1] - starts[p])),
                        [&](const char* line, std::size_t length) {
                            reader.addAscii(line, length);
                            return true;
                        });
    });
    sortParts(parts);
}

void FoldedEntries::letGo() {
    m_bytes = Bytes();
    m_places.reset();
    m_placeCount = 0;
}

} // namespace lexitile
