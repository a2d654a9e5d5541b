// Every folder the programs ask the system for, in one place: the XDG base
// folders and what the player keeps in them. Paths come without a trailing
// slash. A relative value in an XDG variable is ignored, as the base
// directory rules ask.
#pragma once

#include <string>
#include <vector>

namespace korvo::platform {

// $HOME, else the password database's home, else "/tmp".
std::string HomeFolder();
// $XDG_CACHE_HOME, $XDG_CONFIG_HOME, $XDG_DATA_HOME or their defaults under
// the home folder.
std::string CacheHome();
std::string ConfigHome();
std::string DataHome();
// $XDG_DATA_DIRS split at ':', default /usr/local/share and /usr/share.
std::vector<std::string> DataDirs();
// $XDG_CONFIG_DIRS split at ':', default /etc/xdg.
std::vector<std::string> ConfigDirs();
// $XDG_RUNTIME_DIR, else the cache home (created when missing).
std::string RuntimeFolder();

// Where split recordings go: the folder "RUvadoro" in the cache home.
// When that name is taken by something other than a folder (a file or a
// link of the user's), which the player leaves alone, they go to the folder
// "RUvadoro.1" beside it instead. Only folders made there are ever deleted
// by the player.
std::string TempRoot();
std::string TempRootFallback();
// The player's own configuration folder (Rotate.ini).
std::string PlayerConfigFolder();
// The user's pictures folder: XDG_PICTURES_DIR of user-dirs.dirs, else
// ~/Pictures.
std::string UserPicturesFolder();

// "<prefix>/share" when the running program lies in "<prefix>/bin" (an
// installed copy, wherever it was installed), else "".
std::string PrefixDataFolder();
// The read-only files that ship with the player (test.kvx): an installed
// copy keeps them in "<prefix>/share/KorvoMediaPlayer", a copy elsewhere (a
// build tree) beside the program.
std::string PlayerDataFolder();

// Creates `path` and its missing parents with `mode`; true when it is a
// folder afterwards.
bool MakeFolders(const std::string& path, unsigned mode = 0700);

}  // namespace korvo::platform
