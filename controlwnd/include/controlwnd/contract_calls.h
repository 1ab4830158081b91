// Calls into subsystems whose operations are reached by name and contract and filled by their own
// work: each such call is written to the trace and kept in this list, which the tests read.
#pragma once

#include <string>
#include <vector>

#include "moduledb/helpers.h"

inline std::vector<std::string>& ContractCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// Appends "name a b c ..." to the list and the trace.
template <class... A> void RecordContractCall(const char* name, A... args) {
    std::string line = name;
    ((line += " " + std::to_string(args)), ...);
    ContractCalls().push_back(line);
    TraceDataEx(0, line.c_str(), 0, nullptr, 0);
}
