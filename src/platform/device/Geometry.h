#pragma once
// Plain geometry shared by the device facts and the UI layer.

namespace platform {

struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
