// Stand-in dispatch server of a whole installation for the firmware mass loader.
//   fwserver [-s subnets] [-u units per subnet] [-d bus devices per line slot]
//            [-v V7 units] [-t terminals per V7 unit] [-c] [-w folder]
// -c: the devices run the archive's firmware already. It prints the ports
//   "fwserver cfg=<tcp> drv=<udp> lu=<udp> web=<tcp> ca=<file>"
// and serves until its standard input ends or reads "quit", printing a line for each
// document and file it served: "served <request> <status> <n> bytes". Commands:
//   fail <node>.<dev> <code>   the V7 device answers its next fragment write with that IAP
//                              error (its programmer then fails)
//   silent <node>.<dev> <writes> [seconds]
//                              the V7 device falls silent at its writes-th fragment write
//                              from now (that write unanswered), for that long (for good
//                              without seconds)
//   runs                       prints "runs <device>=<version> ..." (what each device runs)
#include "FwServer.h"

#include "base/ErrorXML.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
    CFwPlan plan;
    std::string dir = "fwserver-work";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto next = [&]() -> int { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "-s")
            plan.subnets = next();
        else if (a == "-u")
            plan.units = next();
        else if (a == "-d")
            plan.devices = next();
        else if (a == "-v")
            plan.v7Units = next();
        else if (a == "-t")
            plan.terminals = next();
        else if (a == "-c")
            plan.current = true;
        else if (a == "-w" && i + 1 < argc)
            dir = argv[++i];
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    CFwServer server(plan, dir);
    // A line for each document and file served.
    std::mutex out;
    server.m_Served = [&out](const std::string& request, int status, std::size_t bytes) {
        std::lock_guard lk(out);
        std::printf("served %s %d %zu bytes\n", request.c_str(), status, bytes);
        std::fflush(stdout);
    };
    try {
        server.Start();
    } catch (const ErrorXML& e) {
        std::fprintf(stderr, "%s\n", e.m_Text.ToStr().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("fwserver cfg=%d drv=%d lu=%d web=%d ca=%s\n", server.CfgPort(), server.DrvPort(), server.UnitPort(),
                server.WebPort(), server.CaFile().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "fail") {
            int node = 0, dev = 0, code = 0;
            char dot = 0;
            in >> node >> dot >> dev >> code;
            std::lock_guard lk(server.install.mutex);
            if (CIapDevice* iap = server.install.FindV7(node, dev)) {
                std::lock_guard il(iap->m_Mutex);
                iap->m_FailWrite = code;
            } else {
                std::fprintf(stderr, "no device %d.%d\n", node, dev);
            }
        } else if (cmd == "silent") {
            int node = 0, dev = 0, writes = 1, seconds = 0;
            char dot = 0;
            in >> node >> dot >> dev >> writes >> seconds;
            bool known = false;
            {
                std::lock_guard lk(server.install.mutex);
                known = server.install.FindV7(node, dev) != nullptr;
            }
            if (known)
                server.m_Units->StageSilent(node, dev, writes, seconds);
            else
                std::fprintf(stderr, "no device %d.%d\n", node, dev);
        } else if (cmd == "runs") {
            std::lock_guard lk(out);
            std::printf("runs %s\n", server.install.Versions().c_str());
            std::fflush(stdout);
        }
    }
    server.Stop();
    return 0;
}
