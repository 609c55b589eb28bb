// The web view's record of evaluated scripts stays bounded over a long session.
#include <string>

#include <gtest/gtest.h>

#include "platform/web/WebView.h"

namespace {

using platform::web::WebView;

TEST(WebViewScriptRecordTest, KeepsTheLastScriptsWithTheirOwnResults) {
    const auto view = WebView::create({});
    const std::string agent = view->stringByEvaluatingJavaScript("navigator.userAgent");
    ASSERT_FALSE(agent.empty());
    // Odd i gives a distinct script and even i repeats the user-agent query, so results alternate
    // between the agent and empty.
    const auto scriptNumber = [](std::size_t i) { return i % 2 ? "script " + std::to_string(i) : "navigator.userAgent"; };
    // Counting the first evaluation as script 0, there are kKeptScripts+51 evaluations in all, so
    // the oldest 51 drop out and the record starts at script 51.
    const std::size_t total = WebView::kKeptScripts + 51;
    for (std::size_t i = 1; i < total; ++i) view->stringByEvaluatingJavaScript(scriptNumber(i));

    const auto& scripts = view->evaluatedScripts();
    const auto& results = view->scriptResults();
    ASSERT_EQ(scripts.size(), WebView::kKeptScripts);
    ASSERT_EQ(results.size(), WebView::kKeptScripts);
    EXPECT_EQ(scripts.front(), scriptNumber(51));
    EXPECT_EQ(scripts.back(), scriptNumber(total - 1));
    // Each kept result must still belong to the script at the same position.
    for (std::size_t i = 0; i < scripts.size(); ++i)
        EXPECT_EQ(results[i], scripts[i] == "navigator.userAgent" ? agent : "") << "record " << i;
}

}  // namespace
