#pragma once
// The user's own folders for data and caches, as the freedesktop.org base directory rules
// name them.

#include <QString>

namespace lexitile {

// $XDG_DATA_HOME, or ~/.local/share when it is unset, empty or not an absolute path.
QString UserDataFolder();
// $XDG_CACHE_HOME, or ~/.cache when it is unset, empty or not an absolute path.
QString UserCacheFolder();

} // namespace lexitile
