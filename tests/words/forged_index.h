#pragma once
// Stored indexes and kept index files laid out by hand from a description of their states,
// as a damaged or forged file may hold them: an edge may lead anywhere, units may stand in
// any order, and what a record tells of the lengths and letters below it may be anything.
// The hashes of a kept file are made to fit, so that only the checks of its records stand
// between it and the search.
//
// The stored form: a header of eight 4-byte fields (states, edges, the records' size in
// 4-byte units, words, the bytes of an edge, the bits of its target and of its skip, the
// start's place), then the records, then 256 bytes of padding. A record: the children field
// (a letter mask, or bit 26 and the edge count), the length mask (bit d: a word ends d
// units below; bit 0: the state is a word) and the letters below; for a counted state its
// units, 2 bytes each; then its edges, here 4 bytes each, the target's place in the low 16
// bits and the skip above; padded to whole units.

#include "words/index_cache.h"
#include "words/word_index.h"
#include "words/word_list.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace lexitile::forged {

struct State {
    using Edge = std::pair<char16_t, int>;
    explicit State(bool isFinal, std::vector<Edge> to = {}, bool keepUnits = false,
                   std::optional<std::uint32_t> lengths = std::nullopt,
                   std::optional<std::uint32_t> letters = std::nullopt)
        : final(isFinal), edges(std::move(to)), counted(keepUnits), lengthMask(lengths),
          lettersBelow(letters) {}

    bool final = false;
    // Each edge's unit and the number of the state it leads to, among Form::states.
    std::vector<Edge> edges;
    // Its units kept before its edges, as for a state with an edge that is no letter; a
    // state whose edges are not all letters is always laid out so.
    bool counted = false;
    // What the record tells; by default every length and every letter.
    std::optional<std::uint32_t> lengthMask;
    std::optional<std::uint32_t> lettersBelow;
};

struct Form {
    std::vector<State> states; // laid out in this order
    int start = -1;            // the start's number; -1: the last state
    std::uint32_t words = 1;   // the header's count
};

inline bool IsCounted(const State& state) {
    if (state.counted)
        return true;
    for (const auto& [unit, target] : state.edges) {
        if (unit < u'a' || unit > u'z')
            return true;
    }
    return false;
}

// The stored form of form. Each edge's skip is its place among the state's edges, plus
// one after a final state: the numbers of a list whose every target holds one word.
inline std::vector<std::byte> StoredBytes(const Form& form) {
    constexpr std::uint32_t edgeBytes = 4;
    std::vector<std::uint32_t> places;
    std::uint32_t units = 0;
    std::uint32_t edges = 0;
    for (const State& state : form.states) {
        places.push_back(units);
        const auto count = static_cast<std::uint32_t>(state.edges.size());
        const std::uint32_t unitBytes = IsCounted(state) ? 2 * count : 0;
        units += 3 + (unitBytes + count * edgeBytes + 3) / 4;
        edges += count;
    }
    const int start = form.start < 0 ? static_cast<int>(form.states.size()) - 1 : form.start;
    std::vector<std::byte> bytes(32 + 4 * std::size_t{units} + 256, std::byte{0});
    const auto put = [&bytes](std::size_t at, auto value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    };
    const std::uint32_t header[8] = {
        static_cast<std::uint32_t>(form.states.size()), edges, units, form.words, edgeBytes, 16, 16,
        places[static_cast<std::size_t>(start)]};
    std::memcpy(bytes.data(), header, sizeof header);
    for (std::size_t s = 0; s < form.states.size(); ++s) {
        const State& state = form.states[s];
        const bool counted = IsCounted(state);
        std::size_t at = 32 + 4 * std::size_t{places[s]};
        std::uint32_t children = 0;
        if (counted) {
            children = (1u << 26) | static_cast<std::uint32_t>(state.edges.size());
        } else {
            for (const auto& [unit, target] : state.edges)
                children |= 1u << (unit - u'a');
        }
        const std::uint32_t lengths =
            state.lengthMask.value_or(((1u << 27) - 1) & ~1u) | (state.final ? 1u : 0u);
        put(at, children);
        put(at + 4, lengths);
        put(at + 8, state.lettersBelow.value_or(AllFoldedLetters));
        at += 12;
        if (counted) {
            for (const auto& [unit, target] : state.edges) {
                put(at, unit);
                at += 2;
            }
        }
        std::uint32_t skip = state.final ? 1 : 0;
        for (const auto& [unit, target] : state.edges) {
            put(at, places[static_cast<std::size_t>(target)] | skip++ << 16);
            at += edgeBytes;
        }
    }
    return bytes;
}

// What the kept file of a list ties it to, as the loader reads it off the list's file.
inline ListIdentity IdentityOf(const QString& listPath) {
    QFile file(listPath);
    struct stat status {};
    if (!file.open(QIODevice::ReadOnly) || ::stat(QFile::encodeName(listPath), &status) != 0)
        return {};
    const QByteArray bytes = file.readAll();
    const ListFileStatus listStatus = ListFileStatusOf(status);
    return {listStatus.size, listStatus.modified,
            HashContent(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            ListFileStamp(listStatus.changed, listStatus.inode, listStatus.device)};
}

// A kept index file for the list at listPath (a path as KeyListPath gives) holding stored,
// with every hash made to fit; indexBytes, when given, is what its header claims of the
// index's size in place of stored's.
inline QByteArray KeptFile(const std::vector<std::byte>& stored, const QString& listPath,
                           const ListIdentity& list, std::int64_t entryCount,
                           std::optional<std::uint64_t> indexBytes = std::nullopt) {
    const QByteArray path = listPath.toUtf8();
    IndexFileHeader header{};
    std::memcpy(header.magic, IndexFileMagic, sizeof IndexFileMagic);
    header.byteOrder = IndexFileByteOrder;
    header.version = IndexFileVersion;
    header.listSize = static_cast<std::uint64_t>(list.size);
    header.listModified = list.modified;
    header.listHash = list.contentHash;
    header.indexBytes = indexBytes.value_or(stored.size());
    header.entryCount = entryCount;
    header.longestEntry = 32;
    header.indexHash = HashIndexContent(stored.data(), stored.size());
    header.listPathBytes = static_cast<std::uint32_t>(path.size());
    header.listStamp = list.stamp;
    header.headerHash = IndexFileHeaderHash(header);
    QByteArray file(reinterpret_cast<const char*>(&header), sizeof header);
    file.append(reinterpret_cast<const char*>(stored.data()),
                static_cast<qsizetype>(stored.size()));
    file.append(path);
    return file;
}

// The forms that made the search hang or misread before the records were checked.

// One state whose 26 edges lead back to itself.
inline Form SelfLoop() {
    Form form;
    form.states.emplace_back(true);
    State loop(true);
    for (char16_t letter = u'a'; letter <= u'z'; ++letter)
        loop.edges.push_back({letter, 1});
    form.states.push_back(loop);
    return form;
}

// A chain of `length` states of 26 edges each, every edge to the state before and every
// state a word: 26 to the power of the length words, where the header tells of few.
inline Form Chain(int length, bool finals = true) {
    Form form;
    form.states.emplace_back(true);
    for (int s = 1; s <= length; ++s) {
        State state(finals);
        for (char16_t letter = u'a'; letter <= u'z'; ++letter)
            state.edges.push_back({letter, s - 1});
        form.states.push_back(state);
    }
    return form;
}

// A start whose units stand out of order, U+FFFF before "a", both to a word.
inline Form UnsortedUnits() {
    Form form;
    form.states.emplace_back(true);
    form.states.emplace_back(false, std::vector<State::Edge>{{u'\xFFFF', 0}, {u'a', 0}}, true);
    return form;
}

} // namespace lexitile::forged
