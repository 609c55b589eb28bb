#pragma once
// The default notification centre: observers by name, posted synchronously on
// the posting thread. Observers are identified by an owner pointer so that an
// object can remove all of its registrations at once.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class NotificationCenter {
public:
    using Handler = std::function<void(const std::string& name, const void* sender)>;

    static NotificationCenter& defaultCenter();
    static void reset();

    void addObserver(const void* owner, std::string name, Handler handler);
    void removeObserver(const void* owner);
    void post(const std::string& name, const void* sender = nullptr);
    std::size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        const void* owner;
        std::string name;
        Handler handler;
        std::uint64_t serial;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::uint64_t serial_ = 0;
};

}  // namespace platform
