#include "ToolFlood.h"

#include "ToolGuiTest.h"

#include "support/LoopbackSocket.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

namespace tooltest {

long long FolderBytes(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    long long total = 0;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            total += static_cast<long long>(it->file_size(ec));
    return total;
}

FloodFigures FloodTool(const std::string& name, int port, const std::vector<std::vector<unsigned char>>& replays,
                       const std::string& logFolder, int total)
{
    const tavrtest::LoopbackSocket a, b;
    std::mt19937 rnd(20000);
    auto garbage = [&](std::size_t n) { return tavrtest::RandomBytes(rnd, n); };
    FloodFigures f;
    const long long log0 = FolderBytes(logFolder);
    const long rss0 = tavrtest::ResidentMemoryKiB();
    const double cpu0 = tavrtest::CpuSecondsUsed();
    // The kinds, in turn: empty, garbage of any length a receiver reads, too long for any
    // receive buffer, too short for any packet, a replay.
    const int kinds = replays.empty() ? 4 : 5;
    for (int i = 0; i < total; ++i) {
        const tavrtest::LoopbackSocket& s = i % 2 ? a : b;
        switch (i % kinds) {
        case 0: s.Send({}, port); break;
        case 1: s.Send(garbage(6 + rnd() % 500), port); break;
        case 2: s.Send(garbage(1100 + rnd() % 300), port); break;
        case 3: s.Send(garbage(1 + rnd() % 5), port); break;
        case 4: s.Send(replays[static_cast<std::size_t>(i / kinds) % replays.size()], port); break;
        }
        ++f.sent;
        // The window thread goes on as in a running program; the pause lets the receiver
        // keep up, so that the socket's buffer does not drop what is meant to reach it.
        if (i % 100 == 99) {
            Pump();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    // The receiver reads what is left while the window thread goes on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    f.cpuSeconds = tavrtest::CpuSecondsUsed() - cpu0;
    f.rssGrowthKiB = tavrtest::ResidentMemoryKiB() - rss0;
    f.logGrowth = FolderBytes(logFolder) - log0;
    std::printf("%s flood: %d datagrams, %.2f s CPU, %+ld KiB resident, %+lld bytes of logs\n", name.c_str(), f.sent,
                f.cpuSeconds, f.rssGrowthKiB, f.logGrowth);
    return f;
}

}  // namespace tooltest
