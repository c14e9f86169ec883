#pragma once
// What the package tests share: running a program and waiting for it, building the Debian
// package from the build folder, and watching a folder for a file being read.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace lexitile::packaging {

struct RunResult {
    bool started = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The environment every program under test runs in: nothing of the user's own (their
// home's word list, their runtime folder) can change what it does.
inline QProcessEnvironment cleanEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

inline RunResult run(const QString& program, const QStringList& args,
                     const QString& workDir = QDir::tempPath(),
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                     int timeoutMs = 240000) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(env);
    process.start(program, args);
    RunResult result;
    result.started = process.waitForStarted();
    if (!result.started)
        return result;
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    process.waitForFinished();
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

inline QString describe(const RunResult& r) {
    return QStringLiteral("exit %1 (%2), stdout: %3 stderr: %4")
        .arg(r.exitCode)
        .arg(r.status == QProcess::NormalExit ? "normal" : "crash")
        .arg(QString::fromLocal8Bit(r.out.left(2000)), QString::fromLocal8Bit(r.err.left(2000)));
}

inline bool succeeded(const RunResult& r) {
    return r.started && r.status == QProcess::NormalExit && r.exitCode == 0;
}

inline QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Builds the package from the build folder's install rules into outDir, a folder of the
// test's own, so that nothing in the build folder changes; its path, or empty after a
// failure described in *why.
inline QString buildPackage(const QString& cpack, const QString& buildDir, const QString& outDir,
                            QString* why) {
    const RunResult built =
        run(cpack,
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
             buildDir + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), outDir},
            buildDir);
    const QStringList debs =
        QDir(outDir).entryList({QStringLiteral("lexitile_*.deb")}, QDir::Files);
    if (!succeeded(built) || debs.size() != 1) {
        *why = describe(built);
        return {};
    }
    return QDir(outDir).filePath(debs.first());
}

// Watches one folder for the opening and reading of the files in it.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                        IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0 && m_watch >= 0; }

    // Waits until the named file was opened, read and closed again.
    bool waitForFileRead(const QString& name, QDeadlineTimer deadline) {
        while (!deadline.hasExpired()) {
            pollfd pfd{m_fd, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, 200);
            if (ready > 0)
                drain(name);
            if (m_opened && m_read && m_closed)
                return true;
        }
        return false;
    }

private:
    void drain(const QString& name) {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && QFile::decodeName(event->name) == name) {
                    m_opened |= (event->mask & IN_OPEN) != 0;
                    m_read |= m_opened && (event->mask & IN_ACCESS) != 0;
                    m_closed |= m_read && (event->mask & IN_CLOSE_NOWRITE) != 0;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int m_fd;
    int m_watch = -1;
    bool m_opened = false;
    bool m_read = false;
    bool m_closed = false;
};

// Starts a window program, waits until it has read fileName in folder, and checks that it
// then keeps running for three seconds; empty when all went so, else what went wrong.
// What it wrote on standard error goes to *err.
inline QString windowReadsAndRuns(const QString& program, const QStringList& args,
                                  const QProcessEnvironment& env, const QString& workDir,
                                  const QString& folder, const QString& fileName, QByteArray* err) {
    FolderWatch watch(folder);
    if (!watch.ok())
        return QStringLiteral("cannot watch ") + folder;
    // A window that finds the list's index kept, for the very file unchanged, need not
    // read the list: with a cache folder of its own it has to.
    const QTemporaryDir cache;
    if (!cache.isValid())
        return QStringLiteral("cannot make a cache folder");
    QProcessEnvironment fresh = env;
    fresh.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    QProcess window;
    window.setProcessEnvironment(fresh);
    window.setWorkingDirectory(workDir);
    window.start(program, args);
    if (!window.waitForStarted())
        return QStringLiteral("the window program did not start");
    QString trouble;
    if (!watch.waitForFileRead(fileName, QDeadlineTimer(60000)))
        trouble = QStringLiteral("the window never read ") + folder + u'/' + fileName;
    else if (window.waitForFinished(3000))
        trouble = QStringLiteral("the window ended, exit %1").arg(window.exitCode());
    if (window.state() != QProcess::NotRunning) {
        window.terminate();
        if (!window.waitForFinished(10000))
            window.kill();
        window.waitForFinished();
    }
    *err = window.readAllStandardError();
    return trouble.isEmpty()
               ? QString()
               : trouble + QStringLiteral(", stderr: ") + QString::fromLocal8Bit(err->left(2000));
}

} // namespace lexitile::packaging
