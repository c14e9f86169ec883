#pragma once
// Stored indexes and kept index files laid out by hand from a description of their records,
// as a damaged or forged file may hold them: an edge or a link may lead anywhere, units may
// stand in any order, what a record tells of the words below it may be anything, and what
// it tells of the lengths and letters below it is anything by default. The hashes of a kept
// file are made to fit, so that only the checks of its records stand between it and the
// search.
//
// The stored form (see src/words/index_layout.h): a header of eight 4-byte fields (states,
// edges, the records' size, words, the bits of an edge's target, the start's place, the
// pieces of the table, the end of the chains that end at the final state), the table, one
// piece here, then the records, then 256 bytes of padding. A full record: its head (bit 1
// when counted, bits 2-4 the bytes of an edge less one, the letter mask or count from bit
// 6), its length mask (and from bit 27 a letter mask's edge count), the letters below, the
// words below; for a counted state its units, 2 bytes each; then its edges, here 4 bytes
// each, the target's place in the low 16 bits and the skip above. A chain: a byte a letter
// (bit 0, the letter from bit 1, bit 6 on the last when it ends at the final state), then a
// link of the target's place shifted up by one and the words below. A chain may also be
// given as its bytes, as they stand: a letter's byte, or an escape byte (bit 0, a code of
// 26 to 31 from bit 1) and continuation bytes (bits 0 and 7, five bits of the unit from bit
// 1), bit 6 on a last byte when it ends at the final state.

#include "words/index_cache.h"
#include "words/word_index.h"
#include "words/word_list.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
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
    // A chain of these letters, whose way ends at the final state or, by a link, at the
    // record of that number.
    static State chainOf(std::string letters, int linkTo = -1) {
        State chain(false);
        chain.chain = std::move(letters);
        chain.link = linkTo;
        return chain;
    }
    // A chain of these bytes as they stand, bit 6 of the last one included.
    static State chainOfBytes(std::vector<unsigned char> bytes, int linkTo = -1) {
        State chain(false);
        chain.chainBytes = std::move(bytes);
        chain.link = linkTo;
        return chain;
    }
    bool isChain() const { return !chain.empty() || !chainBytes.empty(); }
    // Its bytes as they stand.
    std::vector<unsigned char> bytesOfChain() const {
        if (!chainBytes.empty())
            return chainBytes;
        std::vector<unsigned char> bytes;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            unsigned byte = 1u | unsigned(chain[i] - 'a') << 1;
            if (link < 0 && i + 1 == chain.size())
                byte |= 0x40;
            bytes.push_back(static_cast<unsigned char>(byte));
        }
        return bytes;
    }

    bool final = false;
    // Each edge's unit and the number of the record it leads to, among Form::states.
    std::vector<Edge> edges;
    // Its units kept before its edges, as for a state with an edge that is no letter; a
    // state whose edges are not all letters is always laid out so.
    bool counted = false;
    // What the record tells; by default every length and every letter.
    std::optional<std::uint32_t> lengthMask;
    std::optional<std::uint32_t> lettersBelow;
    // What the record, or a chain's link, tells of the words below; by default what they
    // are, the words of the states led to added up (a record led to from later is taken
    // to have one).
    std::optional<std::uint32_t> words;
    std::string chain; // a chain's letters, "a".."z" each; empty for a full record
    std::vector<unsigned char> chainBytes; // or its bytes
    int link = -1;
};

struct Form {
    std::vector<State> states; // laid out in this order
    int start = -1;            // the start's number; -1: the last record
    std::uint32_t words = 1;   // the header's count
    // Where the chains that end at the final state end: by default after those that
    // follow the first record, a final state.
    std::optional<std::uint32_t> finalChainsEnd;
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

// The stored form of form. Each edge's skip is the words before it, as the records tell
// them.
inline std::vector<std::byte> StoredBytes(const Form& form) {
    constexpr std::uint32_t edgeBytes = 4;
    constexpr std::uint32_t headerBytes = 32 + 4;
    const std::size_t count = form.states.size();
    // Where each record stands: after the chains that end at the final state, no two begin
    // within 16 bytes, fillers between.
    std::vector<std::uint32_t> places(count);
    std::vector<std::uint32_t> sizes(count);
    std::uint32_t leading = 16;
    bool leadingChains = !form.states.empty() && !form.states[0].isChain();
    std::uint32_t place = 0;
    std::uint32_t states = 0;
    std::uint32_t edges = 0;
    std::uint32_t last = 0xFFFFFFFFu;
    for (std::size_t r = 0; r < count; ++r) {
        const State& state = form.states[r];
        const bool isChain = state.isChain();
        if (r > 0 && !(leadingChains && isChain && state.link < 0) && last != 0xFFFFFFFFu &&
            last / 16 == place / 16)
            place = (place / 16 + 1) * 16;
        if (r > 0 && !(isChain && state.link < 0))
            leadingChains = false;
        places[r] = place;
        if (isChain) {
            // A state at each letter and each escape, which takes the bytes its code tells
            // (2 for 26 and 27, 4 for 28 and 29) whatever they hold.
            const std::vector<unsigned char> bytes = state.bytesOfChain();
            std::uint32_t chainStates = 0;
            for (std::size_t i = 0; i < bytes.size(); ++chainStates) {
                const unsigned code = bytes[i] >> 1 & 31u;
                i += code < 26 ? 1 : code < 28 ? 2 : code < 30 ? 4 : 1;
            }
            sizes[r] = static_cast<std::uint32_t>(bytes.size()) + (state.link >= 0 ? 8 : 0);
            states += chainStates;
            edges += chainStates;
        } else {
            const auto n = static_cast<std::uint32_t>(state.edges.size());
            sizes[r] = 16 + (IsCounted(state) ? 2 * n : 0) + n * edgeBytes;
            states += 1;
            edges += n;
        }
        if (r > 0 && leadingChains)
            leading = place + sizes[r];
        else
            last = place;
        place += sizes[r];
    }
    const std::uint32_t recordBytes = place;
    // The words below each record, as it tells them.
    std::vector<std::uint32_t> words(count, 1);
    for (std::size_t r = 0; r < count; ++r) {
        const State& state = form.states[r];
        std::uint32_t below = state.final ? 1 : 0;
        if (state.isChain()) {
            below = state.link < 0 ? 1 : (std::size_t(state.link) < r ? words[state.link] : 1);
        } else {
            for (const auto& [unit, target] : state.edges)
                below += std::size_t(target) < r ? words[target] : 1;
        }
        words[r] = state.words.value_or(below);
    }
    const int start = form.start < 0 ? static_cast<int>(count) - 1 : form.start;
    std::vector<std::byte> bytes(headerBytes + recordBytes + 256, std::byte{0});
    const auto put = [&bytes](std::size_t at, auto value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    };
    const std::uint32_t header[8] = {states,      edges,
                                     recordBytes, form.words,
                                     16,          places[static_cast<std::size_t>(start)],
                                     1,           form.finalChainsEnd.value_or(leading)};
    std::memcpy(bytes.data(), header, sizeof header);
    put(32, headerBytes);
    // Fillers between records.
    for (std::size_t r = 0; r + 1 < count; ++r) {
        for (std::uint32_t at = places[r] + sizes[r]; at < places[r + 1]; ++at)
            bytes[headerBytes + at] = std::byte{0x20};
    }
    for (std::size_t r = 0; r < count; ++r) {
        const State& state = form.states[r];
        std::size_t at = headerBytes + places[r];
        if (state.isChain()) {
            for (const unsigned char byte : state.bytesOfChain())
                bytes[at++] = std::byte(byte);
            if (state.link >= 0) {
                put(at, places[static_cast<std::size_t>(state.link)] << 1);
                put(at + 4, words[r]);
            }
            continue;
        }
        const bool counted = IsCounted(state);
        const auto n = static_cast<std::uint32_t>(state.edges.size());
        std::uint32_t children = 0;
        if (counted) {
            children = n;
        } else {
            for (const auto& [unit, target] : state.edges)
                children |= 1u << (unit - u'a');
        }
        const std::uint32_t lengths =
            state.lengthMask.value_or(((1u << 27) - 1) & ~1u) | (state.final ? 1u : 0u);
        put(at, (counted ? 2u : 0u) | (edgeBytes - 1) << 2 | children << 6);
        put(at + 4, lengths | (counted ? 0 : n << 27));
        put(at + 8, state.lettersBelow.value_or(AllFoldedLetters));
        put(at + 12, words[r]);
        at += 16;
        if (counted) {
            for (const auto& [unit, target] : state.edges) {
                put(at, unit);
                at += 2;
            }
        }
        std::uint32_t skip = state.final ? 1 : 0;
        for (const auto& [unit, target] : state.edges) {
            put(at, places[static_cast<std::size_t>(target)] | skip << 16);
            skip += std::size_t(target) < r ? words[target] : 1;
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
// state a word: 26 to the power of the length words, where the header tells of few. The
// records tell of one word below each, so that only the adding up refuses them.
inline Form Chain(int length, bool finals = true) {
    Form form;
    form.states.emplace_back(true);
    for (int s = 1; s <= length; ++s) {
        State state(finals);
        for (char16_t letter = u'a'; letter <= u'z'; ++letter)
            state.edges.push_back({letter, s - 1});
        state.words = 1;
        form.states.push_back(state);
    }
    return form;
}

// A start whose units stand out of order, U+FFFF before "a", both to a word.
inline Form UnsortedUnits() {
    Form form;
    form.states.emplace_back(true);
    form.states.emplace_back(false, std::vector<State::Edge>{{u'\xFFFF', 0}, {u'a', 0}}, true);
    form.words = 2;
    return form;
}

// A chain whose link leads back to its own first letter: a way round and round.
inline Form LoopingChain() {
    Form form;
    form.states.emplace_back(true);
    form.states.push_back(State::chainOf("ab", 1));
    form.states.back().words = 1;
    form.states.emplace_back(false, std::vector<State::Edge>{{u'x', 1}});
    return form;
}

} // namespace lexitile::forged
