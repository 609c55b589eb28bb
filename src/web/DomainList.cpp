#include "web/DomainList.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/web/HostRule.h"
#include "platform/web/RequestRules.h"

namespace web {

DomainList DomainList::fromText(std::string_view text) {
    std::vector<std::string> entries;
    for (std::size_t start = 0;;) {
        const auto amp = text.find('&', start);
        entries.emplace_back(text.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start));
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return DomainList(std::move(entries));
}

namespace {
std::atomic<std::size_t> gAlive{0};
}  // namespace

DomainList::Census::Census() { gAlive.fetch_add(1, std::memory_order_relaxed); }
DomainList::Census::~Census() { gAlive.fetch_sub(1, std::memory_order_relaxed); }
std::size_t DomainList::alive() { return gAlive.load(std::memory_order_relaxed); }

DomainList::DomainList(std::vector<std::string> entries) : entries_(std::move(entries)) {
    for (const auto& entry : entries_) {
        if (entry.empty()) continue;
        set_.insert(entry);
        if (entry.size() >= hasLength_.size()) hasLength_.resize(entry.size() + 1);
        hasLength_[entry.size()] = true;
    }
}

bool DomainList::allows(std::string_view host) const {
    if (set_.empty() || !platform::web::hostFitsNameLimits(host)) return false;
    constexpr auto npos = std::string_view::npos;
    // Each run of whole labels: from a label's start to some later label's end,
    // no longer than the longest entry; only runs as long as some entry are hashed.
    const std::size_t longest = hasLength_.size() - 1;
    for (std::size_t start = 0;;) {
        for (auto dot = host.find('.', start);; dot = host.find('.', dot + 1)) {
            const auto end = dot == npos ? host.size() : dot;
            const auto length = end - start;
            if (length > longest) break;
            if (hasLength_[length] && set_.contains(host.substr(start, length))) return true;
            if (dot == npos) break;
        }
        const auto dot = host.find('.', start);
        if (dot == npos) return false;
        start = dot + 1;
    }
}

namespace {

// Publication of the process-wide list, by hazard pointers:
// - the current list sits behind one atomic pointer (none means the empty list);
// - a reader announces the list it is about to read in its own slot, then checks
//   that the list is still current, and clears the slot when done;
// - a writer swaps in the new list, waits until no slot announces the old one,
//   and frees it. Lookups are a few hundred nanoseconds, so the wait is short,
//   and a thread that is not looking anything up keeps no list alive.
// All ordering is done with sequentially consistent atomics, which
// ThreadSanitizer follows. A thread that finds no free slot reads under the
// writers' lock instead.
struct alignas(64) HazardSlot {
    std::atomic<bool> taken{false};
    std::atomic<const DomainList*> reading{nullptr};
};

constexpr std::size_t kSlots = 256;
std::array<HazardSlot, kSlots> gSlots;
std::atomic<const DomainList*> gDomainList{nullptr};
std::mutex gWriters;

// This thread's slot, taken on its first lookup and given back when it ends.
class SlotLease {
public:
    SlotLease() {
        for (auto& slot : gSlots) {
            bool expected = false;
            if (slot.taken.compare_exchange_strong(expected, true)) {
                slot_ = &slot;
                return;
            }
        }
    }
    ~SlotLease() {
        if (slot_) slot_->taken.store(false);
    }
    SlotLease(const SlotLease&) = delete;
    SlotLease& operator=(const SlotLease&) = delete;

    HazardSlot* slot() const { return slot_; }

private:
    HazardSlot* slot_ = nullptr;
};

// Runs `read` on the current list (null when empty), which stays alive until it returns.
template <typename Read>
auto withCurrentList(Read&& read) {
    thread_local SlotLease lease;
    HazardSlot* const slot = lease.slot();
    if (!slot) {
        std::lock_guard lock(gWriters);
        return read(gDomainList.load());
    }
    const DomainList* list = gDomainList.load();
    for (;;) {
        slot->reading.store(list);
        const DomainList* const again = gDomainList.load();
        if (again == list) break;
        list = again;
    }
    auto result = read(list);
    slot->reading.store(nullptr);
    return result;
}

void publish(std::unique_ptr<const DomainList> list) {
    std::lock_guard lock(gWriters);
    // The pointer is owned by gDomainList from here until it is swapped out below.
    std::unique_ptr<const DomainList> old(gDomainList.exchange(list.release()));
    if (!old) return;
    for (const auto& slot : gSlots) {
        while (slot.reading.load() == old.get()) std::this_thread::yield();
    }
}

}  // namespace

bool domainListAllows(std::string_view host) {
    if (!platform::web::hostFitsNameLimits(host)) {
        platform::log("refused a host of " + std::to_string(host.size()) + " bytes: longer than a host name may be (" +
                      std::to_string(platform::web::kMaxHostBytes) + " bytes, " +
                      std::to_string(platform::web::kMaxLabelBytes) + " per label)");
        return false;
    }
    return withCurrentList([host](const DomainList* list) { return list && list->allows(host); });
}

std::vector<std::string> domainListEntries() {
    return withCurrentList([](const DomainList* list) { return list ? list->entries() : std::vector<std::string>{}; });
}

void replaceDomainList(std::string_view text) {
    publish(std::make_unique<const DomainList>(DomainList::fromText(text)));
    // Engines that filter in their own loader learn the new list.
    platform::web::requestRulesChanged();
}

void resetDomainList() { publish(nullptr); }

}  // namespace web
