#pragma once
// The application's private folders, all below one data directory.
#include <filesystem>
#include <optional>
#include <string>

namespace platform::store {

struct AppDirectories {
    std::filesystem::path dataDir;

    std::filesystem::path documents() const { return dataDir / "Documents"; }
    std::filesystem::path library() const { return dataDir / "Library"; }
    // The private temporary folder; the shared /tmp is never used directly.
    std::filesystem::path temporary() const { return dataDir / "tmp"; }
    // The photo album; made private like the folders above, when a picture is saved.
    std::filesystem::path photoAlbum() const { return dataDir / "PhotoAlbum"; }

    // Creates dataDir (mode 0700) when missing and leaves an existing one as it
    // is; its subfolders are made or tightened to mode 0700. Refuses a dataDir
    // that is a symlink or not a folder, and a subfolder that is a symlink, not a folder, or
    // not owned by the current user.
    static std::optional<AppDirectories> prepare(const std::filesystem::path& dataDir, std::string* error);

    // The process-wide folders; until set, a location under the user's home
    // that has not necessarily been prepared.
    static const AppDirectories& current();
    static void setCurrent(AppDirectories directories);
};

// Makes `folder` a private folder of ours: created with mode 0700 when missing,
// else tightened to 0700. Refuses (false, `error` set) a symlink, anything but a
// folder, and a folder owned by another user.
bool preparePrivateFolder(const std::filesystem::path& folder, std::string* error);

// Whether `folder` is a folder (not a symlink) owned by the current user.
bool isOwnFolder(const std::filesystem::path& folder);

}  // namespace platform::store
