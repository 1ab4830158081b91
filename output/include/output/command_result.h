// The result of a module command that the settings dialogs send and do not act on: the records keep
// the new values whatever the module answers, and a command that failed or timed out leaves one trace
// line.
#pragma once

// Writes "<command> ID<id> Link<link> failed, result <result>" to the trace channel when the result
// is 0; returns the result.
int TraceFailedCommand(const char* command, int link, int id, int result);
