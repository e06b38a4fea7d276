/*
 * Creates a folder or file with owner-only permissions, or narrows an existing one. Both functions
 * create first, then stat what is there and hand it to Tighten, which changes only paths owned by
 * the effective user. Folder failures are reported to the caller, file failures are not.
 */
#include "engine/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <spdlog/spdlog.h>

namespace engine {

namespace {

constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

// Clears the group and other bits of a path of the user's own.
void Tighten(const std::string& path, const struct stat& info, mode_t mode, const char* what) {
    // A mode of 0644 has bits 044 in the mask and goes on to chmod; 0600 has none and returns
    // without a log line.
    if ((info.st_mode & kOthersBits) == 0 || info.st_uid != geteuid()) {
        return;
    }
    if (chmod(path.c_str(), mode) != 0) {
        spdlog::warn("{} {} is open to other users and cannot be made private: {}", what, path,
                     std::strerror(errno));
        return;
    }
    spdlog::warn("{} {} was open to other users (mode {:o}); now owner-only ({:o})", what, path,
                 info.st_mode & 07777, mode);
}

}  // namespace

bool MakePrivateFolder(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder(path);
    if (!fs::exists(folder, ec)) {
        // The parents as usual, the folder itself owner-only from the start.
        if (folder.has_parent_path() && !folder.parent_path().empty()) {
            // A failure here is not checked, because the mkdir below then fails too and supplies
            // the error text.
            fs::create_directories(folder.parent_path(), ec);
        }
        // EEXIST is accepted since the path may have appeared after the check; the stat below
        // decides whether it is a folder.
        if (mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
            *error = std::strerror(errno);
            return false;
        }
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *error = "not a folder";
        return false;
    }
    if ((info.st_mode & S_ISVTX) == 0) {
        Tighten(path, info, S_IRWXU, "data folder");
    }
    return true;
}

void MakePrivateFile(const std::string& path) {
    // O_EXCL makes the open fail on an existing file, so its contents stay untouched and only its
    // mode is considered below.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        close(fd);
        return;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        Tighten(path, info, S_IRUSR | S_IWUSR, "file");
    }
}

}  // namespace engine
