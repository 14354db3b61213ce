#pragma once

#include "record/RunRecordEntry.h"

#include <QString>

// What a record line says of an engine in the status list's words: the answer's status and
// phrase ("202 Accepted"), or what kept the request from an answer ("refused", "TLS: ...").
namespace EntryReason {

QString reason(const RunRecordEntry &entry);
// The masked address and the time the engine took, for the row's tooltip.
QString toolTip(const RunRecordEntry &entry);

} // namespace EntryReason
