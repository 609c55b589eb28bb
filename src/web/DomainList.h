#pragma once
// The allow-list of domains: web content loads only from hosts that match an
// entry, and only their pages may use the bridge.
//
// An entry matches a host when it stands in the host on label boundaries: it
// starts at the host's start or after a ".", and ends at the host's end or before
// a "." (case-sensitive; an empty entry matches nothing). A lookup tries each run
// of whole labels of the host against a hash set of the entries, so its cost
// depends on the host, not on the number of entries.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TextHash.h"

namespace web {

class DomainList {
public:
    // The entries of `text` split at every "&", kept as given: no trimming, no case
    // change, empty entries kept ("" gives one empty entry).
    static DomainList fromText(std::string_view text);

    explicit DomainList(std::vector<std::string> entries);

    // How many lists exist in the process, so a test can see replaced lists freed.
    static std::size_t alive();

    bool allows(std::string_view host) const;
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
    platform::TextSet set_;
    std::vector<bool> hasLength_{false};  // by length: is there an entry this long

    // Counts the lists in existence.
    struct Census {
        Census();
        Census(const Census&) : Census() {}
        Census& operator=(const Census&) { return *this; }
        ~Census();
    } census_;
};

// The process-wide list. It starts empty (allowing nothing); a replacement
// publishes a whole new list in one step, and every lookup uses one list from
// start to end. Lookups take no lock; a replaced list is freed as soon as the
// lookups that were using it have finished.
bool domainListAllows(std::string_view host);
std::vector<std::string> domainListEntries();
void replaceDomainList(std::string_view text);
// Back to the empty list, for tests.
void resetDomainList();

}  // namespace web
