#pragma once
// The entries of a word list as the index is built from them: each folded for lookup and
// kept in a compact form, so that a list takes about its own size in memory however it was
// encoded, and then sorted.
//
// An entry's folded units stand one after another, each in one to three bytes as UTF-8
// lays out a code point of that value (a surrogate too, on its own), and a 0 byte ends the
// entry. Comparing two entries' bytes then compares their units, the shorter of two first
// when one begins the other; a list of letters takes a byte a unit.

#include "words/progress.h"

#include <QByteArray>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace lexitile {

// Entries longer than this, in folded units, are set aside, as no rack could form them:
// no rack either program reads is longer than 1 MiB (a line of lexitile-find's standard
// input; the window's rack box holds fewer characters), and a word takes at most one
// character more, the board letter.
inline constexpr qsizetype LongestIndexedEntry = (qsizetype{1} << 20) + 1;

// The bytes of one folded unit in an entry's compact form.
inline std::size_t EncodeUnit(char16_t unit, unsigned char* out) {
    if (unit < 0x80) {
        out[0] = static_cast<unsigned char>(unit);
        return 1;
    }
    if (unit < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | unit >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        return 2;
    }
    out[0] = static_cast<unsigned char>(0xE0 | unit >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (unit >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
    return 3;
}
// The unit whose bytes begin at `at`, which moves past them.
inline char16_t DecodeUnit(const unsigned char*& at) {
    const unsigned lead = *at++;
    if (lead < 0x80)
        return static_cast<char16_t>(lead);
    if (lead < 0xE0) {
        const unsigned unit = (lead & 0x1F) << 6 | (*at++ & 0x3F);
        return static_cast<char16_t>(unit);
    }
    unsigned unit = (lead & 0x0F) << 12;
    unit |= (*at++ & 0x3Fu) << 6;
    unit |= *at++ & 0x3Fu;
    return static_cast<char16_t>(unit);
}

class FoldedEntries {
public:
    // The entries of a word list file's bytes, decoded as DecodeWordListBytes decodes them
    // and split as ForEachWordListLine splits their text; the bytes are let go once read.
    static FoldedEntries fromListBytes(QByteArray bytes, const ProgressStretch& progress = {});
    // The entries of a list's text, split as ForEachWordListLine splits.
    static FoldedEntries fromListText(QStringView text, const ProgressStretch& progress = {});
    // The entries as they stand, each up to a unit 0 if it holds one, as a list's text ends
    // at one.
    static FoldedEntries fromEntries(const QStringList& entries);

    FoldedEntries(FoldedEntries&&) noexcept = default;
    FoldedEntries& operator=(FoldedEntries&&) noexcept = default;

    // The entries read (set aside ones not counted), repeats included.
    std::int64_t entryCount() const { return m_entryCount; }
    std::int64_t setAside() const { return m_setAside; }
    std::uint32_t longestEntry() const { return m_longest; } // in units
    bool holdsSpace() const { return m_holdsSpace; }

    // The entries' places, sorted by their units; an entry that came right after the same
    // one is not among them again.
    std::span<const std::uint32_t> places() const { return {m_places.get(), m_placeCount}; }
    // The compact bytes of the entry at place, its ending 0 not included.
    std::string_view at(std::uint32_t place) const {
        return std::string_view(m_bytes.data() + place);
    }
    const char* bytes() const { return m_bytes.data(); }
    std::size_t byteCount() const { return m_byteCount; }

    // Lets go of the entries and their bytes.
    void letGo();

private:
    // Bytes that grow without being cleared first: every byte is written before it is read.
    // Or else the bytes of a list themselves, which the entries are folded into in place.
    class Bytes {
    public:
        Bytes() = default;
        // Over the bytes of text, its size none: they are written over from the start.
        explicit Bytes(QByteArray text)
            : m_text(std::move(text)), m_data(m_text.data()),
              m_capacity(static_cast<std::size_t>(m_text.size()) + 1) {}
        // Over the bytes [from, to) of others, written over from from on, which stay theirs.
        Bytes(char* others, std::size_t from, std::size_t to)
            : m_data(others), m_size(from), m_capacity(to), m_theirs(true) {}
        Bytes(Bytes&& other) noexcept { *this = std::move(other); }
        Bytes& operator=(Bytes&& other) noexcept {
            std::swap(m_text, other.m_text);
            std::swap(m_data, other.m_data);
            std::swap(m_size, other.m_size);
            std::swap(m_capacity, other.m_capacity);
            std::swap(m_theirs, other.m_theirs);
            return *this;
        }
        ~Bytes() {
            if (m_text.isNull() && !m_theirs)
                std::free(m_data);
        }
        char* data() const { return m_data; }
        std::size_t size() const { return m_size; }
        void reserve(std::size_t capacity);
        // Room for `more` bytes after the size; the size does not change.
        char* room(std::size_t more);
        void grow(std::size_t more) { m_size += more; }
        // Its own, which room() grows.
        bool grows() const { return m_text.isNull() && !m_theirs; }

    private:
        QByteArray m_text; // the list's bytes, when they are written over
        char* m_data = nullptr;
        std::size_t m_size = 0;
        std::size_t m_capacity = 0;
        bool m_theirs = false;
    };

    // What the reading of some of the entries makes of them, in slots of its own: where
    // each entry in order begins, from the first slot up, and where each entry that broke
    // the order begins, from the last slot down. Each in its own cache lines, as parts are
    // read side by side.
    struct alignas(64) Part {
        std::uint32_t* cells = nullptr;
        std::size_t capacity = 0;
        std::size_t inOrder = 0;
        std::size_t unsorted = 0;
        std::int64_t entryCount = 0;
        std::int64_t setAside = 0;
        std::uint32_t longest = 0;
        bool holdsSpace = false;
        bool keptEmpty = false; // an empty entry: it is kept once
        std::uint32_t lastInOrderBytes = 0;
        std::uint32_t lastUnsortedBytes = 0;

        std::uint32_t lastInOrder() const { return cells[inOrder - 1]; }
        std::uint32_t lastUnsorted() const { return cells[capacity - unsorted]; }
        void addInOrder(std::uint32_t place) {
            room();
            cells[inOrder++] = place;
        }
        void addUnsorted(std::uint32_t place) {
            room();
            cells[capacity - ++unsorted] = place;
        }
        void room() const;
    };
    // The slots for the entries of a list of size bytes, or units: each kept takes a unit
    // and a line end at least (the last no line end), but the one empty entry kept; only
    // what they use of that is ever touched.
    static std::size_t SlotsFor(std::size_t size) { return size / 2 + 2; }

    FoldedEntries() = default;
    class Reader;

    // Takes slots for the parts of the given sizes, none of them touched yet: a part only
    // touches those it fills.
    std::vector<Part> takeSlots(const std::vector<std::size_t>& slotCounts);
    // Reads the entries of ASCII text folded into its own bytes, in parts side by side,
    // whose places are then those in the whole of the bytes, from `start` on.
    void readAsciiInPlace(char* text, std::size_t size, std::size_t start);
    // Takes in the parts' counts, and their places, sorted: most lists come in order, save
    // a few entries, which are sorted apart and merged in.
    void sortParts(std::vector<Part>& parts);

    Bytes m_bytes;               // every entry, each ended by a 0
    std::size_t m_byteCount = 0; // of the entries and what stands between them
    struct FreeSlots {
        void operator()(std::uint32_t* cells) const { std::free(cells); }
    };
    // The parts' slots while they are read, then the places of the entries.
    std::unique_ptr<std::uint32_t[], FreeSlots> m_places;
    std::size_t m_placeCount = 0;
    std::int64_t m_entryCount = 0;
    std::int64_t m_setAside = 0;
    std::uint32_t m_longest = 0;
    bool m_holdsSpace = false;
};

} // namespace lexitile
