#pragma once
// Simulated WeChat client library. The app asks whether WeChat is installed and
// supports the library's interface, and can open it; the driver decides the
// answers. Every call is recorded.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::social {

class WeChatLibrary {
public:
    static std::shared_ptr<WeChatLibrary> shared();
    static void reset();

    // App face.
    bool isInstalled() const;
    bool supportsApi() const;
    bool openApp();

    // Driver face.
    void setInstalled(bool installed);
    void setSupportsApi(bool supports);
    // "isInstalled", "supportsApi", "openApp", in call order.
    std::vector<std::string> calls() const;

private:
    void record(std::string call) const;

    mutable std::mutex mutex_;
    bool installed_ = true;
    bool supportsApi_ = true;
    mutable std::vector<std::string> calls_;
};

}  // namespace platform::social
