#pragma once

// The rows both sides of the ledger benchmark write: decided engines as a run of IndexNow
// engines leaves them, the key masked.

#include <cstdio>
#include <string>

namespace LedgerBenchRows {

constexpr int kBatch = 512; // the ledger writer's batch

struct Row {
    std::string engine;
    std::string address;
    bool success;
    int status;
};

inline Row row(int i)
{
    Row r;
    r.engine = "Engine " + std::to_string(i);
    r.address = "https://search" + std::to_string(i % 97)
        + ".example/indexnow?url=https%3A%2F%2Fwww.site.example%2F&key=*****";
    r.success = i % 5 != 0;
    r.status = r.success ? 200 : 403;
    return r;
}

} // namespace LedgerBenchRows
