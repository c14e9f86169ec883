// lexitile-find: the word search from the command line, printing the lines the result box
// would show.

#include "cli/terminal_progress.h"
#include "search/search_engine.h"
#include "search/search_key.h"
#include "words/word_index.h"
#include "words/word_list.h"
#include "words/word_list_loader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Exit statuses, as --help and the manual page tell them.
constexpr int Success = 0;
constexpr int InputRefused = 1; // a key or a line of standard input was refused, the rest done
constexpr int UsageError = 2;   // also: no usable word list, standard streams that fail

// A rack line of standard input longer than this is refused without being kept in memory.
constexpr qsizetype MaxInputLineBytes = qsizetype{1} << 20;

const char* const UsageText =
    "Usage: lexitile-find [--words FILE] [--] RACK [KEY ...]\n"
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
    "  --            ends the options: what follows is the rack and the keys\n"
    "  -h, --help    show this text\n"
    "  --version     show the program's name and version\n"
    "\n"
    "Exit status:\n"
    "  0  all went well\n"
    "  1  some key, or some line of standard input, was refused (each is told on\n"
    "     standard error); the others were searched and their lists printed\n"
    "  2  a usage error; a word list that cannot be read or is refused; standard\n"
    "     input, output or error closed at the start; a failure to read standard\n"
    "     input or to write standard output\n";

// One character as the terminal may show it: every control character and every invisible
// format character (such as a right-to-left override) is written as an escape, so that a
// key or a file name can neither move the cursor nor recolour or reorder what is shown.
void appendShown(QString& shown, char32_t c) {
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Control && c <= 0xFF) {
        shown += QStringLiteral("\\x%1").arg(
            QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(2, u'0'));
    } else if (category == QChar::Other_Control || category == QChar::Other_Format ||
               category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
        shown += QStringLiteral("\\u{%1}").arg(QString::number(static_cast<uint>(c), 16).toUpper());
    } else {
        shown += QString::fromUcs4(&c, 1);
    }
}

QString shownOnTerminal(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        appendShown(shown, c);
    return shown;
}

void printError(const QString& text) {
    std::fputs(shownOnTerminal(text).toUtf8().constData(), stderr);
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
    bool help = false;
    bool version = false;
};

// Returns the options, or nothing after reporting why the command line is unusable.
std::optional<Options> parseArguments(const QStringList& arguments) {
    Options options;
    bool haveRack = false;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // "-" alone is a rack (standard input), never an option.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.startsWith(u'-');
        if (!isOption) {
            if (!haveRack) {
                options.rack = argument;
                haveRack = true;
            } else {
                options.keys.append(argument);
            }
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument == QLatin1String("--version")) {
            options.version = true;
        } else if (argument == QLatin1String("--words") ||
                   argument.startsWith(QLatin1String("--words="))) {
            const bool joined = argument.size() > 7;
            if (!joined && ++i == arguments.size()) {
                printError(QStringLiteral("lexitile-find: --words needs a file name"));
                return std::nullopt;
            }
            const QString path = joined ? argument.mid(8) : arguments[i];
            if (path.isEmpty()) {
                printError(QStringLiteral("lexitile-find: --words needs a file name"));
                return std::nullopt;
            }
            // In full, so that a message about the list names the file exactly.
            options.wordsPath = QFileInfo(path).absoluteFilePath();
        } else {
            printError(
                QStringLiteral("lexitile-find: unknown option %1 (try --help)").arg(argument));
            return std::nullopt;
        }
    }
    if (!options.help && !options.version && !haveRack) {
        printError(QStringLiteral("lexitile-find: no rack given (try --help)"));
        return std::nullopt;
    }
    if (options.keys.isEmpty())
        options.keys.append(QStringLiteral("000"));
    return options;
}

// The keys that every search uses: each is judged once, an invalid one reported then and
// left out, so a batch from standard input tells it once rather than for every rack.
QStringList usableKeys(const QStringList& keys, bool& someRefused) {
    QStringList usable;
    for (const QString& key : keys) {
        lexitile::KeyLine parsed;
        if (lexitile::ParseKeyLine(key, parsed, [&someRefused](const QString& text) {
                printError(text);
                someRefused = true;
            }))
            usable.append(key);
    }
    return usable;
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
        if (m_failed)
            return;
        const auto size = static_cast<std::size_t>(bytes.size());
        if (std::fwrite(bytes.constData(), 1, size, stdout) != size || std::ferror(stdout))
            fail(errno);
    }

    // The lines in UTF-8, through one buffer kept from list to list: a batch of racks
    // prints millions of lines, nearly all of them ASCII.
    void writeLines(const QStringList& lines) {
        m_bytes.resize(0);
        for (const QString& line : lines) {
            const qsizetype start = m_bytes.size();
            m_bytes.resize(start + line.size() + 1);
            char* out = m_bytes.data() + start;
            bool ascii = true;
            for (const QChar c : line) {
                ascii = ascii && c.unicode() < 0x80;
                *out++ = static_cast<char>(c.unicode());
            }
            if (!ascii) {
                m_bytes.resize(start);
                m_bytes += line.toUtf8();
                m_bytes += '\n';
            } else {
                *out = '\n';
            }
        }
        write(m_bytes);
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
    void fail(int error) {
        m_failed = true;
        m_failure = systemReason(error);
    }

    bool m_failed = false;
    QString m_failure;
    QByteArray m_bytes; // the buffer of writeLines
};

// Standard input split into lines ending in LF or CR LF, read straight from descriptor 0.
// A line longer than MaxInputLineBytes (its end not counted) is read past and reported as
// too long, never kept whole.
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
            started = true;
            const char* from = m_buffer.data() + m_at;
            const std::size_t left = m_filled - m_at;
            const auto* end = static_cast<const char*>(std::memchr(from, '\n', left));
            const std::size_t length = end ? static_cast<std::size_t>(end - from) : left;
            // One byte more than the limit may be the CR of a CR LF.
            if (!tooLong && line.size() + static_cast<qsizetype>(length) > MaxInputLineBytes + 1) {
                tooLong = true;
                line.clear();
                line.squeeze();
            }
            if (!tooLong)
                line.append(from, static_cast<qsizetype>(length));
            m_at += length;
            if (end) {
                ++m_at;
                return finishLine(line, tooLong);
            }
        }
    }

private:
    Got finishLine(QByteArray& line, bool tooLong) {
        ++m_lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        if (tooLong || line.size() > MaxInputLineBytes) {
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
    qint64 m_lineNumber = 0;
    bool m_failed = false;
    QString m_failure;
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

} // namespace

int main(int argc, char* argv[]) {
    const ClosedStreams streams = fillClosedStandardStreams();
    if (streams.any()) {
        reportClosedStreams(streams);
        return UsageError;
    }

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
        lexitile::WordIndexLoad list = lexitile::LoadWordIndex(wordsPath, loadOptions);
        progress.finish();
        if (!list.ok) {
            printError(QStringLiteral("lexitile-find: ") + list.errorText);
            return UsageError;
        }
        words = std::move(list.index);
        keepIndex = std::move(list.keep);
    }

    bool someRefused = false;
    const QStringList keys = usableKeys(options->keys, someRefused);
    lexitile::FoundWordSet found;
    const lexitile::MessageSink showMessage = [](const QString& text) { printError(text); };
    const auto search = [&](const QString& written) {
        return lexitile::SearchKeys(words, found, rackFromArgument(written), keys, showMessage);
    };
    const auto status = [&someRefused] { return someRefused ? InputRefused : Success; };

    if (options->rack != QLatin1String("-")) {
        output.writeLines(search(options->rack));
        const int code = finish(output, status());
        keepIndex();
        return code;
    }
    InputLines input;
    QByteArray line;
    for (;;) {
        const InputLines::Got got = input.next(line);
        if (got == InputLines::Got::End)
            break;
        if (got == InputLines::Got::Failed) {
            printError(QStringLiteral("lexitile-find: cannot read standard input: ") +
                       input.failure());
            finish(output, UsageError);
            return UsageError;
        }
        if (got == InputLines::Got::TooLong) {
            printError(QStringLiteral("lexitile-find: line %1 of standard input is longer than "
                                      "1 MiB: refused")
                           .arg(input.lineNumber()));
            someRefused = true;
        } else {
            output.writeLines(search(QString::fromUtf8(line)));
        }
        output.write(QByteArrayLiteral("\n"));
        if (output.failed())
            break;
    }
    const int code = finish(output, status());
    keepIndex();
    return code;
}
