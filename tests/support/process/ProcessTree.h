#pragma once
// The processes a process started, read from /proc: the WebKit engine's web
// processes are children (or, in its sandbox, grandchildren) of the client.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessEntry {
    pid_t pid = 0;
    std::string name;  // the kernel's short name (at most 15 characters)
};

// Every living descendant of `root`, children before their own children.
std::vector<ProcessEntry> descendantProcesses(pid_t root);

// The descendants whose short name starts with `prefix` ("WebKitWebProces").
std::vector<ProcessEntry> descendantProcesses(pid_t root, const std::string& prefix);

// The peak resident set of a process (VmHWM), in bytes; 0 when it is gone.
std::size_t peakResidentBytes(pid_t pid);

// The process's present share of memory (Pss): pages it shares with others count
// in part, so the shares of several processes add up; 0 when it is gone.
std::size_t proportionalSetBytes(pid_t pid);

}  // namespace testsupport
