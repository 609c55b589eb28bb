/*
 * Finds read-only resources in one folder and builds that folder's file URL. A Bundle computes its
 * URL once, in the constructor, and the process-wide main bundle defaults to "resources" under the
 * working directory. pathForResource screens name and type, then accepts only a regular file that
 * is not a symbolic link; readResource reads that file whole.
 */
#include "platform/store/Bundle.h"

#include "platform/store/AtomicFile.h"
#include "platform/core/ProcessWide.h"

namespace platform::store {
namespace {

bool isSafeComponent(const std::string& text) {
    // Refuses any slash, any "..", even inside "a..b", and any NUL, so the joined name is a single
    // entry of dir_.
    return text.find('/') == std::string::npos && text.find("..") == std::string::npos &&
           text.find('\0') == std::string::npos;
}

bool isUrlSafe(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

std::string percentEncodePath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUrlSafe(c)) {
            out += ch;
        } else {
            // Bytes outside the unreserved set and '/' become %XX in upper-case hex: a space
            // becomes "%20".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::filesystem::path defaultBundleDir() {
    std::error_code error;
    const auto workingDir = std::filesystem::current_path(error);
    // When the working directory cannot be read, the relative "./resources" is used.
    return (error ? std::filesystem::path(".") : workingDir) / "resources";
}

ProcessWide<Bundle>& mainBundle() {
    static ProcessWide<Bundle> main(defaultBundleDir());
    return main;
}

std::string folderUrl(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(dir, error);
    if (error) absolute = dir;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text == "/") text.clear();
    return "file://" + percentEncodePath(text) + "/";
}

}  // namespace

Bundle::Bundle(std::filesystem::path dir, std::string version)
    : dir_(std::move(dir)), version_(std::move(version)), url_(folderUrl(dir_)) {}

const Bundle& Bundle::main() { return mainBundle().get(); }

void Bundle::setMain(Bundle bundle) { mainBundle().set(std::move(bundle)); }

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    if (name.empty() || !isSafeComponent(name) || !isSafeComponent(type)) return std::nullopt;
    const std::filesystem::path file = dir_ / (type.empty() ? name : name + "." + type);
    // symlink_status: a link is not a regular file, so nothing outside the folder is reachable.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) return std::nullopt;
    return file;
}


std::optional<std::string> Bundle::readResource(const std::string& name, const std::string& type) const {
    const auto path = pathForResource(name, type);
    if (!path) return std::nullopt;
    FileContents contents = readWholeFile(*path);
    if (contents.status != ReadStatus::Ok) return std::nullopt;
    return std::move(contents.bytes);
}

}  // namespace platform::store
