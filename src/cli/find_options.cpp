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

const char* const UsageText =
    "Usage: lexitile-find [--words FILE] [--order ORDER] [--json] [--] RACK [KEY ...]\n"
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

const QCommandLineOption WordsOption(QStringLiteral("words"), QString(), QStringLiteral("file"));
const QCommandLineOption HelpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
const QCommandLineOption VersionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")});
const QCommandLineOption OrderOption(QStringLiteral("order"), QString(), QStringLiteral("order"));
const QCommandLineOption JsonOption(QStringLiteral("json"));
const QCommandLineOption CheckOption(QStringLiteral("check"));

// What an option given without its value, or with an empty one, is told.
const std::array<std::pair<const QCommandLineOption*, const char*>, 2> ValueNeeded{{
    {&WordsOption, "--words needs a file name"},
    {&OrderOption, "--order needs found, score or alpha"},
}};

QString valueNeeded(const QCommandLineOption& option) {
    for (const auto& [each, needs] : ValueNeeded) {
        if (each == &option)
            return QString::fromUtf8(needs);
    }
    return {};
}

// The option as it was written, for the message: "-x" or "--name".
QString writtenOption(const QStringList& arguments, const QString& name) {
    const QString longForm = QStringLiteral("--") + name;
    const bool writtenLong = std::any_of(arguments.begin(), arguments.end(), [&](const QString& a) {
        return a == longForm || a.startsWith(longForm + u'=');
    });
    return writtenLong || name.size() > 1 ? longForm : QStringLiteral("-") + name;
}

// Why the parser refused the command line, in the program's own words where it has them.
QString refusal(const QCommandLineParser& parser, const QStringList& arguments) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("unknown option %1 (try --help)")
            .arg(writtenOption(arguments, unknown.constFirst()));
    // The parser takes any next argument as an option's value, so a value is missing only
    // after the last argument.
    for (const auto& [option, needs] : ValueNeeded) {
        if (arguments.constLast() == QStringLiteral("--") + option->names().constFirst())
            return QString::fromUtf8(needs);
    }
    return parser.errorText() + QStringLiteral(" (try --help)");
}

} // namespace

bool UsesDefaultList(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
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
    parser.addOptions(
        {WordsOption, HelpOption, VersionOption, OrderOption, JsonOption, CheckOption});
    if (!parser.parse(arguments)) {
        PrintError(QStringLiteral("lexitile-find: ") + refusal(parser, arguments));
        return std::nullopt;
    }
    Options options;
    options.help = parser.isSet(HelpOption);
    options.version = parser.isSet(VersionOption);
    if (parser.isSet(WordsOption)) {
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
    // "-" alone is a rack or a word list of standard input, never an option.
    QStringList positional = parser.positionalArguments();
    options.check = parser.isSet(CheckOption);
    if (options.check && !options.help && !options.version) {
        // A check lists no words to order: an order asked for would be dropped unseen.
        if (parser.isSet(OrderOption)) {
            PrintError(
                QStringLiteral("lexitile-find: --order cannot go with --check (try --help)"));
            return std::nullopt;
        }
        if (positional.isEmpty()) {
            PrintError(QStringLiteral("lexitile-find: --check needs a word (try --help)"));
            return std::nullopt;
        }
        options.checked = positional;
        return options;
    }
    if (!options.help && !options.version && positional.isEmpty()) {
        PrintError(QStringLiteral("lexitile-find: no rack given (try --help)"));
        return std::nullopt;
    }
    if (!positional.isEmpty())
        options.rack = positional.takeFirst();
    options.keys = positional.isEmpty() ? QStringList{QStringLiteral("000")} : positional;
    return options;
}

} // namespace lexitile::find
