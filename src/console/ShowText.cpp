#include "console/ShowText.h"

namespace console {

using nlohmann::json;

namespace {

bool isScalar(const json& value) { return !value.is_object() && !value.is_array(); }

// Scalars as they read: text without quotes, null as "none".
std::string scalarText(const json& value) {
    if (value.is_null()) return "none";
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

void write(std::string& out, const json& value, int depth);

void writeEntry(std::string& out, const std::string& label, const json& value, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += label;
    if (isScalar(value)) {
        out += " " + scalarText(value) + "\n";
    } else if (value.empty()) {
        out += value.is_array() ? " (none)\n" : " {}\n";
    } else {
        out += "\n";
        write(out, value, depth + 1);
    }
}

void write(std::string& out, const json& value, int depth) {
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) writeEntry(out, key + ":", item, depth);
    } else if (value.is_array()) {
        for (const auto& item : value) writeEntry(out, "-", item, depth);
    } else {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += scalarText(value) + "\n";
    }
}

}  // namespace

std::string showText(const json& value) {
    std::string out;
    write(out, value, 0);
    return out;
}

}  // namespace console
