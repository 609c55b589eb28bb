// One screen as JSON: the container's settings, its title bar, its web view and
// the refresh and progress parts.
#include "console/JsonValues.h"
#include "console/PageParts.h"
#include "console/PictureState.h"
#include "console/ServiceState.h"
#include "console/StateJson.h"
#include "platform/net/UrlCache.h"
#include "web/FilteredWebCache.h"
#include "web/QLBLaunchWebViewController.h"
#include "web/QLBWebViewController.h"

namespace console {

using nlohmann::json;

namespace {

// Gives one entry per bar item, in bar order, so index i of the array matches item i; an item that
// is null or has no custom view yields null instead of an image.
json itemImages(const platform::ui::BarItems& items) {
    json images = json::array();
    for (const auto& item : items) {
        if (item && item->customView) images.push_back(item->customView->backgroundImage());
        else images.push_back(nullptr);
    }
    return images;
}

// The filter answers a blocked host with one blank byte: the document is that
// answer when it holds just that and the filter in place blocks its host.
bool isFilterBlankAnswer(const platform::web::WebView& web) {
    // Returns false unless the document address parses as a URL and the shared URL cache is a
    // FilteredWebCache; only then are the filter's answer for that URL and its blocking rule
    // consulted, so a body that merely equals the answer counts only together with the block.
    const auto address = web.documentUrl();
    const auto url = address ? platform::net::Url::parse(*address) : std::nullopt;
    if (!url || !std::dynamic_pointer_cast<FilteredWebCache>(platform::net::UrlCache::shared())) return false;
    const auto blank = FilteredWebCache::blockedAnswer(*url);
    return web.documentBody() == blank->data && FilteredWebCache::blocks(*url);
}

void addWebView(json& out, const PageParts& parts) {
    // Takes the web view only when the container's view is already built, so producing the JSON
    // never builds the view as a side effect.
    const auto web = parts.loadedWebView();
    if (!web) return;  // every key stays null
    out["document"] = optionalJson(web->documentUrl());
    out["mainDocument"] = optionalJson(web->mainDocumentUrl());
    out["blankAnswer"] = isFilterBlankAnswer(*web);
    out["historyLength"] = web->historyLength();
    out["scripts"] = web->evaluatedScripts();
    out["scriptResults"] = web->scriptResults();
    out["loadRequests"] = web->loadRequestCount();
    out["reloads"] = web->reloadCount();
}

void addRefresh(json& out, const PageParts& parts) {
    // The refresh control wins over the pull-to-refresh view: refreshing reads the control when
    // there is one, falls back to the pull view's loading flag, and is null when the container has
    // neither. refreshTitle is null whenever there is no control, even if a pull view exists.
    const auto control = parts.refreshControl();
    const auto pullView = parts.pullToRefreshView();
    out["refreshTitle"] = control ? json(control->title()) : json(nullptr);
    if (control) out["refreshing"] = control->refreshing();
    else if (pullView) out["refreshing"] = pullView->loading();
    else out["refreshing"] = nullptr;
}

void addPageFields(json& out, const QLBWebViewController& page) {
    // Copies the tab page's fields under their member names; progress becomes an object with value
    // and alpha only when the page has a progress view, and stays null otherwise.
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
    // mbHideNav is not among the keys pageJson pre-fills, so it appears only in the JSON of launch
    // pages.
    out["mbHideNav"] = page.mbHideNav;
}

}  // namespace

json pageJson(const std::shared_ptr<platform::ui::ViewController>& screen) {
    if (!screen) return nullptr;
    // Every key is present; what a screen does not have stays null.
    json out = json::object();
    // Pre-fills with null every key that only some screens have, so all screens yield objects with
    // the same keys, and the steps below overwrite what this screen really has. kind, the
    // navigation keys and viewLoaded are not listed because they are always set.
    for (const char* key : {"strTitle", "url", "nTitlePos", "mbHome", "document", "mainDocument", "blankAnswer",
                            "historyLength", "scripts", "scriptResults", "loadRequests", "reloads", "share", "refreshTitle",
                            "refreshing", "progress", "strRefreshpare", "mbChechWhenreturn", "mstrRunjsWhenreturn",
                            "picker", "editor", "downloadPanel", "location"})
        out[key] = nullptr;
    out["kind"] = screen->kind();
    const auto parts = PageParts::of(screen);
    // A tab page adds its own fields and its picture and location state; a launch page adds its
    // smaller set. Each is tried through its own cast.
    if (parts.page) {
        addPageFields(out, *parts.page);
        addPagePictureState(out, *parts.page);
    }
    if (parts.launch) addLaunchFields(out, *parts.launch);
    const auto& item = screen->navigationItem();
    out["navigationTitle"] = optionalJson(item.title);
    out["leftItems"] = itemImages(item.leftItems);
    out["rightItems"] = itemImages(item.rightItems);
    out["viewLoaded"] = screen->isViewLoaded();
    addScreenPanels(out, screen);
    // The web view and refresh keys are read only for the two container kinds; other screens keep
    // their nulls.
    if (parts.isContainer()) {
        addWebView(out, parts);
        addRefresh(out, parts);
    }
    return out;
}

}  // namespace console
