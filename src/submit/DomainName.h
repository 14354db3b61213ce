#pragma once

#include <QString>

// The server part of an address for the status line: "scheme://server/path" gives
// "scheme://server/", "scheme://server" gives "server", and an address without "//" is
// returned unchanged.
QString getDomainName(const QString &sNewQuery);
