/*
 * Turns the command line into Options, or prints one message and gives nothing. ParseArguments has
 * QCommandLineParser split the arguments, then checks the values in a fixed order and stops at the
 * first fault, so a command line with several faults is told of one only. The option objects below
 * are shared by the parser, the table of messages and the checks, and the table finds them by
 * address. UsesDefaultList stands apart: it scans the raw arguments without the parser.
 */
#include "cli/find_options.h"

#include "cli/standard_streams.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace lexitile::find {

// The options below carry no descriptions of their own, so this text has to be kept in step with
// them by hand, as do the messages in ValueNeeded.
const char* const UsageText =
    "Usage: lexitile-find [--words FILE] [--order ORDER] [--json] [FILTER ...]\n"
    "                     [--] RACK [KEY ...]\n"
    "       lexitile-find [--words FILE] [--json] --check [--] WORD ...\n"
    "\n"
    "Lists every word of the word list that RACK can form for each KEY, with its raw\n"
    "score, under one header line per key, exactly as the result box shows them.\n"
    "\n"
    "  RACK          the tiles as in the rack box: letters (any case), a space or \"?\"\n"
    "                for a blank, \".\" for an empty slot; \"-\" reads one rack a line\n"
    "                from standard input and prints each list followed by an empty line\n"
    "                (a line over 1 MiB is refused and its list left empty)\n"
    "  KEY           a key line such as 2F3 (up to 2 tiles before a board F, up to 3\n"
    "                after it) or 000 (an opening word); 000 when none is given\n"
    "  --words FILE  the word list to read; default: your own list,\n"
    "                $XDG_DATA_HOME/lexitile/Allwords.txt (~/.local/share/lexitile/\n"
    "                when XDG_DATA_HOME is not set), when there is one, else the\n"
    "                Allwords.txt beside the program\n"
    "  --order ORDER the order of each key's words under its header line: found (as\n"
    "                the search finds them, the default), score (highest score first,\n"
    "                equal scores as found) or alpha (A to Z)\n"
    "  FILTER        keeps some of each key's words; filters combine, every key keeps\n"
    "                its header line, and the lines kept are the unfiltered lines that\n"
    "                pass, in the same order:\n"
    "    --pattern P       the words that P matches whole, in any case: \"?\" is one\n"
    "                      letter, \"*\" any run of letters (none too), a letter itself\n"
    "    --min-length N    the words of N letters or more\n"
    "    --max-length N    the words of N letters or fewer\n"
    "    --contains LETTERS  the words that hold these letters, each as many times as\n"
    "                      it is given (EE: two E's)\n"
    "  --json        one JSON document: the order, the refused keys with their\n"
    "                messages, and for each rack its keys with their words and scores\n"
    "  --check       tell for each WORD whether the word list holds it (compared in\n"
    "                any case, as the search compares); \"-\" reads one word a line\n"
    "                from standard input\n"
    "  --            ends the options: what follows is the rack and the keys (the\n"
    "                words, with --check)\n"
    "  -h, --help    show this text\n"
    "  -v, --version show the program's name and version\n"
    "\n"
    "Exit status:\n"
    "  0  all went well\n"
    "  1  some key, or some line of standard input, was refused (each is told on\n"
    "     standard error); the others were searched and their lists printed;\n"
    "     with --check: some word is not in the list (or some line was refused)\n"
    "  2  a usage error; a word list that cannot be read or is refused; standard\n"
    "     input, output or error closed at the start; a failure to read standard\n"
    "     input or to write standard output; not enough memory to go on\n";

namespace {

// The third argument, the value's name, is what makes the parser expect a value; an option built
// without one is a plain flag, and the parser refuses a value written to it with "=".
const QCommandLineOption WordsOption(QStringLiteral("words"), QString(), QStringLiteral("file"));
const QCommandLineOption HelpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
const QCommandLineOption VersionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")});
const QCommandLineOption OrderOption(QStringLiteral("order"), QString(), QStringLiteral("order"));
const QCommandLineOption JsonOption(QStringLiteral("json"));
const QCommandLineOption CheckOption(QStringLiteral("check"));
const QCommandLineOption PatternOption(QStringLiteral("pattern"), QString(),
                                       QStringLiteral("pattern"));
const QCommandLineOption MinLengthOption(QStringLiteral("min-length"), QString(),
                                         QStringLiteral("n"));
const QCommandLineOption MaxLengthOption(QStringLiteral("max-length"), QString(),
                                         QStringLiteral("n"));
const QCommandLineOption ContainsOption(QStringLiteral("contains"), QString(),
                                        QStringLiteral("letters"));
// The options that --check refuses; a new filter option belongs here as well as in readFilter.
const std::array<const QCommandLineOption*, 4> FilterOptions{&PatternOption, &MinLengthOption,
                                                             &MaxLengthOption, &ContainsOption};

// What an option given without its value, or with an empty one, is told.
const std::array<std::pair<const QCommandLineOption*, const char*>, 6> ValueNeeded{{
    {&WordsOption, "--words needs a file name"},
    {&OrderOption, "--order needs found, score or alpha"},
    {&PatternOption, "--pattern needs a pattern"},
    {&MinLengthOption, "--min-length needs a number of letters"},
    {&MaxLengthOption, "--max-length needs a number of letters"},
    {&ContainsOption, "--contains needs letters"},
}};

// Compares addresses, so it has to be given one of the option objects above and not a copy; an
// option that is not in the table gives an empty string.
QString valueNeeded(const QCommandLineOption& option) {
    for (const auto& [each, needs] : ValueNeeded) {
        if (each == &option)
            return QString::fromUtf8(needs);
    }
    return {};
}

// The option as it was written, for the message: "-x" or "--name".
QString writtenOption(const QStringList& arguments, const QString& name) {
    // The parser reports a name without its dashes, so the arguments are searched for the long
    // form, alone or with "=value".
    const QString longForm = QStringLiteral("--") + name;
    const bool writtenLong = std::any_of(arguments.begin(), arguments.end(), [&](const QString& a) {
        return a == longForm || a.startsWith(longForm + u'=');
    });
    // Only a one-letter name can be in doubt: x is told as "--x" if it was written so, else as
    // "-x". The parser reads letters after a single dash as separate options, so "-json" is told
    // as "-j".
    return writtenLong || name.size() > 1 ? longForm : QStringLiteral("-") + name;
}

// Why the parser refused the command line, in the program's own words where it has them.
QString refusal(const QCommandLineParser& parser, const QStringList& arguments) {
    // Unknown options come first, and only the first of them is told, even if a value is missing
    // as well.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("unknown option %1 (try --help)")
            .arg(writtenOption(arguments, unknown.constFirst()));
    // The parser takes any next argument as an option's value, so a value is missing only
    // after the last argument.
    for (const auto& [option, needs] : ValueNeeded) {
        // The list has to hold at least the program's name, since constLast needs an element. With
        // "--order" as the last argument the table's text is told; "--order=" does not come here,
        // as the parser takes it as an empty value.
        if (arguments.constLast() == QStringLiteral("--") + option->names().constFirst())
            return QString::fromUtf8(needs);
    }
    // What is left is told in Qt's words, such as a value given to a flag: "--json=x".
    return parser.errorText() + QStringLiteral(" (try --help)");
}

// A number of letters for --min-length or --max-length: 0 and up, written in digits.
std::optional<int> letterCount(const QCommandLineParser& parser, const QCommandLineOption& option) {
    // An option given more than once counts with its last value.
    const QString written = parser.value(option);
    bool ok = false;
    const int count = written.toInt(&ok);
    // toInt alone would take a sign, as in "+5" or "-3", so each character has to be a digit too.
    // A number too large for an int, such as 3000000000, is all digits but fails in toInt.
    const bool digits =
        !written.isEmpty() &&
        std::all_of(written.begin(), written.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !digits) {
        // The table's text is the start of the message: "--min-length needs a number of letters,
        // not abc".
        PrintError(QStringLiteral("lexitile-find: %1, not %2").arg(valueNeeded(option), written));
        return std::nullopt;
    }
    return count;
}

// The filters of the command line, or nothing after telling why they cannot be.
std::optional<ResultFilter> readFilter(const QCommandLineParser& parser) {
    ResultFilter filter;
    // An empty pattern or set of letters means no filter further on, so one given empty on purpose
    // has to be refused here or it would be dropped unseen.
    for (const QCommandLineOption* option : {&PatternOption, &ContainsOption}) {
        if (parser.isSet(*option) && parser.value(*option).isEmpty()) {
            PrintError(QStringLiteral("lexitile-find: ") + valueNeeded(*option));
            return std::nullopt;
        }
    }
    // The parser gives an empty string for an option that was not set, which leaves this filter
    // off.
    filter.pattern = parser.value(PatternOption);
    if (const std::optional<QString> bad = BadPatternCharacter(filter.pattern)) {
        PrintError(QStringLiteral("lexitile-find: --pattern takes letters, ? and * only, not %1")
                       .arg(*bad));
        return std::nullopt;
    }
    filter.contains = parser.value(ContainsOption);
    if (const std::optional<QString> bad = BadLetter(filter.contains)) {
        PrintError(
            QStringLiteral("lexitile-find: --contains takes letters only, not %1").arg(*bad));
        return std::nullopt;
    }
    // Each option is paired with the field it fills; a field whose option is not given keeps its
    // default.
    for (const auto& [option, bound] : {std::pair{&MinLengthOption, &filter.minLength},
                                        std::pair{&MaxLengthOption, &filter.maxLength}}) {
        if (!parser.isSet(*option))
            continue;
        const std::optional<int> count = letterCount(parser, *option);
        if (!count)
            return std::nullopt;
        *bound = *count;
    }
    // 0 stands for no bound, so a minimum of 5 with a maximum of 0 passes, while 5 with 4 is
    // refused because no word could meet both. Equal bounds are allowed and keep a single length.
    if (filter.minLength > 0 && filter.maxLength > 0 && filter.minLength > filter.maxLength) {
        PrintError(QStringLiteral("lexitile-find: --min-length %1 is more than --max-length %2")
                       .arg(filter.minLength)
                       .arg(filter.maxLength));
        return std::nullopt;
    }
    return filter;
}

} // namespace

// False as soon as an argument names another list or asks for help or the version, true if none
// does. It checks no argument for errors; that is left to ParseArguments.
bool UsesDefaultList(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // What follows "--" is a rack, key or word even if it looks like an option, and a
        // "--words" before it would already have returned.
        if (argument == "--")
            return true;
        if (argument == "--words" || argument.starts_with("--words=") || argument == "--help" ||
            argument == "-h" || argument == "--version" || argument == "-v")
            return false;
    }
    return true;
}

std::optional<Options> ParseArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOptions({WordsOption, HelpOption, VersionOption, OrderOption, JsonOption, CheckOption,
                       PatternOption, MinLengthOption, MaxLengthOption, ContainsOption});
    // parse only reports a failure, where QCommandLineParser's process would print its own message
    // and end the program.
    if (!parser.parse(arguments)) {
        PrintError(QStringLiteral("lexitile-find: ") + refusal(parser, arguments));
        return std::nullopt;
    }
    Options options;
    // Help and version are only noted here for the caller to act on. They lift the checks of
    // filters, of --check and of a missing rack, but a bad --words or --order is still refused
    // beside them.
    options.help = parser.isSet(HelpOption);
    options.version = parser.isSet(VersionOption);
    if (parser.isSet(WordsOption)) {
        // A relative path is resolved against the directory that is current at this moment.
        const QString path = parser.value(WordsOption);
        if (path.isEmpty()) {
            PrintError(QStringLiteral("lexitile-find: ") + valueNeeded(WordsOption));
            return std::nullopt;
        }
        // In full, so that a message about the list names the file exactly.
        options.wordsPath = QFileInfo(path).absoluteFilePath();
    }
    if (parser.isSet(OrderOption)) {
        const std::optional<ResultOrder> order = ResultOrderFromName(parser.value(OrderOption));
        if (!order) {
            PrintError(QStringLiteral("lexitile-find: %1, not %2")
                           .arg(valueNeeded(OrderOption), parser.value(OrderOption)));
            return std::nullopt;
        }
        options.order = *order;
    }
    options.json = parser.isSet(JsonOption);
    // The filters are read before --check is looked at, so a bad filter value is told as such even
    // where the filter could not be used at all.
    if (!options.help && !options.version) {
        const std::optional<ResultFilter> filter = readFilter(parser);
        if (!filter)
            return std::nullopt;
        options.filter = *filter;
    }
    // "-" alone is a rack or a word list of standard input, never an option.
    QStringList positional = parser.positionalArguments();
    options.check = parser.isSet(CheckOption);
    // A check returns from inside this block, with rack and keys left at their defaults. Beside
    // --help or --version the block is passed over, so check may be set while checked is empty.
    if (options.check && !options.help && !options.version) {
        // A check lists no words to order: an order asked for would be dropped unseen.
        if (parser.isSet(OrderOption)) {
            PrintError(
                QStringLiteral("lexitile-find: --order cannot go with --check (try --help)"));
            return std::nullopt;
        }
        // Nor are there words to filter.
        for (const QCommandLineOption* filter : FilterOptions) {
            if (parser.isSet(*filter)) {
                PrintError(QStringLiteral("lexitile-find: --%1 cannot go with --check (try --help)")
                               .arg(filter->names().constFirst()));
                return std::nullopt;
            }
        }
        if (positional.isEmpty()) {
            PrintError(QStringLiteral("lexitile-find: --check needs a word (try --help)"));
            return std::nullopt;
        }
        // Every positional argument is a word here, a "-" among them.
        options.checked = positional;
        return options;
    }
    if (!options.help && !options.version && positional.isEmpty()) {
        PrintError(QStringLiteral("lexitile-find: no rack given (try --help)"));
        return std::nullopt;
    }
    // The list can be empty here only with --help or --version, and takeFirst must not be called
    // on an empty list.
    if (!positional.isEmpty())
        options.rack = positional.takeFirst();
    // takeFirst has removed the rack, so the rest are the keys: "CAT 2F3" gives the rack CAT and
    // the key 2F3, and "CAT" alone gives the key 000.
    options.keys = positional.isEmpty() ? QStringList{QStringLiteral("000")} : positional;
    return options;
}

} // namespace lexitile::find
