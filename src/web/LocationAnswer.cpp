/*
 * Holds the once-per-process location flag and builds the script that hands a location to the
 * page's getusrelocation function.
 */
#include "web/LocationAnswer.h"

#include "platform/core/Text.h"
#include "platform/core/JsonEscape.h"
#include "web/PercentCoding.h"

bool gbLocationDone = false;

namespace web {

std::string getusrelocationScript(float latitude, float longitude, const std::optional<std::string>& name) {
    const std::string json = "{\"latitude\":\"" + platform::formatDouble(static_cast<double>(latitude)) +
                             "\",\"longtitude\":\"" + platform::formatDouble(static_cast<double>(longitude)) +
                             "\",\"addr\":\"" + (name ? platform::jsonEscape(*name) : platform::describe(std::nullopt)) + "\"}";
    std::string escaped;
    for (const char c : addPercentEscapes(json)) {
        // "%27" is the apostrophe's percent form, matching the rest of the escaped text.
        if (c == '\'') escaped += "%27";
        else escaped += c;
    }
    return "javascript:getusrelocation('" + escaped + "')";
}

}  // namespace web
