#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Whether downloaded bytes read as an engine data file by the catalogue's own rules: records of
// seven fields, at least one engine (a name, a method and a request template) and the END record
// that closes the list. A sign-in page or a download cut short fails it.
namespace EngineDataCheck {

// Nothing when the bytes pass; otherwise why they are no engine data file.
std::optional<QString> fault(QByteArrayView bytes);

} // namespace EngineDataCheck
