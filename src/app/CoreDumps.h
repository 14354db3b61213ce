#pragma once

// Keeps the program out of core dumps and out of other processes' reach through ptrace: a dump
// of a run would hold the password many times over. Called first thing in main().
void switchOffCoreDumps();
