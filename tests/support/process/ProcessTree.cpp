/*
 * Finds the processes below a given pid, and reads memory figures for one process, from Linux
 * /proc. descendantProcesses lists the numeric entries of /proc and maps each parent to its
 * children. It then walks down from the root one level at a time, so the result holds every
 * descendant grouped by depth, without the root itself. Processes that vanish between reads are
 * skipped or get an empty name.
 */
#include "support/process/ProcessTree.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace testsupport {

namespace {

// The parent of `pid` from /proc/PID/stat; the name in parentheses may hold blanks.
bool readParent(pid_t pid, pid_t& parent) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    // The last ')' ends the name, so "1234 (a b) S 1 ..." leaves state S and parent 1 however odd
    // the name is.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    return static_cast<bool>(rest >> state >> parent);
}

std::string readName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::vector<ProcessEntry> descendantProcesses(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const auto name = entry.path().filename().string();
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        // Entries that are not wholly digits, such as self, are skipped.
        if (error != std::errc{} || end != name.data() + name.size()) continue;
        if (pid_t parent = 0; readParent(pid, parent)) children.emplace(parent, pid);
    }
    std::vector<ProcessEntry> found;
    std::vector<pid_t> level{root};
    while (!level.empty()) {
        std::vector<pid_t> next;
        for (const pid_t parent : level) {
            const auto [first, last] = children.equal_range(parent);
            for (auto it = first; it != last; ++it) {
                found.push_back({it->second, readName(it->second)});
                next.push_back(it->second);
            }
        }
        level = std::move(next);
    }
    return found;
}

std::vector<ProcessEntry> descendantProcesses(pid_t root, const std::string& prefix) {
    auto all = descendantProcesses(root);
    // The full walk runs first; then only the entries whose name starts with prefix are kept.
    std::erase_if(all, [&](const ProcessEntry& entry) { return !entry.name.starts_with(prefix); });
    return all;
}

namespace {

// The value in KiB of the line `key` (e.g. "VmHWM:") of a /proc file, in bytes.
std::size_t kibibyteField(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(key)) continue;
        std::istringstream value(line.substr(key.size()));
        std::size_t kib = 0;
        value >> kib;
        // For "VmHWM:    2048 kB" this gives 2048 * 1024 = 2097152; a missing file or key gives 0.
        return kib * 1024;
    }
    return 0;
}

}  // namespace

std::size_t peakResidentBytes(pid_t pid) { return kibibyteField("/proc/" + std::to_string(pid) + "/status", "VmHWM:"); }

std::size_t proportionalSetBytes(pid_t pid) {
    return kibibyteField("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss:");
}

}  // namespace testsupport
