#include "services/SiteAddress.h"

namespace services {

namespace {
std::string& root() {
    static std::string value = "http://m.pandori.example";
    return value;
}
}  // namespace

const std::string& mobileSiteRoot() { return root(); }

void setMobileSiteHost(const std::string& host) { root() = "http://" + host; }

}  // namespace services
