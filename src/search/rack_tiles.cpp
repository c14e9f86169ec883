/*
 * Works out in one pass over the rack what the walks would otherwise recompute at each step:
 * folded units, letter counts before each position, and the positions sharing a character. The
 * rack is kept as a view, so its text must outlive this object. For "ABA" the groups are {1, 3}
 * and {2}, and position 3 has previous twin 1.
 */
#include "search/rack_tiles.h"

#include "words/word_index.h"

#include <algorithm>
#include <map>

namespace lexitile {

namespace {

bool isLetterTile(QChar c) {
    return c >= u'A' && c <= u'Z';
}

} // namespace

RackTiles::RackTiles(QStringView rack)
    : m_rack(rack), m_folded(static_cast<std::size_t>(rack.size()) + 1),
      m_lettersBefore(static_cast<std::size_t>(rack.size()) + 2),
      m_groupOf(static_cast<std::size_t>(rack.size()) + 1, 0),
      m_previousTwin(static_cast<std::size_t>(rack.size()) + 1, 0) {
    m_groupOfLetter.fill(-1);
    std::map<char16_t, int> groupOfChar;
    for (int p = 1; p <= size(); ++p) {
        const QChar c = at(p);
        m_folded[static_cast<std::size_t>(p)] = FoldUnit(c.unicode());
        m_blankCount += c == u' ' ? 1 : 0;
        LetterCounts& after = m_lettersBefore[static_cast<std::size_t>(p) + 1];
        // Slot p + 1 starts as a copy of slot p, so each slot counts the tiles strictly before its
        // position; the last slot covers the whole rack.
        after = m_lettersBefore[static_cast<std::size_t>(p)];
        if (isLetterTile(c))
            ++after[c.unicode() - u'A'];
        const auto [entry, added] =
            groupOfChar.try_emplace(c.unicode(), static_cast<int>(m_groups.size()));
        if (added)
            m_groups.emplace_back();
        Group& twins = m_groups[static_cast<std::size_t>(entry->second)];
        if (!twins.empty())
            m_previousTwin[static_cast<std::size_t>(p)] = twins.back();
        twins.push_back(p);
        m_groupOf[static_cast<std::size_t>(p)] = entry->second;
    }
    // In the order of the characters, so that the walks meet the groups in a fixed order.
    for (const auto& [unit, group] : groupOfChar) {
        if (isLetterTile(QChar(unit)))
            m_groupOfLetter[unit - u'A'] = group;
        else
            m_otherGroups.push_back(&m_groups[static_cast<std::size_t>(group)]);
    }
}

} // namespace lexitile
