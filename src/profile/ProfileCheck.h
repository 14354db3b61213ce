#pragma once

#include "profile/SiteProfile.h"

// True when every one of the seventeen profile fields holds some text (a single space counts):
// the profile tab may not be left before.
bool isValidFields(const SiteProfile &profile);
