#pragma once
// The user's own folders for data, settings, state and caches, as the freedesktop.org base
// directory rules name them, and the one way the programs make folders and files in them:
// the user's alone, whoever else shares the machine.

#include <QString>

namespace lexitile {

// $HOME when it is an absolute path, else the home folder the password file gives the
// user (as when HOME is unset, or set to a relative path).
QString UserHomeFolder();
// $XDG_DATA_HOME, or ~/.local/share when it is unset, empty or not an absolute path.
QString UserDataFolder();
// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not an absolute path.
QString UserConfigFolder();
// $XDG_STATE_HOME, or ~/.local/state when it is unset, empty or not an absolute path.
QString UserStateFolder();
// $XDG_CACHE_HOME, or ~/.cache when it is unset, empty or not an absolute path.
QString UserCacheFolder();

// Makes the folder at path and every missing folder above it, each with mode 0700 (less
// what the umask takes from the owner): what the program keeps for a player, such as the
// word list a player uses, is no other user's to read. A folder that exists keeps its
// mode. True when path is a folder (or a link to one) afterwards.
bool MakeUserFolder(const QString& path);
// Makes the file at path, empty and with mode 0600, when there is none, and its folder as
// MakeUserFolder does: a writer that replaces a file with the mode of the one it replaces,
// as QSettings does, then keeps it the user's alone. A file that exists is left as it is.
// True when path is a regular file (or a link to one) afterwards.
bool MakeUserFile(const QString& path);

} // namespace lexitile
