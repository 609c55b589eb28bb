#pragma once
// Simulated feedback service: its screen, made from the service's own layout
// in the main bundle with the feedback application key. It shows where the
// user would write feedback; nothing is sent from this device layer. The key
// is kept only as whether it is set.
#include <memory>
#include <string>

#include "platform/social/SecretMark.h"
#include "platform/ui/ViewController.h"

namespace platform::social {

class FeedbackScreen : public ui::ViewController {
public:
    // The layout the feedback service ships in the main bundle.
    static inline const std::string kLayoutName = "FeedbackScreen";

    FeedbackScreen(std::string layoutName, std::string_view appKey)
        : layoutName_(std::move(layoutName)), appKey_(SecretMark::of(appKey)) {}

    std::string kind() const override { return "feedback"; }
    const std::string& layoutName() const { return layoutName_; }
    const SecretMark& appKey() const { return appKey_; }

private:
    std::string layoutName_;
    SecretMark appKey_;
};

}  // namespace platform::social
