#pragma once
// lexitile-find's command line: its usage text, its options and how they are read.

#include "search/result_filter.h"
#include "search/result_order.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lexitile::find {

// Exit statuses, as --help and the manual page tell them.
inline constexpr int Success = 0;
inline constexpr int InputRefused =
    1;                               // a key or a line of standard input was refused, the rest done
inline constexpr int UsageError = 2; // also: no usable word list, standard streams that fail

extern const char* const UsageText;

struct Options {
    QString wordsPath;
    QString rack;
    QStringList keys;
    ResultOrder order = ResultOrder::Found;
    ResultFilter filter; // the words of each key's list that are printed
    bool json = false;
    bool check = false;  // the arguments are words to look up, not a rack and keys
    QStringList checked; // the words of --check, as written
    bool help = false;
    bool version = false;

    // "-": the racks are the lines of standard input.
    bool batch() const { return rack == QLatin1String("-"); }
};

// True unless an argument before "--" names a list, or asks for help or the version: the
// search then reads the default list.
bool UsesDefaultList(int argc, char* argv[]);

// Returns the options, or nothing after reporting on standard error why the command line is
// unusable.
std::optional<Options> ParseArguments(const QStringList& arguments);

} // namespace lexitile::find
