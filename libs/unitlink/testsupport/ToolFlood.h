// A flood of strangers' datagrams at a service tool's socket, for the tools' window tests:
// one helper and one table of datagram kinds for every tool. Two foreign sockets on the
// loopback address send, in a fixed mix, empty datagrams, random garbage, datagrams too
// long for any receive buffer, too short ones, and replays of good datagrams the test
// made for the tool's link. The window thread is pumped as the datagrams go, as a running
// program's would be, and the figures of the run are printed for the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

struct FloodFigures
{
    int sent = 0;
    double cpuSeconds = 0;     // of the whole test process
    long rssGrowthKiB = 0;     // resident memory after minus before
    long long logGrowth = 0;   // bytes added below the log folder
};

// Sends `total` datagrams to `port` on ::1 (`replays`: good datagrams of the tool's link,
// sent again from a stranger) and pumps the window thread meanwhile; then pumps until the
// tool's receiver had time to read them all. `logFolder`: the program's log folder, whose
// growth is measured. Prints one line of figures headed by `name`.
FloodFigures FloodTool(const std::string& name, int port, const std::vector<std::vector<unsigned char>>& replays,
                       const std::string& logFolder, int total = 20000);

// Bytes of every file below the folder (0 when it does not exist).
long long FolderBytes(const std::string& folder);

}  // namespace tooltest
