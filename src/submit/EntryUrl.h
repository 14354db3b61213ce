#pragma once

#include <QStringView>

// The publisher's home page as engines receive it for the placeholder "entryurl": already
// URL-encoded, so it is inserted as it stands.
inline constexpr QStringView kEntryUrl = u"http%3A%2F%2Fwww.quorvane.com%2F";

// The text engines receive for the placeholder "entryby".
inline constexpr QStringView kEntryBy = u"Quorvane";
