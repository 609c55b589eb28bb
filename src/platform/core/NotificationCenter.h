#pragma once
// The default notification centre: observers by name, posted synchronously on
// the posting thread, in the order they were added. Observers are identified by an
// owner pointer so that an object can remove all of its registrations at once.
// A post costs time linear in the observers of its name, whatever else is registered.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class NotificationCenter {
public:
    using Handler = std::function<void(const std::string& name, const void* sender)>;

    static NotificationCenter& defaultCenter();
    static void reset();

    void addObserver(const void* owner, std::string name, Handler handler);
    void removeObserver(const void* owner);
    // Calls the observers of `name` registered when the post began; one removed by an
    // earlier handler of the same post is not called.
    void post(const std::string& name, const void* sender = nullptr);
    std::size_t observerCount(const std::string& name) const;

private:
    struct Registration {
        Registration(std::string name, Handler handler) : name(std::move(name)), handler(std::move(handler)) {}
        const std::string name;
        const Handler handler;
        std::atomic<bool> live{true};
    };
    using Registrations = std::vector<std::shared_ptr<Registration>>;
    // One name's observers in the order added; removed ones are swept out once they
    // are half of them, so a removal costs constant time on average.
    struct Observers {
        Registrations registrations;
        std::size_t removed = 0;
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Observers> byName_;
    std::unordered_map<const void*, Registrations> byOwner_;
};

}  // namespace platform
