/*
 * Keeps one static DeviceInfo, reset by assigning a default one, and reads the leading number of
 * its system version through leadingDouble, which gives 0 when no number leads.
 */
#include "platform/device/DeviceInfo.h"

#include <cctype>
#include <charconv>

namespace platform::device {

DeviceInfo& DeviceInfo::current() {
    static DeviceInfo info;
    return info;
}

void DeviceInfo::reset() { current() = DeviceInfo{}; }

double DeviceInfo::systemVersionNumber() const { return leadingDouble(systemVersion); }

double leadingDouble(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Keep only "digits[.digits]" so from_chars never sees exponents, hex or names.
    const std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
    // For " 17.4.1" this keeps "17.4" and returns 17.4; for "-.5x" it keeps ".5", padded to "0.5",
    // and returns -0.5.
    std::string number = text.substr(start, i - start);
    // A lone sign or dot leaves no digits, so the result is 0.
    if (number.empty() || number == ".") return 0;
    if (number.front() == '.') number.insert(number.begin(), '0');
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc{}) return 0;
    return negative ? -value : value;
}

}  // namespace platform::device
