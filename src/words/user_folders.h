#pragma once
// The user's own folders for data and caches, as the freedesktop.org base directory rules
// name them.

#include <QString>

namespace lexitile {

// $HOME when it is an absolute path, else the home folder the password file gives the
// user (as when HOME is unset, or set to a relative path).
QString UserHomeFolder();
// $XDG_DATA_HOME, or ~/.local/share when it is unset, empty or not an absolute path.
QString UserDataFolder();
// $XDG_CACHE_HOME, or ~/.cache when it is unset, empty or not an absolute path.
QString UserCacheFolder();

} // namespace lexitile
