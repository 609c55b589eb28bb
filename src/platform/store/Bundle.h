#pragma once
// The application bundle: a folder of read-only resources.
#include <filesystem>
#include <optional>
#include <string>

namespace platform::store {

class Bundle {
public:
    explicit Bundle(std::filesystem::path dir, std::string version = {});

    // Until set, the "resources" folder of the working directory.
    static const Bundle& main();
    static void setMain(Bundle bundle);

    // The regular file "name.type" (or "name" when type is empty) in the
    // bundle folder; names that could leave the folder are refused.
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type) const;
    // "file://" + the absolute folder + "/", percent-encoded.
    // Made once, when the bundle is made: pages compare against it on every bridge address.
    const std::string& bundleUrl() const { return url_; }
    std::optional<std::string> readResource(const std::string& name, const std::string& type) const;

    const std::filesystem::path& dir() const { return dir_; }
    // The installed version of the application, a text from the build settings.
    const std::string& version() const { return version_; }

private:
    std::filesystem::path dir_;
    std::string version_;
    std::string url_;
};

}  // namespace platform::store
