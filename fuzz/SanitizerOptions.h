#pragma once

// The address sanitizer's settings for a fuzz target, included by each target once. By default
// it holds 256 MB of freed blocks back to catch late uses and records 30 frames per
// allocation: a target that makes and drops many strings per input then grows to hundreds of
// megabytes with no leak at all, and spends a fifth of its time recording stacks. A smaller
// quarantine still catches a use right after a free; ten frames still name the caller.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=32:malloc_context_size=10";
}
