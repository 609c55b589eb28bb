#pragma once
// The update description the vendor publishes: a small XML document whose
// "update" element names the version offered, the oldest version that may skip
// it, the download address, and the alert's title, release notes and buttons.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Alerts.h"

struct UpdateInfo {
    std::string version = "1.0";
    std::string minversion = "1.0";
    std::string url;
    std::string title = "Pandori升级了";
    std::string text;  // release notes, lines separated by "&amp;"
    std::string button1 = "体验新版";
    std::string button2 = "下次再说";

    // Reads the values; a document that cannot be read, or one without an
    // "update" child of its document element, gives every default.
    static UpdateInfo read(std::string_view bytes);

    // The release notes as the alert shows them: each line ends in a line feed.
    std::string message() const;
};

// Versions compare as plain texts, character by character: "1.10" < "1.9", "1.0" < "1.0.0".
bool isVersionGreater(std::string_view version, std::string_view than);

// Whether the description offers a version greater than the installed one; false for none.
bool isNewerVersionAvailable(const std::optional<std::string>& data);

// Shows the update alert when the description offers a newer version. While an
// update alert is on screen no second one is added.
void showUpdateAlert(const std::optional<std::string>& data);

// The update alert on screen: only its type tells it from other alerts.
class UpdateAlert final : public platform::ui::HandlerAlert {
public:
    using HandlerAlert::HandlerAlert;
};
