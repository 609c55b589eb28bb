#pragma once
// A FIFO that keeps at most `capacity` entries: pushing onto a full queue drops
// the oldest entry unanswered, so a party that never answers leaks nothing.
#include <cstddef>
#include <deque>
#include <optional>

namespace platform::social {

template <class T>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}

    void push(T value) {
        if (capacity_ == 0) return;
        if (items_.size() >= capacity_) items_.pop_front();
        items_.push_back(std::move(value));
    }
    std::optional<T> popOldest() {
        if (items_.empty()) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        return value;
    }
    std::size_t size() const { return items_.size(); }
    const std::deque<T>& items() const { return items_; }

private:
    std::size_t capacity_;
    std::deque<T> items_;
};

}  // namespace platform::social
