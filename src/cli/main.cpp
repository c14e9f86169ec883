// lexitile-find: the word search from the command line, printing the lines the result box
// would show.

#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"
#include "search/result_order.h"
#include "search/search_engine.h"
#include "search/search_key.h"
#include "words/word_index.h"
#include "words/word_list.h"
#include "words/word_list_loader.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

// Exit statuses, as --help and the manual page tell them.
constexpr int Success = 0;
constexpr int InputRefused = 1; // a key or a line of standard input was refused, the rest done
constexpr int UsageError = 2;   // also: no usable word list, standard streams that fail

// A rack line of standard input longer than this is refused without being kept in memory.
constexpr qsizetype MaxInputLineBytes = qsizetype{1} << 20;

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

void printError(const QString& text) {
    std::fputs(lexitile::ShownOnTerminal(text).toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Which of the standard streams were closed when the program started. Each closed one is
// opened on /dev/null at once, before anything opens a file, so that no file the program
// opens later (the word list) can take its number and be read or written by mistake.
struct ClosedStreams {
    std::array<bool, 3> closed{};
    bool opened = true; // false when /dev/null could not stand in for one of them
    bool any() const { return closed[0] || closed[1] || closed[2] || !opened; }
};

ClosedStreams fillClosedStandardStreams() {
    ClosedStreams streams;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        streams.closed[static_cast<std::size_t>(fd)] = true;
        // The lower descriptors are all open by now, so this takes the number fd.
        const int stand = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (stand != fd) {
            streams.opened = false;
            if (stand >= 0)
                ::close(stand);
            return streams;
        }
    }
    return streams;
}

void reportClosedStreams(const ClosedStreams& streams) {
    static const char* const names[] = {"standard input", "standard output", "standard error"};
    for (std::size_t i = 0; i < streams.closed.size(); ++i) {
        if (streams.closed[i])
            printError(QStringLiteral("lexitile-find: %1 is closed").arg(names[i]));
    }
}

struct Options {
    QString wordsPath;
    QString rack;
    QStringList keys;
    lexitile::ResultOrder order = lexitile::ResultOrder::Found;
    bool json = false;
    bool check = false;  // the arguments are words to look up, not a rack and keys
    QStringList checked; // the words of --check, as written
    bool help = false;
    bool version = false;
};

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

// True unless an argument before "--" names a list, or asks for help or the version: the
// search then reads the default list.
bool usesDefaultList(int argc, char* argv[]) {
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

// The folder of the running executable, links resolved, as the application object will
// tell it.
QString programFolder() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

// Returns the options, or nothing after reporting why the command line is unusable.
std::optional<Options> parseArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOptions(
        {WordsOption, HelpOption, VersionOption, OrderOption, JsonOption, CheckOption});
    if (!parser.parse(arguments)) {
        printError(QStringLiteral("lexitile-find: ") + refusal(parser, arguments));
        return std::nullopt;
    }
    Options options;
    options.help = parser.isSet(HelpOption);
    options.version = parser.isSet(VersionOption);
    if (parser.isSet(WordsOption)) {
        const QString path = parser.value(WordsOption);
        if (path.isEmpty()) {
            printError(QStringLiteral("lexitile-find: ") + valueNeeded(WordsOption));
            return std::nullopt;
        }
        // In full, so that a message about the list names the file exactly.
        options.wordsPath = QFileInfo(path).absoluteFilePath();
    }
    if (parser.isSet(OrderOption)) {
        const std::optional<lexitile::ResultOrder> order =
            lexitile::ResultOrderFromName(parser.value(OrderOption));
        if (!order) {
            printError(QStringLiteral("lexitile-find: %1, not %2")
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
            printError(
                QStringLiteral("lexitile-find: --order cannot go with --check (try --help)"));
            return std::nullopt;
        }
        if (positional.isEmpty()) {
            printError(QStringLiteral("lexitile-find: --check needs a word (try --help)"));
            return std::nullopt;
        }
        options.checked = positional;
        return options;
    }
    if (!options.help && !options.version && positional.isEmpty()) {
        printError(QStringLiteral("lexitile-find: no rack given (try --help)"));
        return std::nullopt;
    }
    if (!positional.isEmpty())
        options.rack = positional.takeFirst();
    options.keys = positional.isEmpty() ? QStringList{QStringLiteral("000")} : positional;
    return options;
}

struct RefusedKey {
    QString key;
    QString message;
};

struct JudgedKeys {
    QStringList usable;
    QList<RefusedKey> refused;
};

// The keys that every search uses: each is judged once, an invalid one reported then and
// left out, so a batch from standard input tells it once rather than for every rack.
JudgedKeys judgeKeys(const QStringList& keys) {
    JudgedKeys judged;
    for (const QString& key : keys) {
        lexitile::KeyLine parsed;
        if (lexitile::ParseKeyLine(key, parsed, [&](const QString& text) {
                printError(text);
                judged.refused.append({key, text});
            }))
            judged.usable.append(key);
    }
    return judged;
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

// Standard output through stdio, keeping the first failure to write so that the run can
// stop and end with it.
class Output {
public:
    bool failed() const { return m_failed; }
    QString failure() const { return m_failure; }

    void write(const QByteArray& bytes) {
        write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    // The lines in UTF-8, through one buffer kept from list to list: a batch of racks
    // prints millions of lines, nearly all of them ASCII.
    void writeLines(const QStringList& lines) {
        for (const QString& line : lines)
            gatherLine(line);
        writeGathered();
    }

    // Lines taken one at a time into the buffer of writeLines, and written together.
    void gatherLine(QStringView line) {
        char* const start = room(line.size() + 1);
        char* out = start;
        bool ascii = true;
        for (const QChar c : line) {
            ascii = ascii && c.unicode() < 0x80;
            *out++ = static_cast<char>(c.unicode());
        }
        if (!ascii) {
            const QByteArray encoded = line.toUtf8();
            out = std::copy(encoded.begin(), encoded.end(), room(encoded.size() + 1));
        }
        *out++ = '\n';
        m_gathered = static_cast<std::size_t>(out - m_bytes.data());
    }
    // The same for the word line of word, written straight from the word.
    void gatherWordLine(QStringView word) {
        const bool ascii =
            std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii) {
            gatherLine(lexitile::WordLine(word));
            return;
        }
        const int score = lexitile::WordScore(word);
        char* out =
            lexitile::WriteWordLine(word, score, room(lexitile::WordLineSize(word, score) + 1));
        *out++ = '\n';
        m_gathered = static_cast<std::size_t>(out - m_bytes.data());
    }
    void writeGathered() {
        write(m_bytes.data(), m_gathered);
        m_gathered = 0;
    }

    // A full disk often shows only when the last buffer is flushed, and a write to a file
    // on a network only when it is closed.
    bool close() {
        if (!m_failed && std::fflush(stdout) != 0)
            fail(errno);
        if (std::fclose(stdout) != 0 && !m_failed)
            fail(errno);
        return !m_failed;
    }

private:
    void write(const char* bytes, std::size_t size) {
        if (m_failed || size == 0)
            return;
        if (std::fwrite(bytes, 1, size, stdout) != size || std::ferror(stdout))
            fail(errno);
    }

    // Where `size` more bytes can follow what is gathered.
    char* room(qsizetype size) {
        const std::size_t needed = m_gathered + static_cast<std::size_t>(size);
        if (m_bytes.size() < needed)
            m_bytes.resize(std::max(needed, 2 * m_bytes.size()));
        return m_bytes.data() + m_gathered;
    }

    void fail(int error) {
        m_failed = true;
        m_failure = systemReason(error);
    }

    bool m_failed = false;
    QString m_failure;
    std::vector<char> m_bytes; // the buffer of writeLines: its first m_gathered bytes
    std::size_t m_gathered = 0;
};

// A search's lines taken into the output as the search makes them.
class GatheredLines final : public lexitile::ResultLines {
public:
    explicit GatheredLines(Output& output) : m_output(output) {}
    void headerLine(const QString& line) override { m_output.gatherLine(line); }
    void wordLine(QStringView word) override { m_output.gatherWordLine(word); }

private:
    Output& m_output;
};

// Standard input split into lines as a word list is (SplitWordListText): CR, LF and CR LF
// each end a line, read straight from descriptor 0. A line longer than MaxInputLineBytes
// (its end not counted) is read past and reported as too long, never kept whole.
class InputLines {
public:
    enum class Got { Line, TooLong, End, Failed };

    qint64 lineNumber() const { return m_lineNumber; }
    QString failure() const { return m_failure; }

    Got next(QByteArray& line) {
        line.clear();
        bool tooLong = false;
        bool started = false;
        for (;;) {
            if (m_at == m_filled) {
                if (!fill())
                    return m_failed ? Got::Failed : started ? finishLine(line, tooLong) : Got::End;
            }
            // The LF of a CR LF, which may come with the next read.
            if (std::exchange(m_afterCr, false) && m_buffer[m_at] == '\n') {
                ++m_at;
                continue;
            }
            started = true;
            const char* const from = m_buffer.data() + m_at;
            const char* const last = m_buffer.data() + m_filled;
            const char* const end =
                std::find_if(from, last, [](char c) { return c == '\n' || c == '\r'; });
            const auto length = static_cast<qsizetype>(end - from);
            if (!tooLong && line.size() + length > MaxInputLineBytes) {
                tooLong = true;
                line.clear();
                line.squeeze();
            }
            if (!tooLong)
                line.append(from, length);
            m_at += static_cast<std::size_t>(length);
            if (end != last) {
                m_afterCr = *end == '\r';
                ++m_at;
                return finishLine(line, tooLong);
            }
        }
    }

private:
    Got finishLine(QByteArray& line, bool tooLong) {
        ++m_lineNumber;
        if (tooLong) {
            line.clear();
            return Got::TooLong;
        }
        return Got::Line;
    }

    bool fill() {
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, m_buffer.data(), m_buffer.size());
            if (got > 0) {
                m_at = 0;
                m_filled = static_cast<std::size_t>(got);
                return true;
            }
            if (got == 0)
                return false;
            if (errno != EINTR) {
                m_failed = true;
                m_failure = systemReason(errno);
                return false;
            }
        }
    }

    std::array<char, 64 * 1024> m_buffer{};
    std::size_t m_at = 0;
    std::size_t m_filled = 0;
    bool m_afterCr = false; // the last line ended in CR
    qint64 m_lineNumber = 0;
    bool m_failed = false;
    QString m_failure;
};

// One key's block of a result list: its key and its word lines.
struct KeyBlock {
    QString key;
    QStringList wordLines;
};

QList<KeyBlock> keyBlocks(const QStringList& lines) {
    QList<KeyBlock> blocks;
    for (const QString& line : lines) {
        if (lexitile::IsHeaderLine(line))
            blocks.append({lexitile::KeyOfHeader(line).toString(), {}});
        else if (!blocks.isEmpty())
            blocks.last().wordLines.append(line);
    }
    return blocks;
}

QJsonArray wordsJson(const QStringList& wordLines) {
    QJsonArray words;
    for (const QString& line : wordLines) {
        const QStringView word = lexitile::WordOfLine(line);
        words.append(QJsonObject{{QStringLiteral("word"), word.toString()},
                                 {QStringLiteral("score"), lexitile::WordScore(word)}});
    }
    return words;
}

QByteArray compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What the run writes for each rack: its list in the chosen order; with --json, one
// document for the whole run, each rack on a line of its own, written as the rack is
// searched.
class Report {
public:
    Report(Output& output, const Options& options, const QList<RefusedKey>& refused, bool batch)
        : m_output(output), m_options(options), m_refused(refused), m_batch(batch) {}

    void begin() {
        if (!m_options.json)
            return;
        QJsonArray refused;
        for (const RefusedKey& key : m_refused)
            refused.append(QJsonObject{{QStringLiteral("key"), key.key},
                                       {QStringLiteral("message"), key.message}});
        QByteArray head = compactJson({{QStringLiteral("order"), ResultOrderName(m_options.order)},
                                       {QStringLiteral("refused"), refused}});
        head.chop(1); // the closing brace: the racks follow, written one by one
        m_output.write(head + ",\"racks\":[");
    }

    // Whether a rack's lines are written as the search finds them, with no list made first.
    bool takesLinesAsFound() const {
        return !m_options.json && m_options.order == lexitile::ResultOrder::Found;
    }
    // For takesLinesAsFound(): search(lines) hands the rack's lines to lines.
    template <typename Search> void rackAsFound(Search&& search) {
        GatheredLines lines(m_output);
        search(lines);
        if (m_batch)
            m_output.gatherLine({}); // the empty line after each rack's lines
        m_output.writeGathered();
    }

    void rack(const QString& rack, const QStringList& foundLines, qint64 lineNumber) {
        const QStringList lines = lexitile::OrderedResultLines(foundLines, m_options.order);
        if (m_options.json)
            writeJson(rackJson(rack, keyBlocks(lines)), lineNumber);
        else
            m_output.writeLines(lines);
        endRack();
    }

    void refusedLine(qint64 lineNumber, const QString& message) {
        if (m_options.json)
            writeJson({{QStringLiteral("refused"), message}}, lineNumber);
        endRack();
    }

    void end() {
        if (m_options.json)
            m_output.write(QByteArrayLiteral("\n]}\n"));
    }

private:
    static QJsonObject rackJson(const QString& rack, const QList<KeyBlock>& blocks) {
        QJsonArray keys;
        for (const KeyBlock& block : blocks)
            keys.append(QJsonObject{{QStringLiteral("key"), block.key},
                                    {QStringLiteral("words"), wordsJson(block.wordLines)}});
        return QJsonObject{{QStringLiteral("rack"), rack}, {QStringLiteral("keys"), keys}};
    }

    void writeJson(QJsonObject object, qint64 lineNumber) {
        if (m_batch)
            object.insert(QStringLiteral("line"), lineNumber);
        m_output.write((m_racks++ > 0 ? QByteArrayLiteral(",\n") : QByteArrayLiteral("\n")) +
                       compactJson(object));
    }

    // In a batch each rack's lines end with an empty line.
    void endRack() {
        if (m_batch && !m_options.json)
            m_output.write(QByteArrayLiteral("\n"));
    }

    Output& m_output;
    const Options& m_options;
    const QList<RefusedKey>& m_refused;
    const bool m_batch;
    qint64 m_racks = 0;
};

// What --check writes: a line for each word, "WORD: in the list" or "WORD: not in the list"
// (the word as written, escaped as messages are); with --json one document,
// {"checked": [{"word", "listed"}, ...]}, written as the words come.
class CheckReport {
public:
    CheckReport(Output& output, const lexitile::WordIndex& words, bool json)
        : m_output(output), m_words(words), m_json(json) {}

    bool anyMissing() const { return m_anyMissing; }

    void begin() {
        if (m_json)
            m_output.write(QByteArrayLiteral("{\"checked\":["));
    }

    void word(const QString& written) {
        const bool listed = m_words.contains(written);
        m_anyMissing = m_anyMissing || !listed;
        if (!m_json) {
            m_output.writeLines(
                {lexitile::ShownOnTerminal(written) +
                 (listed ? QStringLiteral(": in the list") : QStringLiteral(": not in the list"))});
            return;
        }
        m_output.write(
            (m_checked++ > 0 ? QByteArrayLiteral(",\n") : QByteArrayLiteral("\n")) +
            compactJson({{QStringLiteral("word"), written}, {QStringLiteral("listed"), listed}}));
    }

    void end() {
        if (m_json)
            m_output.write(QByteArrayLiteral("\n]}\n"));
    }

private:
    Output& m_output;
    const lexitile::WordIndex& m_words;
    const bool m_json;
    qint64 m_checked = 0;
    bool m_anyMissing = false;
};

// Ends the run: what was written is flushed, and a failure to write outweighs any status.
int finish(Output& output, int status) {
    if (!output.close()) {
        printError(QStringLiteral("lexitile-find: cannot write standard output: ") +
                   output.failure());
        return UsageError;
    }
    return status;
}

// Hands each line of standard input to take(line, lineNumber), and tells of a line too
// long to be taken, through tooLong(lineNumber, message), as well as on standard error.
// Stops early once the output fails. False when standard input cannot be read (told).
template <typename TakeLine, typename TooLong>
bool readInputLines(const Output& output, TakeLine&& take, TooLong&& tooLong) {
    InputLines input;
    QByteArray line;
    for (;;) {
        const InputLines::Got got = input.next(line);
        if (got == InputLines::Got::End)
            return true;
        if (got == InputLines::Got::Failed) {
            printError(QStringLiteral("lexitile-find: cannot read standard input: ") +
                       input.failure());
            return false;
        }
        if (got == InputLines::Got::TooLong) {
            const QString message =
                QStringLiteral("line %1 of standard input is longer than 1 MiB: refused")
                    .arg(input.lineNumber());
            printError(QStringLiteral("lexitile-find: ") + message);
            tooLong(input.lineNumber(), message);
        } else {
            take(QString::fromUtf8(line), input.lineNumber());
        }
        if (output.failed())
            return true;
    }
}

// --check: whether the list holds each word of the command line, or of standard input
// for "-". 0 when it holds them all, 1 when it lacks one or a line was refused.
int checkWords(const lexitile::WordIndex& words, const Options& options, Output& output) {
    CheckReport report(output, words, options.json);
    bool someRefused = false;
    bool read = true;
    report.begin();
    for (const QString& written : options.checked) {
        if (written != QLatin1String("-")) {
            report.word(written);
            continue;
        }
        read = readInputLines(
            output, [&](const QString& line, qint64) { report.word(line); },
            [&](qint64, const QString&) { someRefused = true; });
        if (!read)
            break;
    }
    report.end();
    if (!read) {
        finish(output, UsageError);
        return UsageError;
    }
    return finish(output, someRefused || report.anyMissing() ? InputRefused : Success);
}

// The whole run; main() stands guard over it.
int run(int argc, char* argv[]) {
    // Building an index takes tens of megabytes for a moment. This program ends soon after
    // its answer is out, and the system takes its memory back at the end in one go: each
    // large block handed back page by page while the answer waits would cost about as
    // much as taking it did.
    ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
    ::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    const ClosedStreams streams = fillClosedStandardStreams();
    if (streams.any()) {
        reportClosedStreams(streams);
        return UsageError;
    }

    // The kept index of the default list is read while the rest starts up, unless the
    // command line names another list or asks for no search.
    std::optional<lexitile::KeptIndexReadAhead> readAhead;
    if (usesDefaultList(argc, argv))
        readAhead.emplace([] {
            return lexitile::KeptIndexReadAhead::Where{
                lexitile::DefaultWordListPathBeside(programFolder()),
                lexitile::DefaultIndexCacheFolder()};
        });
    const QCoreApplication app(argc, argv);
    const std::optional<Options> options = parseArguments(QCoreApplication::arguments());
    if (!options)
        return UsageError;
    Output output;
    if (options->help || options->version) {
        output.write(options->help ? QByteArray(UsageText)
                                   : QByteArray("lexitile-find " LEXITILE_VERSION "\n"));
        return finish(output, Success);
    }

    const QString wordsPath =
        options->wordsPath.isEmpty() ? lexitile::DefaultWordListPath() : options->wordsPath;
    lexitile::WordIndex words;
    // The index of a list read for the first time is kept once the answer is out and
    // standard output closed, so that a reader of the answer does not wait for it.
    std::function<void()> keepIndex;
    {
        lexitile::TerminalProgress progress(wordsPath);
        lexitile::WordIndexOptions loadOptions;
        loadOptions.progress = progress.report();
        loadOptions.keepLater = true;
        loadOptions.giveBackMemory = false;
        loadOptions.readAhead = readAhead ? &*readAhead : nullptr;
        lexitile::WordIndexLoad list = lexitile::LoadWordIndex(wordsPath, loadOptions);
        progress.finish();
        if (!list.ok) {
            printError(QStringLiteral("lexitile-find: ") + list.errorText);
            return UsageError;
        }
        words = std::move(list.index);
        keepIndex = std::move(list.keep);
    }

    if (options->check) {
        const int code = checkWords(words, *options, output);
        keepIndex();
        return code;
    }

    const JudgedKeys keys = judgeKeys(options->keys);
    bool someRefused = !keys.refused.isEmpty();
    lexitile::FoundWordSet found;
    const lexitile::MessageSink showMessage = [](const QString& text) { printError(text); };
    const bool batch = options->rack == QLatin1String("-");
    Report report(output, *options, keys.refused, batch);
    const auto search = [&](const QString& written, qint64 lineNumber) {
        const QString rack = rackFromArgument(written);
        if (report.takesLinesAsFound()) {
            report.rackAsFound([&](lexitile::ResultLines& lines) {
                lexitile::SearchKeys(words, found, rack, keys.usable, showMessage, lines);
            });
            return;
        }
        report.rack(rack, lexitile::SearchKeys(words, found, rack, keys.usable, showMessage),
                    lineNumber);
    };
    const auto status = [&] { return someRefused ? InputRefused : Success; };

    report.begin();
    if (!batch) {
        search(options->rack, 0);
        report.end();
        const int code = finish(output, status());
        keepIndex();
        return code;
    }
    const bool read =
        readInputLines(output, search, [&](qint64 lineNumber, const QString& message) {
            report.refusedLine(lineNumber, message);
            someRefused = true;
        });
    report.end();
    if (!read) {
        finish(output, UsageError);
        return UsageError;
    }
    const int code = finish(output, status());
    keepIndex();
    return code;
}

} // namespace

int main(int argc, char* argv[]) {
    // A limit on the size of the files written (ulimit -f) makes the write that passes it
    // fail, as a full disk does, rather than end the program unheard: the index is then not
    // kept, and standard output tells its failure.
    std::signal(SIGXFSZ, SIG_IGN);
    // Running out of memory anywhere, reading the list, searching or writing, ends the run
    // with a sentence. What the sentence needs is on the stack: there is no memory left.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        static const char message[] = "lexitile-find: there is not enough memory to go on\n";
        (void)!::write(STDERR_FILENO, message, sizeof message - 1);
        return UsageError;
    }
}
