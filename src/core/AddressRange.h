#pragma once

#include <QString>

struct sockaddr;

// Whether an address lies inside this machine or a private network (loopback, private,
// link-local and unique-local ranges, IPv4 ones also in their IPv6-mapped form): a redirect
// from the outside may not lead there. An address of another family is outside.
bool isInsideAddress(const sockaddr &address);

// The same for an address literal ("127.0.0.1", "::1", "fe80::1%eth0"); false for anything
// that is not one.
bool isInsideLiteral(const QString &literal);

// The same for a host as QUrl gives it: an address literal by its range, "localhost" and names
// under it as inside; any other name is outside until it is connected to.
bool isInsideHost(const QString &host);
