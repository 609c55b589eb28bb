#include "web/DomainList.h"

#include <algorithm>
#include <cstdint>

// GCC 12's atomic<shared_ptr> unlocks after load() with a relaxed RMW, which
// ThreadSanitizer reports as a race on the stored pointer; on x86 the RMW is a
// full barrier, so readers still see whole lists.
std::atomic<std::shared_ptr<const web::DomainList>> gDomainList{std::make_shared<const web::DomainList>()};

namespace web {
namespace {

// Bumped after every publication. A reader keeps its own snapshot of the list
// and reloads it only when the version moved, so the lookup path in the steady
// state touches one shared atomic load and no lock or shared reference count.
std::atomic<std::uint64_t> gVersion{0};

void publish(std::shared_ptr<const DomainList> list) {
    gDomainList.store(std::move(list), std::memory_order_release);
    gVersion.fetch_add(1, std::memory_order_acq_rel);
}

DomainList splitAtAmpersands(std::string_view text) {
    DomainList entries;
    std::size_t start = 0;
    while (true) {
        const auto amp = text.find('&', start);
        if (amp == std::string_view::npos) break;
        entries.emplace_back(text.substr(start, amp - start));
        start = amp + 1;
    }
    entries.emplace_back(text.substr(start));
    return entries;
}

}  // namespace

const std::shared_ptr<const DomainList>& currentDomainList() {
    struct Snapshot {
        std::uint64_t version = ~std::uint64_t{0};
        std::shared_ptr<const DomainList> list;
    };
    thread_local Snapshot snapshot;
    const auto version = gVersion.load(std::memory_order_acquire);
    if (version != snapshot.version || !snapshot.list) {
        snapshot.list = gDomainList.load(std::memory_order_acquire);
        snapshot.version = version;
    }
    return snapshot.list;
}

void replaceDomainList(std::string_view text) { publish(std::make_shared<const DomainList>(splitAtAmpersands(text))); }

bool domainMatches(std::string_view entry, std::string_view host) {
    if (entry.empty()) return false;
    for (auto pos = host.find(entry); pos != std::string_view::npos; pos = host.find(entry, pos + 1)) {
        const auto end = pos + entry.size();
        const bool startsOnLabel = pos == 0 || host[pos - 1] == '.';
        const bool endsOnLabel = end == host.size() || host[end] == '.';
        if (startsOnLabel && endsOnLabel) return true;
    }
    return false;
}

bool hostAllowed(const DomainList& list, std::string_view host) {
    return std::any_of(list.begin(), list.end(),
                       [host](const std::string& entry) { return domainMatches(entry, host); });
}

void resetDomainList() { publish(std::make_shared<const DomainList>()); }

}  // namespace web
