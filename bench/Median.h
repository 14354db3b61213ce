#pragma once

// The median of the rounds of a benchmark: the figure the benchmarks report, so that one slow
// round (the machine busy elsewhere) does not move it.

#include <algorithm>
#include <vector>

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}
