/*
 * Defines gStrToken, which ModifyUseragent sets and reset clears.
 */
#include "app/Globals.h"

std::string gStrToken;
