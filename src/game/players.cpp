/*
 * Turn arithmetic that wraps: with four players, 3 gives 0.
 */
#include "game/players.h"

namespace lexitile {

int NextPlayer(int prevPlayer, int nbrPlayers) {
    if (nbrPlayers <= 0)
        return 0;
    return (prevPlayer + 1) % nbrPlayers;
}

} // namespace lexitile
