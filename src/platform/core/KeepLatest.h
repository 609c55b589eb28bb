#pragma once
// Histories that keep only their newest entries: adding to a full one drops the oldest.
#include <cstddef>
#include <utility>

namespace platform {

template <class List>
void keepLatest(List& list, typename List::value_type value, std::size_t limit) {
    if (limit == 0) return;
    while (list.size() >= limit) list.erase(list.begin());
    list.push_back(std::move(value));
}

}  // namespace platform
