#include "services/SiteAddress.h"

namespace services {

namespace {
std::string& root() {
    static std::string value = "http://m.pandori.example";
    return value;
}
}  // namespace

const std::string& mobileSiteRoot() { return root(); }

void setMobileSiteRoot(std::string newRoot) { root() = std::move(newRoot); }

}  // namespace services
