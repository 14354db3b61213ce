#pragma once

#include <QHostAddress>
#include <QString>

// Whether an address lies inside this machine or a private network (loopback, private,
// link-local and unique-local ranges, IPv4 ones also in their IPv6-mapped form): a redirect
// from the outside may not lead there.
bool isInsideAddress(const QHostAddress &address);

// The same for a host as QUrl gives it: an address literal by its range, "localhost" and names
// under it as inside; any other name is outside until it is connected to.
bool isInsideHost(const QString &host);
