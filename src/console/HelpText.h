#pragma once
// The program's help: options, commands, page addresses and the state keys.
#include <string>
#include <vector>

#include "console/Commands.h"

namespace console {

std::string usageLine();
std::string helpText(const std::vector<Commands::HelpEntry>& commands);

}  // namespace console
