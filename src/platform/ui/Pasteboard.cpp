/*
 * One function-local holder keeps the general pasteboard; general dereferences its instance and
 * reset calls the holder's reset.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/core/ProcessWide.h"

namespace platform::ui {

namespace {
SharedInstance<Pasteboard>& instance() {
    static SharedInstance<Pasteboard> shared;
    return shared;
}
}  // namespace

Pasteboard& Pasteboard::general() { return *instance().get(); }

void Pasteboard::reset() { instance().reset(); }

}  // namespace platform::ui
