/*
 * Shows a page's WebKit script dialog as a platform alert and hands the pressed button back to
 * WebKit. OpenDialog holds a reference to the dialog and the `closed` callback. Answering sets the
 * confirm flag or the prompt's text, then closes the dialog and runs `closed` once.
 * presentScriptDialog shares one OpenDialog among the button handlers, so the dialog stays open
 * while the alert keeps them.
 */
#include "platform/web/webkit/ScriptDialogs.h"

#include <webkit/webkit.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Alerts.h"

namespace platform::web::webkit {

namespace {

// A dialog the page waits on; answered once, and closed unanswered (cancel) when dropped.
class OpenDialog {
public:
    OpenDialog(WebKitScriptDialog* dialog, std::function<void()> closed)
        : dialog_(webkit_script_dialog_ref(dialog)), closed_(std::move(closed)) {}
    ~OpenDialog() {
        close();
        webkit_script_dialog_unref(dialog_);
    }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

    WebKitScriptDialogType type() const { return webkit_script_dialog_get_dialog_type(dialog_); }
    std::string message() const {
        const char* text = webkit_script_dialog_get_message(dialog_);
        return text ? text : "";
    }
    std::string defaultText() const {
        const char* text = webkit_script_dialog_prompt_get_default_text(dialog_);
        return text ? text : "";
    }

    // `text`: what the prompt's field holds when confirmed.
    void answer(bool confirmed, const std::optional<std::string>& text = std::nullopt) {
        // A null `closed_` means the dialog is already closed, so a second answer does nothing.
        if (closed_ == nullptr) return;
        if (type() == WEBKIT_SCRIPT_DIALOG_PROMPT) {
            if (confirmed && text) webkit_script_dialog_prompt_set_text(dialog_, text->c_str());
        } else if (type() != WEBKIT_SCRIPT_DIALOG_ALERT) {
            webkit_script_dialog_confirm_set_confirmed(dialog_, confirmed);
        }
        close();
    }

private:
    void close() {
        if (closed_ == nullptr) return;
        webkit_script_dialog_close(dialog_);
        // Cleared before the call, so an answer or destruction reached from inside `closed` finds
        // the dialog already closed.
        auto closed = std::move(closed_);
        closed_ = nullptr;
        closed();
    }

    WebKitScriptDialog* dialog_;
    std::function<void()> closed_;
};

}  // namespace

void presentScriptDialog(WebKitScriptDialog* dialog, std::function<void()> closed) {
    auto open = std::make_shared<OpenDialog>(dialog, std::move(closed));
    if (open->type() == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        open->answer(true);
        return;
    }
    auto alert = std::make_shared<ui::HandlerAlert>("", open->message());
    // A weak reference: the alert owns this handler, so a shared one would keep the alert alive
    // through its own button.
    const std::weak_ptr<ui::HandlerAlert> shown = alert;
    alert->addButton("确定", [open, shown] {
        const auto field = shown.lock();
        // If the alert is already gone, no text is passed and the prompt keeps whatever WebKit
        // holds.
        open->answer(true, field ? field->textField() : std::nullopt);
    });
    if (open->type() != WEBKIT_SCRIPT_DIALOG_ALERT)
        alert->addButton("取消", ui::AlertButtonKind::Cancel, [open] { open->answer(false); });
    if (open->type() == WEBKIT_SCRIPT_DIALOG_PROMPT) alert->addTextField(open->defaultText());
    alert->show();
}

}  // namespace platform::web::webkit
