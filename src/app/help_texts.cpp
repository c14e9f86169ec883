/*
 * Holds the window's fixed help wording as lists of hand-wrapped strings and turns such a list
 * into one block of text. The four list functions take no input and keep no state, so every call
 * builds a fresh list with the same content. One entry stands for one line, an empty entry for the
 * blank line between two paragraphs, and entry order is reading order. Line breaks are added by
 * MemoText alone, so the entries carry none of their own.
 */
#include "app/help_texts.h"

namespace lexitile {

// The wrapping is by hand: a sentence runs on over several entries, so a changed word can mean
// moving words between neighbouring entries.
QStringList GeneralHelpLines() {
    return {
        QStringLiteral("Here's a Lexitile \"helper\" program to"),
        QStringLiteral("search for the best word from the"),
        QStringLiteral("\"Official Lexitile Word List\" to play "),
        QStringLiteral("when given a set of tiles and some "),
        QStringLiteral("information about where they might "),
        QStringLiteral("hook in to the existing board."),
        QStringLiteral(""),
        QStringLiteral("For this version, the program can be "),
        QStringLiteral("used as a fast dictionary lookup helper "),
        QStringLiteral("if users enter their tile letters and "),
        QStringLiteral("where words might be formed on the "),
        QStringLiteral("board as described in the \"Intersecting "),
        QStringLiteral("Letters\" section at right.  \"Search "),
        QStringLiteral("words\" button will return a list of eligible "),
        QStringLiteral("words,  Clicking on the word to use will "),
        QStringLiteral("remove used tiles from the player's tile "),
        QStringLiteral("set."),
        QStringLiteral(""),
        QStringLiteral("If playing with a physical board and"),
        QStringLiteral("tiles, each player could use a "),
        QStringLiteral("dedicated laptop,  Or a single Laptop "),
        QStringLiteral("can be used if each player clicks "),
        QStringLiteral("\"Select next player\" button to hide her "),
        QStringLiteral("tiles before passing it to the next "),
        QStringLiteral("player."),
        QStringLiteral(""),
        QStringLiteral("Clicking in search results on the word to "),
        QStringLiteral("be played will remove used tiles from the "),
        QStringLiteral("player's set of tiles. If a single computer is "),
        QStringLiteral("used, the program can also simulate "),
        QStringLiteral("drawing tiles randomly by double clicking "),
        QStringLiteral("on the player's letter set to fill it to 7 letters "),
        QStringLiteral("after deleting tiles used."),
    };
}

// The double click described here runs MyLettersDblClick, which Ctrl+D triggers too, so a change
// to that refill has to be matched in this wording.
QStringList PlayerHelpLines() {
    return {
        QStringLiteral("Select player and enter or "),
        QStringLiteral("update 7 tile letters in the text "),
        QStringLiteral("area below.  Letters may be "),
        QStringLiteral("keyed into the text letter set "),
        QStringLiteral("area or selected fron the tile "),
        QStringLiteral("grid by clicking tiles there. "),
        QStringLiteral("Double click letter set to draw "),
        QStringLiteral("random tiles from the tile grid to "),
        QStringLiteral("refill back to 7.  Availability of "),
        QStringLiteral("letters entered by keying will not "),
        QStringLiteral("be verfiied or removed from the "),
        QStringLiteral("tile grid.  Grid below text shows "),
        QStringLiteral("tile values for the current letter "),
        QStringLiteral("set.  Tiles for each player are "),
        QStringLiteral("saved from turn to turn."),
    };
}

// Describes the line format that SearchBtnClick hands to ParseKeyLine, one key per line: in 2F3
// the 2 limits the tiles before the F and the 3 those after it. A change to that format needs a
// change here as well.
QStringList SearchKeyHelpLines() {
    return {
        QStringLiteral("Enter available board letters below, 1"),
        QStringLiteral("letter per line.  Include number of usable "),
        QStringLiteral("spaces left and right (or above and "),
        QStringLiteral("below).  e,g, 2F3 means I can place 0, "),
        QStringLiteral("1, or 2 of my tiles before \"'F\" and 0,1,2, "),
        QStringLiteral("or 3 letters after.  "),
        QStringLiteral(""),
        QStringLiteral("Enter 1 letter set per line.Enter '000' to "),
        QStringLiteral("find initial game word with no "),
        QStringLiteral("intersections.  Entries below are "),
        QStringLiteral("samples used for testing."),
    };
}

// The click promised here works once per search: Memo2Click sets WordPlayed after taking the tiles
// and refuses further clicks while it is set, and SearchBtnClick clears it.
QStringList ResultsHelpLines() {
    return {
        QStringLiteral("Words found are listed above "),
        QStringLiteral("with their \"raw\" scores, no double "),
        QStringLiteral("or triple word or letter scores are "),
        QStringLiteral("included since program does not "),
        QStringLiteral("have that  information."),
        QStringLiteral(""),
        QStringLiteral("Click on any word to remove its "),
        QStringLiteral("letters from yout set of tiles.  "),
    };
}

QString MemoText(const QStringList& lines) {
    QString text;
    // The break is appended after the last line too, which a plain join would leave out: "a" and
    // "b" become "a\nb\n", four characters. An empty entry adds just its break, and an empty list
    // gives an empty string.
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace lexitile
