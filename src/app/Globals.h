#pragma once
// Process-wide strings of the application shell.
#include <string>

// The device identifier, written once at start-up; the user agent's mac and
// token fields and the push account.
extern std::string gStrToken;
