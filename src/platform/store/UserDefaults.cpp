/*
 * Keeps settings in two JSON objects guarded by one mutex. The persistent domain is loaded from
 * the file at construction and written to it after each change. The registration domain is filled
 * only by registerDefaults and never written. Lookups try the persistent domain first, then the
 * registration one, and the typed getters convert whatever JSON value they find. Writes run while
 * the lock is held, so a concurrent change waits until the file has been replaced.
 */
#include "platform/store/UserDefaults.h"

#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/core/ProcessWide.h"

namespace platform::store {
namespace {

// The mode passed to every atomic replace of the settings file: owner read and write only.
constexpr mode_t kDefaultsFileMode = 0600;

// Created on first call with a file-less instance, so standard() has something to return before
// setStandard is ever called.
ProcessWide<std::shared_ptr<UserDefaults>>& standardDefaults() {
    static ProcessWide<std::shared_ptr<UserDefaults>> standard(std::make_shared<UserDefaults>());
    return standard;
}

// Clamps a double to long long: NaN gives 0, values at or beyond ±2^63 give the nearest limit, and
// the rest truncate toward zero, so -2.9 gives -2.
long long truncateDouble(double value) {
    constexpr auto kMax = std::numeric_limits<long long>::max();
    constexpr auto kMin = std::numeric_limits<long long>::min();
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720368547758e18) return kMax;
    if (value <= -9.2233720368547758e18) return kMin;
    return static_cast<long long>(value);
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    // A read failure other than a missing file is logged and leaves the persistent domain empty;
    // the file itself stays as it is until a later write replaces it.
    const FileContents contents = readWholeFile(*file_);
    if (contents.status == ReadStatus::Missing) return;
    if (contents.status != ReadStatus::Ok) {
        log("UserDefaults: cannot read " + file_->string() + "; starting empty");
        return;
    }
    // Parsing without exceptions yields a discarded value on bad input; valid JSON that is not an
    // object, such as [1], is refused too, since lookups go by key.
    auto parsed = nlohmann::json::parse(contents.bytes, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        log("UserDefaults: malformed settings file " + file_->string() + "; starting empty");
        return;
    }
    persistent_ = std::move(parsed);
}

UserDefaults& UserDefaults::standard() { return *standardDefaults().get(); }

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
    standardDefaults().set(defaults ? std::move(defaults) : std::make_shared<UserDefaults>());
}

void UserDefaults::registerDefaults(const nlohmann::json& object) {
    if (!object.is_object()) return;
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : object.items()) registration_[key] = value;
}

std::optional<nlohmann::json> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // Persistent values shadow registered ones: with {"a":1} registered and {"a":2} saved, the
    // result is 2; removing the saved key uncovers 1 again.
    for (const nlohmann::json* domain : {&persistent_, &registration_}) {
        if (const auto found = domain->find(key); found != domain->end()) return *found;
    }
    return std::nullopt;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    const auto value = objectForKey(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    // Booleans become "1" or "0", and numbers use their JSON text, so 3.5 gives "3.5"; arrays,
    // objects and null give none.
    if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
    if (value->is_number()) return value->dump();
    return std::nullopt;
}

long long UserDefaults::integerForKey(const std::string& key) const {
    const auto value = objectForKey(key);
    if (!value) return 0;
    if (value->is_number_integer()) {
        // Non-negative integers can be held unsigned, so that case is checked first:
        // 18446744073709551615 is above the long long maximum and clamps to it.
        if (value->is_number_unsigned()) {
            const auto number = value->get<unsigned long long>();
            return number > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                       ? std::numeric_limits<long long>::max()
                       : static_cast<long long>(number);
        }
        return value->get<long long>();
    }
    if (value->is_number_float()) return truncateDouble(value->get<double>());
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return parseInteger(value->get_ref<const std::string&>());
    return 0;
}

void UserDefaults::setObject(const std::string& key, nlohmann::json value) {
    // Null is treated as deletion, so it never lands in the file as a null member.
    if (value.is_null()) {
        removeObject(key);
        return;
    }
    std::lock_guard lock(mutex_);
    persistent_[key] = std::move(value);
    writeLocked();
}

void UserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Only an actual removal rewrites the file; removing an absent key writes nothing.
    if (persistent_.erase(key) > 0) writeLocked();
}

bool UserDefaults::persistentHas(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return persistent_.contains(key);
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return writeLocked();
}

bool UserDefaults::writeLocked() const {
    // With no file there is nothing to save, which counts as success.
    if (!file_) return true;
    std::string error;
    if (writeFileAtomically(*file_, persistent_.dump(), kDefaultsFileMode, &error)) return true;
    log("UserDefaults: cannot save settings: " + error);
    return false;
}

// Example: "  -12x" skips the spaces, reads the sign and the digits 1 and 2, stops at x and
// returns -12; "abc" returns 0.
long long parseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr auto kMax = std::numeric_limits<long long>::max();
    constexpr auto kMin = std::numeric_limits<long long>::min();
    // Accumulate towards the sign so the most negative value needs no overflow.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            // For "-9223372036854775809" the last step has value -922337203685477580 and
            // (kMin+9)/10 = -922337203685477579, so the check fires and kMin is returned instead
            // of overflowing.
            if (value < (kMin + digit) / 10) return kMin;
            value = value * 10 - digit;
        } else {
            if (value > (kMax - digit) / 10) return kMax;
            value = value * 10 + digit;
        }
    }
    return value;
}

}  // namespace platform::store
