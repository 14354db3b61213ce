#include "core/Inet.h"
