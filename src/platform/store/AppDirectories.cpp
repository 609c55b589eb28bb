/*
 * Prepares and holds the application's folder layout. prepare() normalises a data directory,
 * creates its parent chain, and checks the data folder without changing its mode; it then makes
 * Documents, Library and tmp private to the current user. setCurrent installs the result
 * process-wide. Until then current() yields a default under XDG_DATA_HOME or HOME that prepare()
 * has not touched. Every check uses lstat, so a symbolic link is judged as a link and not as its
 * target.
 */
#include "platform/store/AppDirectories.h"
#include "platform/core/ProcessWide.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::store {
namespace {

constexpr mode_t kPrivateMode = 0700;

// Stores the message only when the caller passed a place for it, and always returns false so a
// failure is a single return.
bool fail(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
    return false;
}

// The data folder: created private when missing; an existing one is used as it is.
bool prepareDataFolder(const std::filesystem::path& folder, std::string* error) {
    // EEXIST is accepted: whatever already sits at that name is judged by the lstat below.
    if (::mkdir(folder.c_str(), kPrivateMode) != 0 && errno != EEXIST)
        return fail(error, "cannot create " + folder.string() + ": " + std::strerror(errno));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return fail(error, folder.string() + ": " + std::strerror(errno));
    if (S_ISLNK(info.st_mode)) return fail(error, folder.string() + " is a symbolic link");
    if (!S_ISDIR(info.st_mode)) return fail(error, folder.string() + " is not a folder");
    return true;
}

std::filesystem::path defaultDataDir() {
    // Only absolute values count: an XDG_DATA_HOME of "data" is skipped and HOME is tried; with
    // neither, the folder is relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
        return std::filesystem::path(xdg) / "pandori";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return std::filesystem::path(home) / ".local" / "share" / "pandori";
    return std::filesystem::path(".pandori");
}

ProcessWide<AppDirectories>& currentDirectories() {
    static ProcessWide<AppDirectories> current(AppDirectories{defaultDataDir()});
    return current;
}

}  // namespace

std::optional<AppDirectories> AppDirectories::prepare(const std::filesystem::path& dataDir, std::string* error) {
    if (dataDir.empty()) {
        fail(error, "no data directory given");
        return std::nullopt;
    }
    // For "data/./x/" this gives "<cwd>/data/x/", whose filename is empty; the next line's
    // parent_path then yields "<cwd>/data/x".
    AppDirectories directories{std::filesystem::absolute(dataDir).lexically_normal()};
    if (!directories.dataDir.has_filename()) directories.dataDir = directories.dataDir.parent_path();
    if (!directories.dataDir.parent_path().empty()) {
        std::error_code ignored;
        // Errors are ignored here; a parent that could not be made surfaces as the mkdir failure
        // in prepareDataFolder.
        std::filesystem::create_directories(directories.dataDir.parent_path(), ignored);
    }
    // The data folder may be one the user shares (even /tmp): it is only created
    // when missing, never changed. The folders inside are ours and private.
    if (!prepareDataFolder(directories.dataDir, error)) return std::nullopt;
    for (const auto& folder : {directories.documents(), directories.library(), directories.temporary()}) {
        if (!preparePrivateFolder(folder, error)) return std::nullopt;
    }
    return directories;
}

bool preparePrivateFolder(const std::filesystem::path& folder, std::string* error) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        // Only a missing folder is created; any other lstat error stops the preparation.
        if (errno != ENOENT) return fail(error, folder.string() + ": " + std::strerror(errno));
        if (::mkdir(folder.c_str(), kPrivateMode) != 0 && errno != EEXIST)
            return fail(error, "cannot create " + folder.string() + ": " + std::strerror(errno));
        // Re-read after mkdir so the checks below see what exists now, also when another process
        // created it first (EEXIST).
        if (::lstat(folder.c_str(), &info) != 0)
            return fail(error, folder.string() + ": " + std::strerror(errno));
    }
    if (S_ISLNK(info.st_mode)) return fail(error, folder.string() + " is a symbolic link");
    if (!S_ISDIR(info.st_mode)) return fail(error, folder.string() + " is not a folder");
    if (info.st_uid != ::geteuid()) return fail(error, folder.string() + " is owned by another user");
    // Only the permission bits are compared: a folder at 0755 is changed to 0700, while one
    // already at 0700 skips chmod.
    if ((info.st_mode & 07777) != kPrivateMode && ::chmod(folder.c_str(), kPrivateMode) != 0)
        return fail(error, "cannot tighten " + folder.string() + ": " + std::strerror(errno));
    return true;
}

bool isOwnFolder(const std::filesystem::path& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

const AppDirectories& AppDirectories::current() { return currentDirectories().get(); }

void AppDirectories::setCurrent(AppDirectories directories) { currentDirectories().set(std::move(directories)); }

}  // namespace platform::store
