#pragma once
// Generic-password items keyed by (service, account), kept in one private file
// (mode 0600) in the app's library folder. The file is a JSON object whose
// "items" hold each item's data base64-encoded, so any bytes can be stored.
// Secrets never reach the log.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::store {

class Keychain {
public:
    explicit Keychain(std::filesystem::path file);

    // Until set, a keychain in AppDirectories::current().library().
    static std::shared_ptr<Keychain> shared();
    // nullptr goes back to the default location.
    static void setShared(std::shared_ptr<Keychain> keychain);

    // The item's data as text; none when there is no item, its data is empty or
    // not UTF-8, or the file cannot be read or parsed.
    std::optional<std::string> read(const std::string& service, const std::string& account) const;
    // Replaces any item with this service and account (one atomic file replace).
    bool write(const std::string& text, const std::string& service, const std::string& account);
    // True when an item was removed and the file saved.
    bool remove(const std::string& service, const std::string& account);

    const std::filesystem::path& file() const { return file_; }

private:
    mutable std::mutex mutex_;
    std::filesystem::path file_;
};

}  // namespace platform::store
