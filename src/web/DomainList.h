#pragma once
// The process-wide allow-list of domains: web content loads only from hosts
// that match an entry, and only their pages may use the bridge.
// The list is immutable once published; readers load it lock-free and keep
// their snapshot for as long as they need it.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace web {

using DomainList = std::vector<std::string>;

// The current list; never null. Before any replace it is empty and allows nothing.
// The reference is this thread's snapshot: it stays valid until the thread's next
// call; copy the pointer to keep the list longer.
const std::shared_ptr<const DomainList>& currentDomainList();

// Publishes the entries of text split at every "&" (kept as given: no trimming,
// no case change, empty entries kept; "" gives one empty entry).
void replaceDomainList(std::string_view text);

// True when entry is non-empty and occurs in host on label boundaries: starting at
// the host's start or after a ".", ending at its end or before a "." (case-sensitive).
bool domainMatches(std::string_view entry, std::string_view host);

bool hostAllowed(const DomainList& list, std::string_view host);

// Back to the empty list, for tests.
void resetDomainList();

}  // namespace web

extern std::atomic<std::shared_ptr<const web::DomainList>> gDomainList;
