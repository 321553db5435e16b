// Writes the report of a failure that ended the run, closes every file and,
// when a person sits at the console, waits for a key.
#pragma once

#include "host/failure.h"

namespace platform {

class ChannelTable;

// Writes the report of failure to standard output and closes every channel.
void WriteFailureReport(const Failure& failure, ChannelTable& channels);

// With the console on standard input and output, and this process in its
// foreground, asks for a key and waits; called once after the last report.
void AwaitKeyAtConsole();

}  // namespace platform
