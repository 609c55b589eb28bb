#pragma once
// The mobile site's root address: "http://" + the site host, no trailing slash.
// Set from the settings' site host at start-up; tests point it at a local site.
#include <string>

namespace services {

const std::string& mobileSiteRoot();
// `host` is a host with an optional port ("127.0.0.1:8080").
void setMobileSiteHost(const std::string& host);

}  // namespace services
