// One screen as JSON: the container's settings, its title bar, its web view and
// the refresh and progress parts.
#include "console/JsonValues.h"
#include "console/PageParts.h"
#include "console/StateJson.h"
#include "web/QLBLaunchWebViewController.h"
#include "web/QLBWebViewController.h"

namespace console {

using nlohmann::json;

namespace {

json itemImages(const platform::ui::BarItems& items) {
    json images = json::array();
    for (const auto& item : items) {
        if (item && item->customView) images.push_back(item->customView->backgroundImage());
        else images.push_back(nullptr);
    }
    return images;
}

void addWebView(json& out, const PageParts& parts) {
    const auto web = parts.loadedWebView();
    out["document"] = web ? optionalJson(web->documentUrl()) : json(nullptr);
    out["mainDocument"] = web ? optionalJson(web->mainDocumentUrl()) : json(nullptr);
    out["historyLength"] = web ? json(web->historyLength()) : json(nullptr);
    out["scripts"] = web ? json(web->evaluatedScripts()) : json(nullptr);
}

void addRefresh(json& out, const PageParts& parts) {
    const auto control = parts.refreshControl();
    const auto pullView = parts.pullToRefreshView();
    out["refreshTitle"] = control ? json(control->title()) : json(nullptr);
    if (control) out["refreshing"] = control->refreshing();
    else if (pullView) out["refreshing"] = pullView->loading();
    else out["refreshing"] = nullptr;
}

void addPageFields(json& out, const QLBWebViewController& page) {
    out["strTitle"] = optionalJson(page.strTitle);
    out["url"] = optionalJson(page.url);
    out["nTitlePos"] = page.nTitlePos;
    out["mbHome"] = page.mbHome;
    out["share"] = shareJson(page.strShareImg, page.strShareText, page.strShareLink, page.strShareTitle);
    const auto bar = page.progressView();
    out["progress"] = bar ? json{{"value", bar->progress()}, {"alpha", bar->alpha()}} : json(nullptr);
    out["strRefreshpare"] = optionalJson(page.strRefreshpare);
    out["mbChechWhenreturn"] = page.mbChechWhenreturn;
    out["mstrRunjsWhenreturn"] = optionalJson(page.mstrRunjsWhenreturn);
}

void addLaunchFields(json& out, const QLBLaunchWebViewController& page) {
    out["strTitle"] = optionalJson(page.strTitle);
    out["url"] = optionalJson(page.url);
    out["mbHideNav"] = page.mbHideNav;
}

}  // namespace

json pageJson(const std::shared_ptr<platform::ui::ViewController>& screen) {
    if (!screen) return nullptr;
    // Every key is present; what a screen does not have stays null.
    json out = json::object();
    for (const char* key : {"strTitle", "url", "nTitlePos", "mbHome", "document", "mainDocument", "historyLength",
                            "scripts", "share", "refreshTitle", "refreshing", "progress", "strRefreshpare",
                            "mbChechWhenreturn", "mstrRunjsWhenreturn"})
        out[key] = nullptr;
    out["kind"] = screen->kind();
    const auto parts = PageParts::of(screen);
    if (parts.page) addPageFields(out, *parts.page);
    if (parts.launch) addLaunchFields(out, *parts.launch);
    const auto& item = screen->navigationItem();
    out["navigationTitle"] = optionalJson(item.title);
    out["leftItems"] = itemImages(item.leftItems);
    out["rightItems"] = itemImages(item.rightItems);
    out["viewLoaded"] = screen->isViewLoaded();
    if (parts.isContainer()) {
        addWebView(out, parts);
        addRefresh(out, parts);
    }
    return out;
}

}  // namespace console
