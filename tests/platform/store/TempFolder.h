/*
 * Gives a test its own folder under the system temp directory and deletes that folder and
 * everything in it when the object is destroyed. Free helpers write and read whole files as raw
 * bytes, report a file's permission bits, and count a folder's entries, so a test can check what
 * the code under test left on disk.
 */
#pragma once
// A private scratch folder removed when the test ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace platform::store::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is held in a
        // mutable string.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline mode_t modeOf(const std::filesystem::path& file) {
    struct stat info {};
    ::lstat(file.c_str(), &info);
    // Masking with 07777 drops the file-type bits, so a private file compares directly with 0600.
    return info.st_mode & 07777;
}

inline std::size_t entriesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    // Counts direct entries only, without descending into subfolders.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

}  // namespace platform::store::testing
