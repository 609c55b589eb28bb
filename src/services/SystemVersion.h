#pragma once
// The system version text, written by the app shell once at start-up and read
// each time a share sheet is built.
#include <string>

extern std::string gStrSysVersion;
