#pragma once
// Turn order among the players in play.

namespace lexitile {

inline constexpr int MaxPlayers = 4;

// The player after prevPlayer in turn (0-based); from no player (-1) the turn goes to the
// first one.
int NextPlayer(int prevPlayer, int nbrPlayers);

// Whether the button of the player at playerIndex is enabled when the player-count group
// shows the item at itemIndex (item n means n + 1 players).
constexpr bool PlayerButtonEnabled(int playerIndex, int itemIndex) {
    return playerIndex <= itemIndex;
}

} // namespace lexitile
