#pragma once

#include <functional>

// Runs a piece of work in a child process that may end itself with SIGKILL part-way (killHere),
// as a user's kill or a power cut ends a program: no destructor, no flush, no clean-up.
namespace KilledChild {

enum class End { Finished, Failed, Killed, Unsupported };

// How the child ended: the work's result, or Killed when it was killed before returning.
End run(const std::function<bool()> &work);

// Called inside the work: the child dies here and now.
[[noreturn]] void killHere();

// The name QCOMPARE shows.
char *toString(End end);

} // namespace KilledChild
