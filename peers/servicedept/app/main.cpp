// Stand-in service department. Options:
//   -p<port>   port on ::1 and 127.0.0.1 (0: chosen)
//   -c<file>   certificate chain (PEM)   -k<file>  its key (PEM): both given mean HTTPS
//   -s<name>   the first scenario: ok, okbare, oklower, created, twoblanks, refused, empty,
//              silence, split
//   -o<folder> also writes each request's body to <folder>/request-<n>.xml (n from 1)
// It prints "port <n>" and then reads commands from standard input:
//   scenario <name>   the answer of the following requests
//   records           prints each recorded request's target and body length
//   quit

#include "ServiceDept.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    CServiceDeptOptions opt;
    SdScenario first = SdScenario::Ok;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Values are glued to their letters: "-o /tmp/x" would write nowhere and say nothing.
        if (a.size() < 2 || a[0] != '-')
        {
            std::fprintf(stderr, "servicedept: %s is no option; a value is glued to its letter (-o/tmp/service)\n",
                         a.c_str());
            return 2;
        }
        const std::string v = a.substr(2);
        if (v.empty() && a[1] != 'p')
        {
            std::fprintf(stderr, "servicedept: %s needs its value glued to it (-o/tmp/service)\n", a.c_str());
            return 2;
        }
        switch (a[1])
        {
        case 'p': opt.port = std::atoi(v.c_str()); break;
        case 'c': opt.certFile = v; break;
        case 'k': opt.keyFile = v; break;
        case 'o': opt.saveDir = v; break;
        case 's':
            if (!CServiceDept::ParseScenario(v, first))
            {
                std::fprintf(stderr, "unknown scenario %s\n", v.c_str());
                return 2;
            }
            break;
        default: std::fprintf(stderr, "unknown option %s\n", a.c_str()); return 2;
        }
    }
    CServiceDept dept(opt);
    dept.SetScenario(first);
    try
    {
        dept.Start();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("port %d\n", dept.Port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line))
    {
        std::istringstream in(line);
        std::string cmd, arg;
        in >> cmd >> arg;
        if (cmd == "quit")
            break;
        SdScenario s;
        if (cmd == "scenario" && CServiceDept::ParseScenario(arg, s))
            dept.SetScenario(s);
        else if (cmd == "records")
            for (const CServiceRecord& r : dept.Records())
                std::printf("%s %s %zu\n", r.method.c_str(), r.target.c_str(), r.body.size());
        else
            std::printf("? %s\n", line.c_str());
        std::fflush(stdout);
    }
    dept.Stop();
    return 0;
}
