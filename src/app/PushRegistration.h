#pragma once
// Shared functions of the shell for push notifications: the integer user
// default and the two ways of registering for remote notifications.
#include <string>

// The user default's value as an integer; 0 when there is none.
long long loadIntegerDefault(const std::string& key);

// From system version 8 on: settings with badge, sound and alert and the
// category "INVITE_CATEGORY" with its one action, then remote notifications.
void registerPushWithSettings();

// Before system version 8: remote notifications of the types badge, sound and alert.
void registerPushWithTypes();
