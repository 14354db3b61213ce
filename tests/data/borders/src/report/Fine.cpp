#include "profile/SiteProfile.h"
#include "SameFolder.h"
