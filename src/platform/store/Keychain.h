#pragma once
// Generic-password items keyed by (service, account), kept in one private file
// (mode 0600) in the app's library folder. The file is a JSON object whose
// "items" hold each item's data base64-encoded, so any bytes can be stored.
// Secrets never reach the log.
//
// A change is kept in memory at once and written to the file (atomic replace,
// synced) on the keychain's own writer thread, in order, so no caller waits for
// the disk; reads see the change straight away. flush() and the destructor wait
// until every change is in the file.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/store/DeferredFileWriter.h"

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
    // Replaces any item with this service and account. False when the file exists
    // but cannot be read: it is then left alone.
    bool write(const std::string& text, const std::string& service, const std::string& account);
    // True when an item was removed.
    bool remove(const std::string& service, const std::string& account);
    // Waits until every change so far is in the file.
    void flush();

    const std::filesystem::path& file() const { return file_; }

private:
    // The file's document as the last change left it, while its write is still to finish.
    const std::string* unsavedDocument() const;
    void save(std::string document);

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    mutable std::optional<std::string> unsaved_;
    DeferredFileWriter::Ticket unsavedTicket_ = 0;
    DeferredFileWriter writer_;
};

}  // namespace platform::store
