/*
 * Reads the vendor's update description, compares the offered version with the installed bundle's,
 * and shows one update alert when it is greater. read keeps each field's default unless the
 * "update" element has the matching child; message turns the notes into lines; showUpdateAlert
 * builds the alert from these values.
 */
#include "services/UpdateInfo.h"

#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/store/Bundle.h"
#include "platform/xml/XmlDocument.h"
#include "services/PromptAlertLook.h"

namespace ui = platform::ui;

namespace {

void readAttribute(const platform::xml::XmlElement& update, std::string_view name, std::string& into) {
    if (const auto element = update.child(name)) into = element->attribute("value");
}

void readText(const platform::xml::XmlElement& update, std::string_view name, std::string& into) {
    if (const auto element = update.child(name)) into = element->text();
}

// Only web addresses are opened; anything else opens nothing, like an unusable address.
void openDownloadAddress(const std::string& address) {
    const auto url = platform::net::Url::parse(address);
    if (!url || !url->hasHost() || !(url->hasScheme("http") || url->hasScheme("https"))) return;
    ui::Application::shared().openURL(address);
}

}  // namespace

UpdateInfo UpdateInfo::read(std::string_view bytes) {
    UpdateInfo info;
    const auto document = platform::xml::XmlDocument::parse(bytes);
    const auto root = document.rootElement();
    // A document that does not parse has no root, so no update element is looked for and every
    // default stays.
    const auto update = root ? root->child("update") : std::nullopt;
    if (!update) return info;
    readAttribute(*update, "version", info.version);
    readAttribute(*update, "minversion", info.minversion);
    readAttribute(*update, "url", info.url);
    readText(*update, "title", info.title);
    readText(*update, "text", info.text);
    readAttribute(*update, "button1", info.button1);
    readAttribute(*update, "button2", info.button2);
    return info;
}

std::string UpdateInfo::message() const {
    static constexpr std::string_view kSeparator = "&amp;";
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const auto found = text.find(kSeparator, start);
        // Each piece between separators ends in a line feed: "a&amp;b" gives "a\nb\n", and empty
        // notes give "\n".
        out.append(text, start, found == std::string::npos ? std::string::npos : found - start);
        out += '\n';
        if (found == std::string::npos) return out;
        start = found + kSeparator.size();
    }
}

bool isVersionGreater(std::string_view version, std::string_view than) { return version.compare(than) > 0; }

bool isNewerVersionAvailable(const std::optional<std::string>& data) {
    if (!data) return false;
    return isVersionGreater(UpdateInfo::read(*data).version, platform::store::Bundle::main().version());
}

void showUpdateAlert(const std::optional<std::string>& data) {
    if (!data) return;
    const auto& installed = platform::store::Bundle::main().version();
    const auto info = UpdateInfo::read(*data);
    if (!isVersionGreater(info.version, installed)) return;
    auto& application = ui::Application::shared();
    // Only an UpdateAlert on top counts; other alerts on screen do not stop this one.
    if (application.topOverlay<UpdateAlert>()) return;
    // The dismiss button appears only when the installed version is past minversion: installed
    // "2.0" with minversion "2.0" gives an alert with just the download button.
    const bool optional = isVersionGreater(installed, info.minversion);

    services::setPromptKindLook();
    auto alert = std::make_shared<UpdateAlert>(info.title, info.message());
    // The address is captured by value, so the button still has it after info is gone.
    alert->addButton(info.button1, ui::AlertButtonKind::Default, [url = info.url] { openDownloadAddress(url); });
    if (optional) alert->addButton(info.button2, ui::AlertButtonKind::Cancel, [] { platform::log("next Clicked"); });
    services::applyPromptLook(*alert);
    alert->show();
}
