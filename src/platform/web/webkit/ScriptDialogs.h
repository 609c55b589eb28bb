#pragma once
// A page's alert(), confirm() and prompt() as the platform's alerts: no title,
// the page's text and 确定, with 取消 for confirm and prompt, and a text field
// holding prompt's default text. The page's script waits until a button is
// pressed; the main thread never waits for it.
#include <functional>

struct _WebKitScriptDialog;

namespace platform::web::webkit {

// Shows `dialog` as an alert (main thread); `closed` runs once the page has its answer.
// The page's question before it is left gets its answer (leave) at once, with no alert.
void presentScriptDialog(_WebKitScriptDialog* dialog, std::function<void()> closed);

}  // namespace platform::web::webkit
