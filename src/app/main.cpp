// Lexitile Search: the window program.

#include "app/display_scaling.h"
#include "app/form1.h"
#include "app/seams.h"
#include "combinatorics/combo_set.h"
#include "words/word_list.h"

#include <QApplication>
#include <QByteArray>
#include <QByteArrayList>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

#include <unistd.h>

namespace {

constexpr int UsageError = 2; // also: no display to show the window on

void showGeneratorError(const char* message) {
    lexitile::seams().showMessage(QApplication::activeWindow(), QString::fromUtf8(message),
                                  lexitile::BoxIcon::None);
}

const QCommandLineOption& wordsOption() {
    static const QCommandLineOption option(
        QStringLiteral("words"),
        QStringLiteral("Read the word list from <file> instead of your own list in "
                       "$XDG_DATA_HOME/lexitile/ (~/.local/share/lexitile/) or the one "
                       "installed with the program."),
        QStringLiteral("file"));
    return option;
}

// Qt's own options, which QApplication takes out of the arguments once it exists. They are
// known to the parser too, so that the command line is judged before there is a display
// to make a QApplication with, and so that one left without its value is named as such.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption QtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"geometry", true},
    {"qwindowtitle", true},    {"title", true},
    {"qwindowicon", true},     {"icon", true},
    {"display", true},         {"name", true},
    {"visual", true},          {"session", true},
    {"style", true},           {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},
};

void describeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Lexitile Search: find every word your tiles can form on a "
                       "crossword board, with its raw score."));
    // "-style" is one option, as Qt reads it, not the letters s, t, y, l and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(wordsOption());
    for (const QtOption& qtOption : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qtOption.name));
        if (qtOption.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// What is wrong with the command line; nothing when it is sound.
std::optional<QString> usageProblem(QCommandLineParser& parser, const QStringList& arguments) {
    if (!parser.parse(arguments))
        return parser.errorText();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument '%1'")
            .arg(parser.positionalArguments().constFirst());
    if (parser.isSet(wordsOption()) && parser.value(wordsOption()).isEmpty())
        return QStringLiteral("--words needs a file name");
    return std::nullopt;
}

// The value of a Qt option given as "-name value" or "--name value", which QApplication
// takes for itself; empty when absent.
QByteArray qtOptionValue(int argc, char* argv[], const char* name) {
    QByteArray value;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        const char* written = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
        if (written[0] == '-' && std::strcmp(written + 1, name) == 0)
            value = argv[++i];
    }
    return value;
}

// Writes an answer to standard output; like lexitile-find, a failure to write it (a full
// disk, a closed pipe) is told and ends the program with a usage error.
int writeAnswer(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    const auto size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stdout) == size &&
                         std::fflush(stdout) == 0 && !std::ferror(stdout);
    const int error = errno;
    if (std::fclose(stdout) == 0 && written)
        return 0;
    std::fprintf(stderr, "Lexitile: cannot write standard output: %s\n",
                 std::strerror(written ? errno : error));
    return UsageError;
}

// Answers --help and --version, which must work where no window can be shown, before
// anything asks for a display. Nothing when the command line asks for neither.
std::optional<int> answerWithoutWindow(int argc, char* argv[]) {
    bool asked = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        for (const char* word : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            asked = asked || std::strcmp(argv[i], word) == 0;
    }
    if (!asked)
        return std::nullopt;
    const QCoreApplication probe(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(LEXITILE_VERSION));
    QCommandLineParser parser;
    describeOptions(parser);
    // A usage error elsewhere on the line does not stop an answer.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("version")))
        return writeAnswer(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                         QCoreApplication::applicationVersion()));
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return writeAnswer(parser.helpText());
    return std::nullopt;
}

// Whether a display server named by the environment (or by -display) can be there for
// one platform plugin. Platforms that need none, such as offscreen or vnc, are left to Qt.
bool platformFindsDisplay(const QByteArray& platform, const QByteArray& displayArgument) {
    const QByteArray name = platform.split(':').constFirst().trimmed();
    if (name == "xcb")
        return !displayArgument.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY");
    if (name.startsWith("wayland")) {
        QByteArray socket = qgetenv("WAYLAND_DISPLAY");
        if (socket.isEmpty())
            socket = "wayland-0";
        if (!socket.startsWith('/'))
            socket = qgetenv("XDG_RUNTIME_DIR") + '/' + socket;
        return QFileInfo::exists(QFile::decodeName(socket));
    }
    return true;
}

// Judges the platforms in the order Qt tries them: the -platform argument, else
// QT_QPA_PLATFORM, else in a Wayland session its display and then X's, elsewhere X's. The
// name of the first that finds its display, if any.
std::optional<QByteArray> platformToUse(int argc, char* argv[]) {
    QByteArray platforms = qtOptionValue(argc, argv, "platform");
    if (platforms.isEmpty())
        platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        const bool waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                                    qgetenv("XDG_SESSION_TYPE") == "wayland";
        platforms = waylandSession ? "wayland;xcb" : "xcb";
    }
    const QByteArray displayArgument = qtOptionValue(argc, argv, "display");
    for (const QByteArray& platform : platforms.split(';')) {
        if (platformFindsDisplay(platform, displayArgument))
            return platform.split(':').constFirst().trimmed();
    }
    return std::nullopt;
}

int usageError(const QString& text) {
    std::fprintf(stderr, "Lexitile: %s\nTry 'Lexitile --help' for the options.\n",
                 text.toLocal8Bit().constData());
    return UsageError;
}

// A usage error is told whether or not there is a display, before anything needs one.
std::optional<int> refuseBadCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    describeOptions(parser);
    if (const std::optional<QString> problem = usageProblem(parser, arguments))
        return usageError(*problem);
    return std::nullopt;
}

// Running out of memory where nothing can go on without it (building the window's
// controls, say) ends the program with a sentence and a usage error rather than an abort.
// The program ends at once: Qt's widgets cannot be unwound from half-built.
std::terminate_handler systemTermination = nullptr; // the handler in place before

[[noreturn]] void endOnUncaught() {
    try {
        if (const std::exception_ptr uncaught = std::current_exception())
            std::rethrow_exception(uncaught);
    } catch (const std::bad_alloc&) {
        static const char message[] = "Lexitile: there is not enough memory to run.\n";
        (void)!::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(UsageError);
    } catch (...) {
    }
    if (systemTermination)
        systemTermination(); // tells what was thrown, and aborts
    std::abort();
}

} // namespace

int main(int argc, char* argv[]) {
    systemTermination = std::set_terminate(endOnUncaught);
    // A file-size limit fails the write that meets it (the kept game, the kept index),
    // which the program tells and goes on from, instead of ending the program unheard.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const std::optional<int> answered = answerWithoutWindow(argc, argv))
        return *answered;
    if (const std::optional<int> refused = refuseBadCommandLine(argc, argv))
        return *refused;
    const std::optional<QByteArray> platform = platformToUse(argc, argv);
    if (!platform) {
        std::fputs("Lexitile: there is no graphical display to open the window on: start it "
                   "from a desktop session, or run it under xvfb-run.\n",
                   stderr);
        return UsageError;
    }
    if (*platform == "xcb")
        lexitile::TakeOverDisplayScaling(qtOptionValue(argc, argv, "display"));

    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(LEXITILE_VERSION));
    // Parsed once QApplication has taken its own options out of the arguments.
    QCommandLineParser parser;
    describeOptions(parser);
    if (const std::optional<QString> problem = usageProblem(parser, QApplication::arguments()))
        return usageError(*problem);
    const QString wordListPath = parser.isSet(wordsOption())
                                     ? QFileInfo(parser.value(wordsOption())).absoluteFilePath()
                                     : lexitile::DefaultWordListPath();

    TComboSet::SetErrorReporter(&showGeneratorError);
    lexitile::TForm1 form(wordListPath);
    if (form.startupAborted())
        return 0;
    form.show();
    application.exec();
    return 0;
}
