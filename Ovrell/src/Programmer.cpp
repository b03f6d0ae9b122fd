#include "Programmer.h"

#include "base/ToolStart.h"

#include <cerrno>

namespace {

std::string Opt(char letter, int value) { return std::string("-") + letter + std::to_string(value); }
std::string Opt(char letter, const std::string& value) { return std::string("-") + letter + value; }

}  // namespace

std::string ProgrammerCall::ReportLine(int code) const
{
    std::string line = program;
    for (const std::string& a : lineArgs)
        line += " " + a;
    return line + " ExitCode=" + std::to_string(code);
}

ProgrammerCall IdrellCall(bool enu, int subnet, int unit, int slot, int address, const std::string& server,
                          int driverPort, const std::string& file)
{
    ProgrammerCall c;
    c.program = "Idrell";
    if (enu)
        c.args.push_back("enu");
    c.args.push_back(Opt('n', subnet));
    c.args.push_back(Opt('u', unit));
    c.args.push_back(Opt('s', slot));
    if (address >= 0)
        c.args.push_back(Opt('a', address));
    c.args.push_back(Opt('q', server));
    c.args.push_back(Opt('p', driverPort));
    c.lineArgs = c.args;
    c.args.push_back(Opt('m', file));
    c.lineArgs.push_back("-m\"" + file + "\"");
    return c;
}

ProgrammerCall IdrellanCall(bool enu, const std::string& link, int port, int node, const CKeySys& key, int dev,
                            const std::string& file)
{
    ProgrammerCall c;
    c.program = "Idrellan";
    if (enu)
        c.args.push_back("enu");
    c.args.push_back(Opt('l', link));
    c.args.push_back(Opt('h', port));
    c.args.push_back(Opt('i', node));
    c.lineArgs = c.args;
    // The key goes in the environment: the process list shows every argument to every
    // user of the computer.
    c.env.emplace_back(CToolStart::s_EnvUnitKey, key.GetString().ToStr());
    c.lineArgs.push_back("-k" + std::string(32, '*'));
    c.args.push_back(Opt('d', dev));
    c.lineArgs.push_back(Opt('d', dev));
    c.args.push_back(Opt('m', file));
    c.lineArgs.push_back("-m\"" + file + "\"");
    return c;
}

std::string LastLine(const std::string& text)
{
    size_t end = text.size();
    while (end > 0) {
        const size_t start = text.rfind('\n', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos)
            return line;
        if (start == std::string::npos)
            break;
        end = start;
    }
    return {};
}

int RunProgrammer(const ProgrammerCall& call, int limitSeconds, std::string* cause)
{
    CToolCmd cmd;
    cmd.program = call.program;
    cmd.args = call.args;
    cmd.env = call.env;
    cmd.keepErr = cause != nullptr;
    const CToolExit r = CToolStart::RunAndWait(cmd, limitSeconds < 0 ? -1 : limitSeconds * 1000);
    if (cause != nullptr)
        *cause = LastLine(r.errText);
    if (r.error != 0)
        return r.error == ENOENT || r.error == EACCES ? 127 : -1;
    if (r.timedOut)
        return -1;
    if (!r.exited)
        return 0;
    return r.SignedStatus();
}

RunResult ResultOf(int code)
{
    if (code == 1)
        return RunResult::Programmed;
    if (code == 3)
        return RunResult::Warning;
    return RunResult::Failed;
}
