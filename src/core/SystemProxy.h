#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The system's proxy settings, asked through Qt Network in a module of its own
// (sysproxy/, loaded at the first question): linking Qt Network and what it brings (libproxy,
// Kerberos) cost every start of the window program about a tenth of its start-up, and a start
// that sends nothing never asks.
namespace SystemProxy {

// The name of the module's one function: void (const QByteArray &address, QByteArray &proxy).
inline constexpr char kQuery[] = "quorvane_system_proxy";
// The module's file name without its suffix.
inline constexpr char kModule[] = "quorvane-system-proxy";

// The proxy for an address (whole, as it goes on the wire) as libcurl takes it, empty: straight
// to the server; none, with the reason in *error, when the module cannot be loaded.
std::optional<QByteArray> proxyFor(const QByteArray &address, QString *error);

} // namespace SystemProxy
