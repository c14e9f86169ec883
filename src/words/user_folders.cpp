#include "words/user_folders.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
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

QString UserCacheFolder() {
    return baseFolder("XDG_CACHE_HOME", QStringLiteral("/.cache"));
}

} // namespace lexitile
