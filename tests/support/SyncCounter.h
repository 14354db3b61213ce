#pragma once

// Counts the disk syncs (fsync, fdatasync) the test process makes, the Qt library's included:
// the test executable's own definitions of the two calls stand in front of the C library's
// and pass each call on.
namespace SyncCounter {

// Syncs so far, from the start of the process.
int count();

} // namespace SyncCounter
