// lexitile-find: the word search from the command line, printing the lines the result box
// would show.

#include "search/search_engine.h"
#include "search/search_key.h"
#include "search/terminal_progress.h"
#include "search/word_index.h"
#include "search/word_list.h"
#include "search/word_list_loader.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int UsageError = 2;

const char* const UsageText =
    "Usage: lexitile-find [--words FILE] RACK [KEY ...]\n"
    "\n"
    "Lists every word of the word list that RACK can form for each KEY, with its raw\n"
    "score, under one header line per key, exactly as the result box shows them.\n"
    "\n"
    "  RACK          the tiles as in the rack box: letters (any case), a space or \"?\"\n"
    "                for a blank, \".\" for an empty slot; \"-\" reads one rack a line\n"
    "                from standard input and prints each list followed by an empty line\n"
    "  KEY           a key line such as 2F3 (up to 2 tiles before a board F, up to 3\n"
    "                after it) or 000 (an opening word); 000 when none is given\n"
    "  --words FILE  the word list to read; default: Allwords.txt beside the program\n"
    "  --help        show this text\n";

struct Options {
    QString wordsPath;
    QString rack;
    QStringList keys;
    bool help = false;
};

void printError(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

// Returns the options, or nothing after reporting why the command line is unusable.
std::optional<Options> parseArguments(const QStringList& arguments) {
    Options options;
    bool haveRack = false;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded &&
                   (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            options.help = true;
        } else if (!optionsEnded && argument == QLatin1String("--words")) {
            if (++i == arguments.size()) {
                printError(QStringLiteral("lexitile-find: --words needs a file name"));
                return std::nullopt;
            }
            options.wordsPath = arguments[i];
        } else if (!optionsEnded && argument.startsWith(QLatin1String("--words="))) {
            options.wordsPath = argument.mid(8);
        } else if (!optionsEnded && argument.startsWith(QLatin1String("--"))) {
            printError(QStringLiteral("lexitile-find: unknown option %1").arg(argument));
            return std::nullopt;
        } else if (!haveRack) {
            options.rack = argument;
            haveRack = true;
        } else {
            options.keys.append(argument);
        }
    }
    if (!options.help && !haveRack) {
        printError(QStringLiteral("lexitile-find: no rack given (try --help)"));
        return std::nullopt;
    }
    if (options.keys.isEmpty())
        options.keys.append(QStringLiteral("000"));
    return options;
}

// The rack as the rack box would hold it: letters in capitals, "?" a blank.
QString rackFromArgument(const QString& written) {
    QString rack = written;
    for (QChar& c : rack) {
        if (c == u'?')
            c = QChar(u' ');
        else if (c.isLower())
            c = c.toUpper();
    }
    return rack;
}

void printLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    const std::optional<Options> options = parseArguments(QCoreApplication::arguments());
    if (!options)
        return UsageError;
    if (options->help) {
        std::fputs(UsageText, stdout);
        return 0;
    }

    const QString wordsPath =
        options->wordsPath.isEmpty() ? lexitile::DefaultWordListPath() : options->wordsPath;
    lexitile::WordIndex words;
    {
        lexitile::TerminalProgress progress(wordsPath);
        lexitile::WordIndexOptions loadOptions;
        loadOptions.progress = progress.report();
        lexitile::WordIndexLoad list = lexitile::LoadWordIndex(wordsPath, loadOptions);
        progress.finish();
        if (!list.ok) {
            printError(QStringLiteral("lexitile-find: ") + list.errorText);
            return UsageError;
        }
        words = std::move(list.index);
    }

    lexitile::FoundWordSet found;
    const lexitile::MessageSink showMessage = [](const QString& text) { printError(text); };
    const auto search = [&](const QString& written) {
        return lexitile::SearchKeys(words, found, rackFromArgument(written), options->keys,
                                    showMessage);
    };

    if (options->rack != QLatin1String("-")) {
        printLines(search(options->rack));
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        printLines(search(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))));
        std::fputc('\n', stdout);
    }
    return 0;
}
