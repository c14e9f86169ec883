// lexitile-find: the word search from the command line, printing the lines the result box
// would show.
//
// find_options.h     the command line and the usage text
// standard_streams.h messages, standard output and the lines of standard input
// rack_report.h      what is written for each rack, made from its search's results
// result_text.h      the result list's lines, find_json.h the JSON document
// batch_runner.h     the racks of standard input searched side by side

#include "cli/batch_runner.h"
#include "cli/find_json.h"
#include "cli/find_options.h"
#include "cli/rack_report.h"
#include "cli/standard_streams.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"
#include "words/parallel_parts.h"
#include "words/word_index.h"
#include "words/word_list.h"
#include "words/word_list_loader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include <malloc.h>
#include <unistd.h>

namespace {

using namespace lexitile::find;

// The folder of the running executable, links resolved, as the application object will
// tell it.
QString programFolder() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

// Ends the run: what was written is flushed, and a failure to write outweighs any status.
int finish(Output& output, int status) {
    if (!output.close()) {
        PrintError(QStringLiteral("lexitile-find: cannot write standard output: ") +
                   output.failure());
        return UsageError;
    }
    return status;
}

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
            m_output.write(JsonCheckHead());
    }

    void word(const QString& written) {
        const bool listed = m_words.contains(written);
        m_anyMissing = m_anyMissing || !listed;
        if (m_json)
            m_output.write(JsonChecked(written, listed, m_checked++ == 0));
        else
            m_output.write((lexitile::ShownOnTerminal(written) +
                            (listed ? QStringLiteral(": in the list\n")
                                    : QStringLiteral(": not in the list\n")))
                               .toUtf8());
    }

    void end() {
        if (m_json)
            m_output.write(JsonTail());
    }

private:
    Output& m_output;
    const lexitile::WordIndex& m_words;
    const bool m_json;
    qint64 m_checked = 0;
    bool m_anyMissing = false;
};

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
        InputLines input;
        QByteArray line;
        for (;;) {
            const InputLines::Got got = NextToldLine(input, line);
            if (got == InputLines::Got::End || got == InputLines::Got::Failed) {
                read = got == InputLines::Got::End;
                break;
            }
            if (got == InputLines::Got::TooLong)
                someRefused = true;
            else
                report.word(QString::fromUtf8(line));
            if (output.failed())
                break;
        }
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

// A batch's lines: each rack searched by a report of the thread's own.
class RackLines final : public LineWriter {
public:
    RackLines(const lexitile::WordIndex& words, const QList<lexitile::KeyLine>& keys,
              const ReportForm& form)
        : m_report(words, keys, form) {}

    void write(const BatchLine& line, std::string& out) override {
        if (line.refused)
            m_report.refusedLine(line.number, out);
        else
            m_report.rack(QString::fromUtf8(line.bytes), line.number, out);
    }

private:
    RackReport m_report;
};

// The racks and keys of the command line searched: one rack, or those of standard input.
// The index is kept, by keepIndex, unless standard input could not be read.
int searchRacks(const lexitile::WordIndex& words, const Options& options, Output& output,
                const std::function<void()>& keepIndex) {
    const JudgedKeys keys = JudgeKeys(options.keys);
    const ReportForm form{options.order, options.filter, options.json, options.batch()};
    output.write(ReportHead(form, keys.refused));
    BatchEnd batch;
    if (options.batch()) {
        InputLines input;
        batch = RunBatch(
            input, output, [&] { return std::make_unique<RackLines>(words, keys.usable, form); },
            lexitile::UsableCores());
    } else {
        std::string out;
        RackReport(words, keys.usable, form).rack(options.rack, 0, out);
        output.write(out);
    }
    output.write(ReportTail(form));
    if (!batch.read) {
        finish(output, UsageError);
        return UsageError;
    }
    const int code =
        finish(output, !keys.refused.isEmpty() || batch.anyRefused ? InputRefused : Success);
    keepIndex();
    return code;
}

// The whole run; main() stands guard over it.
int run(int argc, char* argv[]) {
    // Building an index takes tens of megabytes for a moment. This program ends soon after
    // its answer is out, and the system takes its memory back at the end in one go: each
    // large block handed back page by page while the answer waits would cost about as
    // much as taking it did.
    ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
    ::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    const ClosedStreams streams = FillClosedStandardStreams();
    if (streams.any()) {
        ReportClosedStreams(streams);
        return UsageError;
    }

    // The kept index of the default list is read while the rest starts up, unless the
    // command line names another list or asks for no search.
    std::optional<lexitile::KeptIndexReadAhead> readAhead;
    if (UsesDefaultList(argc, argv))
        readAhead.emplace([] {
            return lexitile::KeptIndexReadAhead::Where{
                lexitile::DefaultWordListPathBeside(programFolder()),
                lexitile::DefaultIndexCacheFolder()};
        });
    const QCoreApplication app(argc, argv);
    const std::optional<Options> options = ParseArguments(QCoreApplication::arguments());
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
            PrintError(QStringLiteral("lexitile-find: ") + list.errorText);
            return UsageError;
        }
        words = std::move(list.index);
        keepIndex = std::move(list.keep);
    }

    if (!options->check)
        return searchRacks(words, *options, output, keepIndex);
    const int code = checkWords(words, *options, output);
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
