// The pandori program's entry: everything lives in the console library.
#include <chrono>
#include <string>
#include <vector>

#include "console/Program.h"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    return console::runProgram(std::vector<std::string>(argv + 1, argv + argc), PANDORI_RESOURCES_DIR, started);
}
