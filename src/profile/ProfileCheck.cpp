/*
 * Stops at the first empty field, which settles the answer.
 */
#include "profile/ProfileCheck.h"

bool isValidFields(const SiteProfile &profile)
{
    for (int i = 0; i < SiteProfile::kFieldCount; ++i) {
        if (profile.field(i).isEmpty())
            return false;
    }
    return true;
}
