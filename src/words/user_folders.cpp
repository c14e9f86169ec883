#include "words/user_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lexitile {
namespace {

// An absolute path set in variable, cleaned; empty when it is unset, empty or relative:
// a relative one would depend on the folder the program happens to be started from.
QString absoluteVariable(const char* variable) {
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    return {};
}

QString baseFolder(const char* variable, const QString& underHome) {
    const QString set = absoluteVariable(variable);
    if (!set.isEmpty())
        return set;
    // Cleaned, so that a home of "/" gives "/.cache", not "//.cache".
    return QDir::cleanPath(UserHomeFolder() + underHome);
}

bool isFolder(const QByteArray& path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

QString UserHomeFolder() {
    QString home = absoluteVariable("HOME");
    if (home.isEmpty()) {
        // Without a usable HOME the folders would hang off the root of the file system.
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = QDir::cleanPath(QFile::decodeName(entry->pw_dir));
    }
    return home;
}

QString UserDataFolder() {
    return baseFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString UserConfigFolder() {
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QString UserStateFolder() {
    return baseFolder("XDG_STATE_HOME", QStringLiteral("/.local/state"));
}

QString UserCacheFolder() {
    return baseFolder("XDG_CACHE_HOME", QStringLiteral("/.cache"));
}

bool MakeUserFolder(const QString& path) {
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(path));
    if (folder.isEmpty())
        return false;
    if (isFolder(folder))
        return true;
    // From the top down, so that each folder made is made inside one that is there. A
    // folder that cannot be made but is there (on a read-only file system, say, or one
    // made meanwhile by another process) is as good as one made.
    qsizetype end = 0;
    do {
        end = folder.indexOf('/', end + 1);
        const QByteArray upTo = end < 0 ? folder : folder.left(end);
        if (::mkdir(upTo.constData(), 0700) != 0 && !isFolder(upTo))
            return false;
    } while (end >= 0);
    return true;
}

bool MakeUserFile(const QString& path) {
    if (!MakeUserFolder(QFileInfo(path).path()))
        return false;
    const QByteArray file = QFile::encodeName(path);
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    struct stat status {};
    return errno == EEXIST && ::stat(file.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace lexitile
