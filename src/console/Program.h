#pragma once
// The pandori program: reads the command line, launches the client and runs
// the console. Returns the exit status (2 for a bad command line or a launch
// that cannot start, with one "pandori: ..." line on standard error).
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace console {

int runProgram(const std::vector<std::string>& args, const std::filesystem::path& resourcesDir,
               std::chrono::steady_clock::time_point started);

}  // namespace console
