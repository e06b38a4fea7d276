/*
 * Finds the folder by scanning the XDG user-dirs file for its pictures entry. The first usable
 * entry wins; a missing file or no usable entry leads to the fallback under HOME.
 */
#include "platform/pictures_folder.h"

#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string PicturesFolder() {
    std::string home = Env("HOME");
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) {
        config = home + "/.config";
    }
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(dirs, line)) {
        // The size test stops a line that is just the key from using its one quote as both opening
        // and closing.
        if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.starts_with("$HOME")) {
            // Drops the five characters of "$HOME", so "$HOME/Art" becomes home + "/Art".
            value = home + value.substr(5);
        }
        // Only an absolute folder counts; the file's own rule for anything else is $HOME.
        if (value.starts_with("/") && value != home && value != home + "/") {
            return value;
        }
    }
    return home + "/Pictures";
}

}  // namespace platform
