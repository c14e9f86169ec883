// Times programs from their start, side by side: each run starts every program once, in
// an order that turns by one each run, so that a machine growing busier or quieter
// weighs on all alike. Prints each program's median, least and greatest time and its
// memory, then the ratio of the first program's median to each other's.
//
//   startup_timer [--runs N] [--map] [--settle MS] [--until-output] [--fresh DIR]...
//                 LABEL=COMMAND...
//
// A COMMAND is split at spaces and run without a shell, its output thrown away.
// Without --map a program is timed until it exits and its memory is its peak resident
// size. With --map it is a window program on $DISPLAY: it is timed until the X server
// maps its first top-level window, its memory is its resident size MS milliseconds after
// that (default 500), and then it is ended. The first map on the display must be the
// program's: use a display of its own (see measure.sh).
// --until-output (not with --map) also times each run until the program's standard
// output is closed, read through a pipe and thrown away: a program that answers, closes
// its output and then goes on writing a file has kept its user waiting only that long.
// --fresh DIR (repeatable) empties DIR before every start of every program, so that each
// run is a first start: give each program a cache folder inside one.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef LEXITILE_HAVE_XCB
#include <poll.h>
#include <xcb/xcb.h>
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    std::string label;
    std::vector<std::string> words;
    std::vector<double> millis;
    std::vector<double> outputMillis;
    std::vector<double> mebibytes;
};

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "startup_timer: %s\n", why.c_str());
    std::exit(2);
}

// Starts the program with its standard output on outputFd, or on /dev/null when it is -1.
pid_t start(const Program& program, int outputFd = -1) {
    std::vector<char*> argv;
    for (const std::string& word : program.words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        die("cannot start " + program.words[0] + ": " + std::strerror(failed));
    return pid;
}

double residentMebibytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0.0;
}

double millisSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// Reads the pipe until every writer has closed it, throwing the bytes away.
void drainToEnd(int fd) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return;
        if (got < 0 && errno != EINTR)
            die(std::string("cannot read a program's output: ") + std::strerror(errno));
    }
}

void runToExit(Program& program, bool untilOutput) {
    int pipeFds[2] = {-1, -1};
    // The read end is close-on-exec so that no program holds its own output open.
    if (untilOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        die(std::string("cannot make a pipe: ") + std::strerror(errno));
    const Clock::time_point begin = Clock::now();
    const pid_t pid = start(program, pipeFds[1]);
    if (untilOutput) {
        ::close(pipeFds[1]);
        drainToEnd(pipeFds[0]);
        program.outputMillis.push_back(millisSince(begin));
        ::close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        die("lost " + program.label);
    program.millis.push_back(millisSince(begin));
    program.mebibytes.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);
}

#ifdef LEXITILE_HAVE_XCB
class Display {
public:
    Display() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            die("cannot open the display $DISPLAY");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }

    void drain() {
        xcb_aux_sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }
    // Waits until a top-level window that is not override-redirect is mapped.
    bool waitForMap(int timeoutMs) {
        const Clock::time_point begin = Clock::now();
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool mapped =
                    (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                    !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
                std::free(event);
                if (mapped)
                    return true;
            }
            const int left = timeoutMs - static_cast<int>(millisSince(begin));
            if (left <= 0)
                return false;
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&fd, 1, left);
        }
    }

private:
    void xcb_aux_sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

void runToMap(Program& program, Display& display, int settleMs) {
    display.drain();
    const Clock::time_point begin = Clock::now();
    const pid_t pid = start(program);
    if (!display.waitForMap(20000)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        die(program.label + " mapped no window within 20 s");
    }
    program.millis.push_back(millisSince(begin));
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    program.mebibytes.push_back(residentMebibytes(pid));
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}
#endif

// Removes everything inside the folder, and makes it again when it is missing.
void emptyFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
        std::filesystem::remove_all(entries->path(), error);
    if (error)
        die("cannot empty " + folder.string() + ": " + error.message());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void printTimes(const std::vector<Program>& programs, std::vector<double> Program::*times, bool map,
                int runs, const char* until) {
    std::printf("%-14s %10s %9s %9s %12s\n", "program", "median ms", "least", "most",
                map ? "resident MiB" : "peak MiB");
    for (const Program& program : programs) {
        const std::vector<double>& millis = program.*times;
        std::printf("%-14s %10.2f %9.2f %9.2f %12.1f\n", program.label.c_str(), median(millis),
                    *std::min_element(millis.begin(), millis.end()),
                    *std::max_element(millis.begin(), millis.end()), median(program.mebibytes));
    }
    for (std::size_t k = 1; k < programs.size(); ++k)
        std::printf("ratio %s / %s: %.2f\n", programs[0].label.c_str(), programs[k].label.c_str(),
                    median(programs[0].*times) / median(programs[k].*times));
    std::printf("(%d paired runs, %s)\n", runs, until);
}

constexpr const char* usage = "usage: startup_timer [--runs N] [--map] [--settle MS] "
                              "[--until-output] [--fresh DIR]... LABEL=COMMAND...";

} // namespace

int main(int argc, char** argv) {
    int runs = 21;
    bool map = false;
    bool untilOutput = false;
    int settleMs = 500;
    std::vector<std::filesystem::path> freshFolders;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (argument == "--map") {
            map = true;
        } else if (argument == "--settle" && i + 1 < argc) {
            settleMs = std::atoi(argv[++i]);
        } else if (argument == "--until-output") {
            untilOutput = true;
        } else if (argument == "--fresh" && i + 1 < argc) {
            const std::filesystem::path folder = std::filesystem::absolute(argv[++i]);
            if (folder.lexically_normal() == folder.root_path())
                die("--fresh will not empty " + folder.string());
            freshFolders.push_back(folder);
        } else if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
            Program program;
            program.label = argument.substr(0, equals);
            std::istringstream words(argument.substr(equals + 1));
            for (std::string word; words >> word;)
                program.words.push_back(word);
            if (program.words.empty())
                die("no command for " + program.label);
            programs.push_back(std::move(program));
        } else {
            die(usage);
        }
    }
    if (programs.empty() || runs < 1 || settleMs < 0)
        die(usage);
    if (map && untilOutput)
        die("--until-output times programs that exit: it does not go with --map");
#ifndef LEXITILE_HAVE_XCB
    if (map)
        die("built without XCB: --map is not available");
#else
    std::unique_ptr<Display> display = map ? std::make_unique<Display>() : nullptr;
#endif

    const auto runOne = [&](Program& program) {
        for (const std::filesystem::path& folder : freshFolders)
            emptyFolder(folder);
#ifdef LEXITILE_HAVE_XCB
        if (map) {
            runToMap(program, *display, settleMs);
            return;
        }
#endif
        runToExit(program, untilOutput);
    };
    // One round unmeasured: files in the page cache, any kept index written.
    for (Program& program : programs)
        runOne(program);
    for (Program& program : programs) {
        program.millis.clear();
        program.outputMillis.clear();
        program.mebibytes.clear();
    }
    const std::size_t n = programs.size();
    for (int run = 0; run < runs; ++run)
        for (std::size_t k = 0; k < n; ++k)
            runOne(programs[(static_cast<std::size_t>(run) + k) % n]);

    printTimes(programs, &Program::millis, map, runs,
               map ? "time until the first window is mapped" : "time until exit");
    if (untilOutput) {
        std::printf("\n");
        printTimes(programs, &Program::outputMillis, map, runs,
                   "time until standard output is closed");
    }
    return 0;
}
