#pragma once
// The process-wide instance of a simulation: made on first use, replaced by a
// fresh one on reset() so every test starts as a new process would.
#include <memory>

#include "platform/store/ProcessWide.h"

namespace platform::social {

template <class T>
class SharedInstance {
public:
    std::shared_ptr<T> get() {
        return holder_.update([](std::shared_ptr<T>& value) {
            if (!value) value = std::make_shared<T>();
            return value;
        });
    }
    void reset() { holder_.set(std::make_shared<T>()); }

private:
    store::ProcessWide<std::shared_ptr<T>> holder_;
};

}  // namespace platform::social
