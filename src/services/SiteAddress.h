#pragma once
// The mobile site's root address: "http://" + the site host, no trailing slash.
// Set from the settings at start-up; tests point it at a local site.
#include <string>

namespace services {

const std::string& mobileSiteRoot();
void setMobileSiteRoot(std::string root);

}  // namespace services
