#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Addresses as the client sends them: the bytes as given, with only what no request line may
// carry escaped, and the check that an address is one of the web's.

// Where the scheme and the server part of an address end: at the first '/', '?' or '#' after
// its "//", or at the end.
qsizetype serverPartEnd(const QByteArray &address);

// The address as it goes on the wire: non-ASCII as UTF-8 escapes, spaces, controls and a '%'
// that starts no escape escaped; the server part stays as it is.
QByteArray wireAddress(const QByteArray &address);

// True for an http or https address (any letter case) that names a server: engines are reached
// over the web only, though the client also reads local files. Only the scheme and the server
// part are looked at: the client escapes the rest where it must.
bool isWebAddress(QStringView address);

// True when the address, spaces around it aside, begins with the http or https scheme (any
// letter case): what isWebAddress asks beyond the checks every request of the client passes.
bool hasWebScheme(QStringView address);
