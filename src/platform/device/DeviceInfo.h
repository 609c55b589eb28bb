#pragma once
// Facts about the device the client runs on. There is no real handset here, so
// these are settings with the values of the reference phone; tests change them
// and call reset() afterwards.
#include <string>

#include "platform/device/Geometry.h"

namespace platform::device {

struct DeviceInfo {
    enum class Idiom { Phone, Pad };

    static DeviceInfo& current();
    static void reset();

    std::string systemVersion = "8.1.2";
    std::string model = "iPhone";
    // The start-up code looks for "Simulator" in this name.
    std::string modelName = "iPhone";
    Idiom idiom = Idiom::Phone;
    // Older systems cannot be asked for the idiom at all.
    bool answersIdiom = true;
    double screenWidth = 320;
    double screenHeight = 568;
    // Pixels per point of the main screen.
    double screenScale = 2;
    double statusBarHeight = 20;
    bool hasCamera = false;
    // The screen minus the status bar.
    Rect applicationFrame{0, 20, 320, 548};

    // The leading number of systemVersion as a double ("8.1.2" -> 8.1), 0 for garbage.
    double systemVersionNumber() const;

    // Facts that follow from the system version, so they never contradict it.
    // The refresh control exists from system 6 on.
    bool hasRefreshControl() const { return systemVersionNumber() >= 6; }
    // Navigation bars take a bar tint colour from system 7 on.
    bool barOffersTintColour() const { return systemVersionNumber() >= 7; }
};

// Reads the leading decimal number of text the way the platform's string to
// double conversion does: leading white space, optional sign, digits with at
// most one decimal point; anything after that is ignored. Never locale-dependent.
double leadingDouble(const std::string& text);

}  // namespace platform::device
