/*
 * Traces a command whose result is 0 and returns every result unchanged, so a call can be wrapped
 * in it.
 */
#include "output/command_result.h"

#include "moduledb/helpers.h"
#include "platform/c_number_text.h"

int TraceFailedCommand(const char* command, int link, int id, int result) {
    if (result == 0) {
        const std::string line = CFormat("%s ID%d Link%d failed, result %d", command, id, link, result);
        TraceDataEx(0, line.c_str(), 0, nullptr, 0);
    }
    return result;
}
