#include "platform/store/Keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/store/AppDirectories.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Base64.h"
#include "platform/core/ProcessWide.h"

namespace platform::store {
namespace {

constexpr mode_t kKeychainFileMode = 0600;
constexpr const char* kDefaultFileName = "Keychain.json";

using Json = nlohmann::json;

// The items of the file: an empty list when the file is missing, none when it
// cannot be read or is not a keychain.
// The file holds secrets: one that others may read is brought back to 0600.
// It is changed through a descriptor of the file itself, never through a link.
void keepPrivate(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) {
        if (::fchmod(fd, kKeychainFileMode) == 0) log("Keychain: " + file.string() + " was open to others; now mode 0600");
        else log("Keychain: " + file.string() + " is open to others and cannot be made private");
    }
    ::close(fd);
}

std::optional<Json> parseItems(std::string_view document) {
    const Json parsed = Json::parse(document, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    const auto items = parsed.find("items");
    if (items == parsed.end() || !items->is_array()) return std::nullopt;
    return *items;
}

std::optional<Json> loadItems(const std::filesystem::path& file) {
    const FileContents contents = readWholeFile(file, Links::Refuse);
    if (contents.status == ReadStatus::Missing) return Json::array();
    if (contents.status == ReadStatus::NotRegular) {
        // Only a regular file is a keychain; anything else (a link too) is never read and counts as absent.
        log("Keychain: " + file.string() + " is not a regular file; treated as absent");
        return Json::array();
    }
    if (contents.status == ReadStatus::Failed) return std::nullopt;
    keepPrivate(file);
    return parseItems(contents.bytes);
}

bool matches(const Json& item, const std::string& service, const std::string& account) {
    return item.is_object() && item.value("service", Json()) == service && item.value("account", Json()) == account;
}

// Drops every item of (service, account); returns how many went.
std::size_t eraseItems(Json& items, const std::string& service, const std::string& account) {
    const std::size_t before = items.size();
    Json kept = Json::array();
    for (auto& item : items)
        if (!matches(item, service, account)) kept.push_back(std::move(item));
    items = std::move(kept);
    return before - items.size();
}

// The items a change not yet in the file left, or else the file's.
std::optional<Json> itemsOf(const std::string* unsavedDocument, const std::filesystem::path& file) {
    return unsavedDocument ? parseItems(*unsavedDocument) : loadItems(file);
}

std::string documentOf(const Json& items) { return Json{{"version", 1}, {"items", items}}.dump(); }

ProcessWide<std::shared_ptr<Keychain>>& sharedKeychain() {
    static ProcessWide<std::shared_ptr<Keychain>> shared;
    return shared;
}

}  // namespace

Keychain::Keychain(std::filesystem::path file)
    : file_(std::move(file)), writer_(file_, kKeychainFileMode, "Keychain") {}

std::shared_ptr<Keychain> Keychain::shared() {
    return sharedKeychain().update([](std::shared_ptr<Keychain>& keychain) {
        if (!keychain) keychain = std::make_shared<Keychain>(AppDirectories::current().library() / kDefaultFileName);
        return keychain;
    });
}

void Keychain::setShared(std::shared_ptr<Keychain> keychain) { sharedKeychain().set(std::move(keychain)); }

const std::string* Keychain::unsavedDocument() const {
    // Once its write finished, the file is what counts again (also when the write failed).
    if (unsaved_ && writer_.finished(unsavedTicket_)) unsaved_.reset();
    return unsaved_ ? &*unsaved_ : nullptr;
}

void Keychain::save(std::string document) {
    unsavedTicket_ = writer_.replace(document);
    unsaved_ = std::move(document);
}

void Keychain::flush() { writer_.flush(); }

std::optional<std::string> Keychain::read(const std::string& service, const std::string& account) const {
    std::lock_guard lock(mutex_);
    const auto items = itemsOf(unsavedDocument(), file_);
    if (!items) return std::nullopt;
    for (const auto& item : *items) {
        if (!matches(item, service, account)) continue;
        const auto data = item.find("data");
        if (data == item.end() || !data->is_string()) return std::nullopt;
        auto bytes = base64Decode(data->get_ref<const std::string&>());
        if (!bytes || bytes->empty() || !isValidUtf8(*bytes)) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

bool Keychain::write(const std::string& text, const std::string& service, const std::string& account) {
    std::lock_guard lock(mutex_);
    auto items = itemsOf(unsavedDocument(), file_);
    if (!items) {
        // An unreadable file may be a permissions problem we must not paper over.
        if (readWholeFile(file_, Links::Refuse).status == ReadStatus::Failed) {
            log("Keychain: cannot read " + file_.string());
            return false;
        }
        log("Keychain: replacing malformed file " + file_.string());
        items = Json::array();
    }
    eraseItems(*items, service, account);
    items->push_back({{"service", service}, {"account", account}, {"data", base64Encode(text)}});
    save(documentOf(*items));
    return true;
}

bool Keychain::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(mutex_);
    auto items = itemsOf(unsavedDocument(), file_);
    if (!items || eraseItems(*items, service, account) == 0) return false;
    save(documentOf(*items));
    return true;
}

}  // namespace platform::store
