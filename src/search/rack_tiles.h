#pragma once
// The rack as the search walks it: its characters by 1-based position, their folded
// units, and which positions hold the same character.

#include <QChar>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace lexitile {

class RackTiles {
public:
    explicit RackTiles(QStringView rack);

    int size() const { return static_cast<int>(m_rack.size()); }
    QChar at(int position) const { return m_rack[position - 1]; }
    bool isBlank(int position) const { return m_rack[position - 1] == u' '; }
    // The unit the index spells the character with; a surrogate stays as it is, to be
    // folded together with its partner.
    char16_t folded(int position) const { return m_folded[static_cast<std::size_t>(position)]; }
    int blankCount() const { return m_blankCount; }

    // The letter index 0..25 of the tile at position, or -1 when it is no letter tile.
    int letterAt(int position) const {
        const QChar c = at(position);
        return c >= u'A' && c <= u'Z' ? c.unicode() - u'A' : -1;
    }
    // How many tiles of each letter stand before position.
    using LetterCounts = std::array<std::uint16_t, 26>;
    const LetterCounts& lettersBefore(int position) const {
        return m_lettersBefore[static_cast<std::size_t>(position)];
    }

    // The positions holding one character, rising; one group for each distinct character.
    using Group = std::vector<int>;
    const Group& groupOf(int position) const {
        return m_groups[static_cast<std::size_t>(m_groupOf[static_cast<std::size_t>(position)])];
    }
    // The nearest earlier position holding the same character, or 0 when there is none.
    int previousTwin(int position) const {
        return m_previousTwin[static_cast<std::size_t>(position)];
    }
    // The group of the letter tile with index 0..25, or nullptr when the rack holds none.
    const Group* letterGroup(int letter) const {
        const int group = m_groupOfLetter[static_cast<std::size_t>(letter)];
        return group < 0 ? nullptr : &m_groups[static_cast<std::size_t>(group)];
    }
    // The groups of the characters that are not letter tiles: blanks, dots and the rest.
    const std::vector<const Group*>& otherGroups() const { return m_otherGroups; }

private:
    QStringView m_rack;
    std::vector<char16_t> m_folded; // by position; [0] unused
    int m_blankCount = 0;
    std::vector<LetterCounts> m_lettersBefore; // by position 1..size() + 1
    std::vector<Group> m_groups;
    std::vector<int> m_groupOf;      // by position; [0] unused
    std::vector<int> m_previousTwin; // by position; [0] unused
    std::array<int, 26> m_groupOfLetter{};
    std::vector<const Group*> m_otherGroups;
};

} // namespace lexitile
