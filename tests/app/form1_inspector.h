/*
 * Static pass-throughs that let tests read TForm1's private fields and run its private steps, such
 * as dealing a rack or starting the clock. It holds no state: each call acts at once on the form
 * it is given.
 */
#pragma once
// Read and write access to the main window's private game state, for tests only.

#include "app/form1.h"

#include <QString>

namespace lexitile {

class TForm1Inspector {
public:
    static int curPlayer(const TForm1& f) { return f.CurPlayer; }
    static int prevPlayer(const TForm1& f) { return f.PrevPlayer; }
    static int nbrPlayers(const TForm1& f) { return f.NbrPlayers; }
    static int tilesLeft(const TForm1& f) { return f.TilesLeft; }
    static int tileTotal(const TForm1& f) { return f.TileTotal; }
    static bool wordPlayed(const TForm1& f) { return f.WordPlayed; }
    static void setWordPlayed(TForm1& f, bool played) { f.WordPlayed = played; }
    // This and foundWords hand out references into the form, so they show later changes and must
    // not outlive it.
    static const WordIndex& wordList(const TForm1& f) { return f.WordList; }
    static const FoundWordSet& foundWords(const TForm1& f) { return f.FoundWords; }
    static QDateTime turnEnd(const TForm1& f) { return f.TurnEnd; }
    static bool activatedOnce(const TForm1& f) { return f.m_activatedOnce; }

    // A saved rack's seven slots as a string, NUL slots included.
    static QString savedRack(const TForm1& f, int player) {
        // Built slot by slot, so a NUL in the middle neither ends the string nor is dropped.
        QString rackSlots;
        for (QChar c : f.PlayerTiles[static_cast<std::size_t>(player)])
            rackSlots.append(c);
        return rackSlots;
    }
    // Writes all seven slots: "CAT" fills the first three and puts NUL in the other four. Letters
    // past the seventh are ignored.
    static void setSavedRack(TForm1& f, int player, const QString& rackSlots) {
        for (int i = 0; i < 7; ++i)
            f.PlayerTiles[static_cast<std::size_t>(player)][static_cast<std::size_t>(i)] =
                i < rackSlots.size() ? rackSlots.at(i) : QChar(0);
    }
    static void resetBoard(TForm1& f) { f.ResetBoard(); }
    static void showRack(TForm1& f, const QString& rack) { f.ShowRack(rack); }
    static void startClock(TForm1& f) { f.StartClock(); }
    static void stopClock(TForm1& f) { f.StopClock(); }
    static void refillRack(TForm1& f) { f.RefillRack(); }
};

} // namespace lexitile
