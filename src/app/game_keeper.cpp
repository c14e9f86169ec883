/*
 * Keeps the newest state of one game on disk and reads it back. keep() puts a state into the
 * single slot m_pending and wakes run(), which empties the slot and writes the file with no lock
 * held. m_mutex guards the slot and the flags m_writing and m_stopping; flush() sleeps on m_idle
 * until the slot is empty and no write is under way. The destructor sets m_stopping and joins the
 * thread, which first writes a state still waiting. takeUp() goes the other way and takes no lock.
 */
#include "app/game_keeper.h"

#include "game/kept_game.h"
#include "words/user_folders.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace lexitile {
namespace {

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// write() may take only part: of 5000 bytes it may accept 3000, and the loop goes on with the last
// 2000. A return of 0 counts as failure, since trying again could loop for ever.
bool writeAll(int fd, const QByteArray& text) {
    const char* at = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t wrote = ::write(fd, at, static_cast<std::size_t>(left));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        at += wrote;
        left -= wrote;
    }
    return true;
}

// The text as the file at path, or why not: written to a new file beside it, flushed,
// renamed over it, and the folder flushed so that the rename itself outlives a power cut.
std::optional<QString> writeWhole(const QString& path, const QByteArray& text) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!MakeUserFolder(folder))
        return QStringLiteral("%1 cannot be made (%2)").arg(folder, lastError());
    const QByteArray finalName = QFile::encodeName(path);
    const QByteArray newName = finalName + ".new";
    // O_TRUNC clears what an interrupted write left under this name; O_NOFOLLOW makes the open
    // fail on a symbolic link instead of writing through it.
    const int fd = ::open(newName.constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return lastError();
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    // Saved at once, since close() below may change errno.
    const int writeErrno = errno;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(newName.constData(), finalName.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(written ? errno : writeErrno));
        ::unlink(newName.constData());
        return reason;
    }
    if (const int folderFd =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return std::nullopt;
}

// The file's text, or why it cannot be read: no further than a kept game could be long,
// and only from a regular file, so that a pipe or a device planted there cannot hang.
std::optional<QByteArray> readSmall(const QString& path, QString& reason) {
    // Without O_NONBLOCK the open itself would wait on a pipe that has no writer, before fstat()
    // could refuse it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = lastError();
        return std::nullopt;
    }
    struct stat status {};
    QByteArray text;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = QStringLiteral("it is not a file");
        ::close(fd);
        return std::nullopt;
    }
    // The extra byte lets a file over the limit come back longer than the limit, not cut to a
    // length that fits.
    text.resize(KeptGameMaxBytes + 1);
    qsizetype got = 0;
    while (got < text.size()) {
        const ssize_t n =
            ::read(fd, text.data() + got, static_cast<std::size_t>(text.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = lastError();
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    text.truncate(got);
    return text;
}

} // namespace

QString KeptGamePath() {
    return UserStateFolder() + QStringLiteral("/lexitile/game.json");
}

GameKeeper::GameKeeper(QString path, QObject* parent) : QObject(parent), m_path(std::move(path)) {}

GameKeeper::~GameKeeper() {
    if (!m_thread.joinable())
        return;
    {
        // Set under the lock: otherwise run() could test the flag, miss both the change and the
        // wake-up, and sleep on while join() waits.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

GameKeeper::Found GameKeeper::takeUp() const {
    Found found;
    // exists() follows links and is false for a dangling one; isSymLink() catches it, so that it
    // is told as unreadable.
    if (!QFileInfo::exists(m_path) && !QFileInfo(m_path).isSymLink())
        return found;
    QString reason;
    const std::optional<QByteArray> text = readSmall(m_path, reason);
    if (!text) {
        found.note = QStringLiteral("The last game could not be read: %1.").arg(reason);
        return found;
    }
    KeptGameRead read = ReadKeptGameText(*text);
    if (read.record) {
        found.record = std::move(read.record);
        found.kept = read.kept;
        return found;
    }
    const QString aside = m_path + QStringLiteral(".set-aside-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) == 0)
        found.note =
            QStringLiteral("The last game was not taken up, since %1: it was set aside as %2.")
                .arg(read.problem, QFileInfo(aside).fileName());
    else
        found.note = QStringLiteral("The last game was not taken up, since %1.").arg(read.problem);
    return found;
}

// Call this from one thread only: m_thread and m_threadless are read here without the lock.
void GameKeeper::keep(QByteArray text) {
    // The thread starts with the first state to write: a window whose game never changes
    // has none.
    if (!m_thread.joinable() && !m_threadless) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            m_threadless = true; // no thread to be had: each state is written at once
        }
    }
    if (m_threadless) {
        writeNow(text);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_pending = std::move(text);
    }
    m_wake.notify_one();
}

// A slot connected directly to written() or writeFailed() must not call this on the keeper's
// thread: m_writing is still true there, and the wait would never end.
void GameKeeper::flush() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

void GameKeeper::writeNow(const QByteArray& text) {
    if (const std::optional<QString> failure = writeWhole(m_path, text))
        emit writeFailed(*failure);
    else
        emit written();
}

void GameKeeper::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            return; // stopping, and everything written
        const QByteArray text = std::move(*m_pending);
        // A moved-from optional still holds a value; without the reset the loop would write again.
        m_pending.reset();
        // Set before the lock is released, or flush() could find the slot empty and return in the
        // middle of the write.
        m_writing = true;
        lock.unlock();
        writeNow(text);
        lock.lock();
        m_writing = false;
        m_idle.notify_all();
    }
}

} // namespace lexitile
