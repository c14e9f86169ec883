#pragma once
// How the unit of one state of a chain stands: a byte for a letter, a few for any other
// unit, as the build keeps its tails, the layout writes its chains, and the walk and the
// check read them (see index_layout.h).
//
// A letter "a".."z" is one byte: bit 0 set (ChainBit), bits 1-5 its code (0 for "a"), bit 6
// (LastBit) when its edge leads to the final state, bit 7 clear.
//
// Any other unit is an escape byte, bit 0 set, bits 1-5 an escape code past the letters'
// and bits 6 and 7 clear, then continuation bytes, each with bit 0 and bit 7 (ContinuedBit)
// set and 5 bits of the unit in bits 1-5; LastBit stands on the last of them when the
// state's edge leads to the final state. Every byte of a chain thus has bit 0 set, and
// only the last byte of a state's may have LastBit, so that a chain is read to its end
// the same way whatever units it holds; a continuation byte is never where a state begins.
//   ShortEscape and ShortEscape + 1: one continuation byte; the unit is below ShortUnits,
//     its bit 5 the code's low bit, bits 0-4 the continuation's.
//   LongEscape and LongEscape + 1: three continuation bytes; the unit's bit 15 is the
//     code's low bit, then bits 10-14, 5-9 and 0-4. Only a unit of ShortUnits or more that
//     is no letter stands so: each unit has one form.
// The codes past LongEscape + 1 stand for nothing.

#include "words/fold.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lexitile::layout {

constexpr unsigned ChainBit = 1u;
constexpr unsigned LetterShift = 1;
constexpr unsigned CodeBits = 31u << LetterShift;
constexpr unsigned LastBit = 0x40;
constexpr unsigned ContinuedBit = 0x80;
constexpr unsigned ShortEscape = 26;
constexpr unsigned LongEscape = 28;
constexpr unsigned ShortUnits = 64;
// The most bytes one state of a chain takes.
constexpr unsigned MostUnitBytes = 4;

constexpr unsigned ChainCode(unsigned byte) {
    return byte >> LetterShift & 31u;
}
// Whether the chain byte is a letter's: its code is below the escapes (and the check has
// seen that no letter has ContinuedBit).
constexpr bool IsLetterByte(unsigned byte) {
    return (byte & CodeBits) < ShortEscape << LetterShift;
}
constexpr bool IsContinuation(unsigned byte) {
    return (byte & ContinuedBit) != 0;
}
// The bytes of the state that begins with this byte: 1 for a letter, 2 or 4 for an escape,
// 0 when no state begins so.
constexpr unsigned UnitBytes(unsigned first) {
    if (IsContinuation(first) || ((first & LastBit) != 0 && !IsLetterByte(first)))
        return 0;
    const unsigned code = ChainCode(first);
    return code < ShortEscape ? 1 : code < LongEscape ? 2 : code < LongEscape + 2 ? 4 : 0;
}

inline unsigned ByteOf(const std::byte* at) {
    return std::to_integer<unsigned>(*at);
}
// The unit of the state at `at`, which the check has found whole.
inline char16_t ChainUnitAt(const std::byte* at) {
    const unsigned code = ChainCode(ByteOf(at));
    if (code < ShortEscape)
        return static_cast<char16_t>(u'a' + code);
    const unsigned first = ChainCode(ByteOf(at + 1));
    if (code < LongEscape)
        return static_cast<char16_t>((code & 1u) << 5 | first);
    return static_cast<char16_t>((code & 1u) << 15 | first << 10 | ChainCode(ByteOf(at + 2)) << 5 |
                                 ChainCode(ByteOf(at + 3)));
}

// Appends the bytes of a chain state of this unit, without LastBit.
inline void AppendChainUnit(std::string& out, char16_t unit) {
    const auto put = [&out](unsigned byte) { out.push_back(static_cast<char>(byte)); };
    const auto continued = [&put](unsigned bits) {
        put(ChainBit | ContinuedBit | (bits & 31u) << LetterShift);
    };
    if (IsFoldedLetter(unit)) {
        put(ChainBit | unsigned(unit - u'a') << LetterShift);
    } else if (unit < ShortUnits) {
        put(ChainBit | (ShortEscape | unsigned{unit} >> 5) << LetterShift);
        continued(unit);
    } else {
        put(ChainBit | (LongEscape | unsigned{unit} >> 15) << LetterShift);
        continued(unsigned{unit} >> 10);
        continued(unsigned{unit} >> 5);
        continued(unit);
    }
}

// The states of chain bytes: one where each begins.
inline std::size_t ChainStatesOf(std::string_view bytes) {
    std::size_t states = 0;
    for (const char byte : bytes)
        states += IsContinuation(static_cast<unsigned char>(byte)) ? 0 : 1;
    return states;
}

// The states of the chain bytes [at, at + count), read one after another, each whole and
// in its one form; 0 when some is not. LastBit is for the caller to see to.
inline std::uint64_t CheckedChainStates(const std::byte* at, std::uint64_t count) {
    std::uint64_t states = 0;
    for (std::uint64_t i = 0; i < count; ++states) {
        const unsigned bytes = UnitBytes(ByteOf(at + i));
        if (bytes == 0 || count - i < bytes)
            return 0;
        for (unsigned k = 1; k < bytes; ++k) {
            if (!IsContinuation(ByteOf(at + i + k)))
                return 0;
        }
        if (bytes == MostUnitBytes) {
            const char16_t unit = ChainUnitAt(at + i);
            if (unit < ShortUnits || IsFoldedLetter(unit))
                return 0;
        }
        i += bytes;
    }
    return states;
}

} // namespace lexitile::layout
