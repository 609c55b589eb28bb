#include "services/SystemVersion.h"

// The initial text, "7.0", stays until the app shell writes the global.
std::string gStrSysVersion = "7.0";
