// Commands for the picture and location actions: the picker, the crop editor,
// the camera, the location service and the geocoder.
#include <fstream>
#include <sstream>

#include "console/ArgReaders.h"
#include "console/Commands.h"
#include "console/PictureState.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/LocationService.h"
#include "platform/media/CropEditor.h"
#include "platform/media/ImagePicker.h"
#include "platform/store/AtomicFile.h"
#include "web/QLBWebViewController.h"

namespace console {

namespace media = platform::media;
namespace device = platform::device;

namespace {

// Files beyond this many pixels are not opened (a picked picture is scaled into the bitmap cap).
constexpr std::size_t kMaxPickedFilePixels = 400'000'000;

// Runs the action on the image picker the window currently shows, or returns an error message
// without running it. The handlers return std::nullopt on success and a message on failure.
CommandResult onPicker(const std::function<CommandResult(media::ImagePicker&)>& action) {
    const auto picker = shownImagePicker();
    if (!picker) return "no image picker is shown";
    return action(*picker);
}

CommandResult onEditor(const std::function<CommandResult(media::CropEditor&)>& action) {
    const auto picker = shownImagePicker();
    // Finds the editor only when it is the picker's top screen; an editor lower in the picker's
    // stack is not found here, unlike editorOn in the state code, which searches the whole stack.
    const auto editor = picker ? std::dynamic_pointer_cast<media::CropEditor>(picker->topViewController()) : nullptr;
    if (!editor) return "no crop editor is shown";
    return action(*editor);
}

// Expects at least two words, latitude then longitude; readNumber fills error on a bad word. The
// bounds are inclusive, so 90 and -180 pass while 90.5 fails.
std::optional<device::Coordinate> readCoordinate(const std::vector<std::string>& words, std::string& error) {
    const auto latitude = readNumber(words[0], error);
    if (!latitude) return std::nullopt;
    const auto longitude = readNumber(words[1], error);
    if (!longitude) return std::nullopt;
    if (*latitude < -90 || *latitude > 90 || *longitude < -180 || *longitude > 180) {
        error = "latitude must lie in [-90, 90] and longitude in [-180, 180]";
        return std::nullopt;
    }
    return device::Coordinate{*latitude, *longitude};
}

// "LAT LON" a fix, "none" a record without location, "norecord" no record at all.
std::optional<std::optional<device::UserLocation>> readLocationRecord(const std::vector<std::string>& words, std::string& error) {
    // The caller's error may still hold a message from an earlier failed readNumber (the location
    // command's page test), so it is cleared first; an empty error with a null result then tells
    // the caller to print the usage line.
    error.clear();
    // The nested optional separates three answers: an outer null for bad input, an empty inner
    // value for norecord, and a default UserLocation for none.
    if (words.size() == 1 && words[0] == "none") return std::optional(device::UserLocation{});
    if (words.size() == 1 && words[0] == "norecord") return std::optional<device::UserLocation>();
    // Any other word count, such as three words, returns null with error still empty.
    if (words.size() != 2) return std::nullopt;
    const auto coordinate = readCoordinate(words, error);
    if (!coordinate) return std::nullopt;
    return std::optional(device::UserLocation{device::Location{*coordinate}});
}

// "WxH" in pixels, within the bitmap cap.
std::optional<std::pair<int, int>> readPictureSize(const std::string& word, std::string& error) {
    // Splits at the first x: 640x480 gives width 640 and height 480. A word with no x, an empty
    // side or a side of zero or less fails. readInteger's own message is dropped so the single
    // message below covers every case.
    const auto x = word.find('x');
    std::string ignored;
    const auto width = x == std::string::npos ? std::nullopt : readInteger(word.substr(0, x), ignored);
    const auto height = x == std::string::npos ? std::nullopt : readInteger(word.substr(x + 1), ignored);
    if (!width || !height || *width <= 0 || *height <= 0 ||
        !platform::image::withinBitmapCap(static_cast<std::uint64_t>(*width), static_cast<std::uint64_t>(*height))) {
        error = "'" + word + "' is no picture size WxH within 8192 pixels a side and 40 million in all";
        return std::nullopt;
    }
    return std::pair{static_cast<int>(*width), static_cast<int>(*height)};
}

}  // namespace

void Commands::addPictureCommands() {
    add("pick", "FILE", "the user chooses the PNG or JPEG picture in FILE in the shown image picker", 1, std::nullopt,
        [](const CommandArgs& args) -> CommandResult {
            const auto file = platform::store::readWholeFile(args.rest);
            if (file.status != platform::store::ReadStatus::Ok) return "cannot read " + args.rest;
            // The file is read and decoded before the picker is looked up, so an unreadable or
            // undecodable file is reported even when no picker is shown.
            auto picture = platform::image::decodeFittingCap(file.bytes, kMaxPickedFilePixels);
            if (!picture) return args.rest + " is no PNG or JPEG picture of at most 400 million pixels";
            return onPicker([&](media::ImagePicker& picker) -> CommandResult {
                if (!picker.pick(media::makePicture(std::move(*picture)))) return "the picker is not on its first screen";
                return std::nullopt;
            });
        });
    add("pick-cancel", "", "the user cancels the shown image picker", 0, 0, [](const CommandArgs&) {
        return onPicker([](media::ImagePicker& picker) -> CommandResult {
            if (!picker.cancel()) return "the picker is not on its first screen";
            return std::nullopt;
        });
    });
    add("picker-camera", "", "press the camera button of the shown image picker", 0, 0, [](const CommandArgs&) {
        return onPicker([](media::ImagePicker& picker) -> CommandResult {
            // Presses the first left bar item of the picker's top screen whose system item is
            // camera; null entries and other items are skipped.
            const auto& items = picker.topViewController()->navigationItem().leftItems;
            for (const auto& item : items) {
                if (item && item->systemItem == "camera") {
                    item->press();
                    return std::nullopt;
                }
            }
            return "the picker shows no camera button";
        });
    });
    add("crop-confirm", "[WxH]",
        "confirm the crop in the shown crop editor (then wait for the result); WxH: the editor hands back exactly that size",
        0, 1, [](const CommandArgs& args) -> CommandResult {
            std::optional<std::pair<int, int>> size;
            // The size is parsed before the editor is looked up, so a malformed WxH is reported
            // first; with no word the size stays empty and confirm receives it empty.
            if (!args.words.empty()) {
                std::string error;
                size = readPictureSize(args.words[0], error);
                if (!size) return error;
            }
            return onEditor([&](media::CropEditor& editor) -> CommandResult {
                if (!editor.confirm(size)) return "the editor has no picture or is still cropping";
                return std::nullopt;
            });
        });
    add("crop-cancel", "", "cancel the shown crop editor", 0, 0, [](const CommandArgs&) {
        return onEditor([](media::CropEditor& editor) -> CommandResult {
            editor.cancel();
            return std::nullopt;
        });
    });
    add("crop-aspect", "square|landscape|portrait", "press an aspect control of the shown crop editor", 1, 1,
        [](const CommandArgs& args) {
            return onEditor([&](media::CropEditor& editor) -> CommandResult {
                // Maps each aspect name to the view tag of its button in the editor's view. The
                // name is checked before the tag lookup, so an unknown name and a missing button
                // give different messages.
                static const std::map<std::string, int> kControls{{"square", 4}, {"landscape", 5}, {"portrait", 6}};
                const auto control = kControls.find(args.words[0]);
                if (control == kControls.end()) return "expected square, landscape or portrait";
                const auto button = std::dynamic_pointer_cast<platform::ui::Button>(editor.view()->viewWithTag(control->second));
                if (!button) return "the editor has no such control";
                button->press();
                return std::nullopt;
            });
        });
    add("camera", "yes|no", "whether the device has a camera", 1, 1, [](const CommandArgs& args) -> CommandResult {
        std::string error;
        const auto value = readYesNo(args.words[0], error);
        if (!value) return error;
        // Writes the flag on the object returned by DeviceInfo::current() itself.
        device::DeviceInfo::current().hasCamera = *value;
        return std::nullopt;
    });
    add("location", "[PAGE] LAT LON|none|norecord",
        "every running location service, or PAGE's alone, reports this fix (none: a record without location; norecord: "
        "no record)", 1, 3, [](const CommandArgs& args) -> CommandResult {
            // PAGE comes first when given: a page address is never a number, none or norecord.
            std::string error;
            // Three words always mean PAGE LAT LON. Two words mean a page only when the first is
            // not a number, so 48.1 11.5 is a fix while home none is page home with none. One word
            // is never a page.
            const bool onePage = args.words.size() == 3 ||
                                 (args.words.size() == 2 && !readNumber(args.words[0], error));
            const std::vector<std::string> fix(args.words.begin() + (onePage ? 1 : 0), args.words.end());
            const auto record = readLocationRecord(fix, error);
            // A null record with an empty error means the words had the wrong shape rather than a
            // bad number, so the usage line is shown.
            if (!record) return error.empty() ? "usage: location [PAGE] LAT LON|none|norecord" : error;
            if (!onePage) {
                // A zero result from reportLocation is reported as no running service.
                if (device::LocationService::reportLocation(*record) == 0) return "no location service is running";
                return std::nullopt;
            }
            const auto parts = readContainer(args.words[0], error);
            if (!parts) return error;
            // Only a tab page holds a location service here; a launch page, a tab page without a
            // service, and a failed report all give the same message.
            const auto service = parts->page ? parts->page->locService : nullptr;
            if (!service || !service->report(*record)) return args.words[0] + " runs no location service";
            return std::nullopt;
        });
    add("geocode", "name NAME...|noname|empty|error", "the geocoder answers the oldest request: a placemark with this "
        "Name, one without a Name, no placemark, or an error", 1, std::nullopt,
        [](const CommandArgs& args) -> CommandResult {
            std::vector<device::Placemark> placemarks;
            std::optional<device::GeocodeError> error;
            const std::string& kind = args.words[0];
            // Each answer needs its exact word count: name with at least one more word, the others
            // alone. Anything else, including empty followed by more words, is a usage error.
            if (kind == "name" && args.words.size() > 1) {
                // Takes the name from the raw text after the four letters of name and the blanks
                // that follow, so spaces inside the name are kept, as in name Main  Street.
                const std::string name = args.rest.substr(args.rest.find_first_not_of(" \t", 4));
                placemarks.push_back({{{"Name", name}}});
            } else if (kind == "noname" && args.words.size() == 1) {
                placemarks.push_back({});
            } else if (kind == "error" && args.words.size() == 1) {
                error = device::GeocodeError{8, "geocoding failed"};
            } else if (kind != "empty" || args.words.size() != 1) {
                return "usage: geocode name NAME...|noname|empty|error";
            }
            // When answer returns false, no request was pending and the command reports that.
            if (!device::ReverseGeocoder::answer(std::move(placemarks), std::move(error))) return "no geocoding request is pending";
            return std::nullopt;
        });
}

}  // namespace console
