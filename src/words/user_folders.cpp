#include "words/user_folders.h"

#include <QDir>

namespace lexitile {
namespace {

// The rules ignore a relative path in these variables: it would depend on the folder the
// program happens to be started from.
QString baseFolder(const char* variable, const QString& underHome) {
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    return QDir::homePath() + underHome;
}

} // namespace

QString UserDataFolder() {
    return baseFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString UserCacheFolder() {
    return baseFolder("XDG_CACHE_HOME", QStringLiteral("/.cache"));
}

} // namespace lexitile
