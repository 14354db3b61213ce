#pragma once

#include <QtGlobal>

#include <functional>

// Runs a write as on a full disk: in a child process whose files cannot grow beyond a limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored so the write sees the error). It holds for root too,
// where permissions do not stop a write.
namespace FullDisk {

enum class Outcome { ReportedSuccess, ReportedFailure, Killed, Crashed, Unsupported };

// What the writer reported in a child whose files stop at limitBytes. With killAtLimit the
// child is killed (SIGXFSZ) at the write that crosses it, as a save cut off part-way.
Outcome run(qint64 limitBytes, const std::function<bool()> &write, bool killAtLimit = false);

// The rows every writer's test runs: columns "limit" (qint64), "size" (int, the bytes to write)
// and "outcome"; room enough, and a full disk with data within and beyond the write buffer
// (small data waits in the buffer until the commit).
void addRows();

// The name QCOMPARE shows.
char *toString(Outcome outcome);

} // namespace FullDisk
