#pragma once
// Small persistent settings. Two domains are searched in order: the persistent
// one (a JSON file, written on every change) and the registration one (in
// memory only, filled by the app at start-up).
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform::store {

class UserDefaults {
public:
    // Without a file the persistent domain lives in memory only.
    UserDefaults() = default;
    // Loads `file`; a missing file is empty, a malformed one counts as empty and is logged.
    explicit UserDefaults(std::filesystem::path file);

    static UserDefaults& standard();
    // nullptr restores a fresh in-memory instance.
    static void setStandard(std::shared_ptr<UserDefaults> defaults);

    // Merges the members of `object` into the registration domain.
    void registerDefaults(const nlohmann::json& object);

    std::optional<nlohmann::json> objectForKey(const std::string& key) const;
    // Strings as they are; numbers and booleans in their text form.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // 0 when absent; numbers truncate; strings read by parseInteger; true is 1.
    long long integerForKey(const std::string& key) const;

    // Setting null removes the key, as with a missing object.
    void setObject(const std::string& key, nlohmann::json value);
    void removeObject(const std::string& key);
    bool persistentHas(const std::string& key) const;
    // Writes the persistent domain to its file; true when there is no file.
    bool synchronize();

private:
    bool writeLocked() const;

    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> file_;
    nlohmann::json persistent_ = nlohmann::json::object();
    nlohmann::json registration_ = nlohmann::json::object();
};

// The platform's string to integer rule: leading white space, optional sign,
// decimal digits up to the first other character; 0 when there are none;
// clamped to the range of long long.
long long parseInteger(std::string_view text);

}  // namespace platform::store
