#pragma once

#include <QStringView>

// The publisher's rights line at the foot of both reports and the welcome page.
inline constexpr QStringView kRightsLine =
    u"Copyright (C) 2026 Quorvane Software. All rights reserved.";
