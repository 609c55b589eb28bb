/*
 * Checks Bundle, which maps a resource name and type to a regular file directly inside its folder.
 * It refuses anything missing, a folder, a link, or a name or type that reaches another folder.
 * bundleUrl() gives the folder as an absolute, percent-encoded file URL ending in a slash. The
 * fixture builds a small resource folder, a file outside it, and a link inside that points out.
 */
#include "platform/store/Bundle.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace platform::store {
namespace {

using testing::TempFolder;

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(temp / "res");
        testing::writeText(temp / "res" / "index.html", "<html>");
        testing::writeText(temp / "res" / "LICENSE", "text");
        testing::writeText(temp / "secret.txt", "outside");
        std::filesystem::create_directory(temp / "res" / "folder.d");
        // A link inside the folder that points at a file outside it; lookups must not follow it.
        std::filesystem::create_symlink(temp / "secret.txt", temp / "res" / "link.txt");
    }
    TempFolder temp;
    Bundle bundle{temp / "res"};
};

TEST_F(BundleTest, FindsOnlyRegularFilesInsideTheFolder) {
    EXPECT_EQ(bundle.pathForResource("index", "html"), temp / "res" / "index.html");
    // An empty type means the name is used without a trailing dot.
    EXPECT_EQ(bundle.pathForResource("LICENSE", ""), temp / "res" / "LICENSE");
    EXPECT_EQ(bundle.readResource("index", "html"), "<html>");
    const struct {
        const char* name;
        const char* type;
    } refused[] = {
        {"missing", "html"}, {"folder", "d"},   {"link", "txt"},  {"../secret", "txt"},
        {"..", ""},          {"res/index", "html"}, {"", "html"}, {"secret", "/../txt"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(bundle.pathForResource(r.name, r.type)) << r.name << "." << r.type;
        EXPECT_FALSE(bundle.readResource(r.name, r.type)) << r.name << "." << r.type;
    }
}

TEST_F(BundleTest, UrlIsAbsoluteWithTrailingSlash) {
    EXPECT_EQ(bundle.bundleUrl(), "file://" + (temp / "res").string() + "/");
    // A space in the path is encoded as %20.
    EXPECT_EQ(Bundle("/opt/my app/").bundleUrl(), "file:///opt/my%20app/");
    EXPECT_EQ(Bundle("/").bundleUrl(), "file:///");
    const std::string relative = Bundle("resources").bundleUrl();
    EXPECT_EQ(relative.rfind("file:///", 0), 0u) << relative;
    EXPECT_EQ(relative.substr(relative.size() - 11), "/resources/");
}

}  // namespace
}  // namespace platform::store
