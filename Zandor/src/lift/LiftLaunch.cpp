#include "lift/LiftLaunch.h"

#include "cmodel/CloudStrPult.h"
#include "lift/LiftHost.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace {

const char* const s_ZeroKey = "00000000000000000000000000000000";

std::string Opt(char letter, const std::string& value)
{
    std::string s = "-";
    s += letter;
    return s + value;
}

std::string Opt(char letter, long long value)
{
    return Opt(letter, std::to_string(value));
}

// A port option: none for port 0, which the tools refuse as a port; without one a tool
// goes by its other options (the cloud) or says which port it misses.
void AddPort(std::vector<std::string>& args, char letter, int port)
{
    if (port != 0)
        args.push_back(Opt(letter, port));
}

// The server's address under `letter`; none before the console knows it (a tool refuses an
// empty address, and without the option it takes its own).
void AddAddress(std::vector<std::string>& args, char letter, const std::string& address)
{
    if (!address.empty())
        args.push_back(Opt(letter, address));
}

// Unicode characters of a UTF-8 text (continuation bytes not counted).
size_t Utf8Chars(const std::string& s)
{
    size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80)
            ++n;
    return n;
}

CLaunchCmd Head(const char* program, const CLaunchConsole& c)
{
    CLaunchCmd cmd;
    cmd.program = program;
    if (c.english)
        cmd.args.push_back("enu");
    return cmd;
}

// Tools that reach the lift through the console's relay: -i lift, then the relay port
// under the option letter the tool reads it from.
CLaunchCmd RelayTool(const char* program, char portLetter, const CLaunchLift& l, const CLaunchConsole& c)
{
    CLaunchCmd cmd = Head(program, c);
    cmd.args.push_back(Opt('i', l.idDB));
    AddPort(cmd.args, portLetter, c.relayPort);
    cmd.relayLift = l.idDB;
    return cmd;
}

// Tools with their own V7 link to the unit. The key goes into the environment.
CLaunchCmd DirectTool(const char* program, bool unitItself, const CLaunchLift& l, const CLaunchConsole& c)
{
    CLaunchCmd cmd = Head(program, c);
    AddAddress(cmd.args, 'l', c.serverAddr);
    AddPort(cmd.args, 'h', c.unitPort);
    cmd.args.push_back(Opt('i', l.node));
    cmd.env.emplace_back(s_EnvUnitKey, l.key.empty() ? std::string(s_ZeroKey) : l.key);
    if (unitItself)
        cmd.args.push_back("-d0");
    if (c.typServer == 2)
    {
        cmd.args.push_back("-u");
        cmd.args.push_back(Opt('c', c.cloudHost));
    }
    return cmd;
}

std::mutex g_ToolMutex;
std::set<int> g_ToolLifts;

}  // namespace

// ---- command lines ----------------------------------------------------------------------

CLaunchConsole CLaunchConsole::FromHost()
{
    CLiftHost& h = CLiftHost::Get();
    CLaunchConsole c;
    c.english = g_StringENU;
    c.relayPort = h.RelayPort();
    c.serverAddr = h.ServerAddress();
    c.unitPort = h.UnitPort();
    c.busUnitPort = h.BusUnitPort();
    c.typServer = CModelHost::Get().TypServer();
    c.cloudHost = h.CloudHost();
    c.multiLine = h.MultiLineMonitor();
    c.structFile = h.NameFileStruct();
    return c;
}

bool CLaunchLift::HasKey() const
{
    return !key.empty() && key != s_ZeroKey;
}

CLaunchLift CLaunchLift::From(const CLift& lift)
{
    CLaunchLift l;
    l.idDB = lift.m_IdDB;
    l.node = lift.m_Ident.GetNode();
    l.key = lift.m_key.IsEmpty() ? std::string(s_ZeroKey) : lift.m_key.GetString().ToStr();
    l.address = lift.AdrNoID().ToStr();
    l.levelsUnder = lift.m_TotLvlUnder;
    l.floorNames = lift.m_NameFloor.ToStr();
    l.idText = lift.m_ID.ToStr();
    l.rights = lift.BitAccess();
    l.batteryRight = lift.EnableAccess(15);
    l.subnet = lift.m_SubNet;
    l.routingNode = lift.m_UM;
    l.slot = lift.m_Slot;
    l.unitAddr = lift.m_Addr;
    return l;
}

CLaunchCmd CLaunchArgs::NVRAM(const CLaunchLift& l, const CLaunchConsole& c)
{
    return RelayTool("Sorvane", 'p', l, c);
}

CLaunchCmd CLaunchArgs::Term(const CLaunchLift& l, const CLaunchConsole& c)
{
    return RelayTool("Pellick", 'v', l, c);
}

CLaunchCmd CLaunchArgs::Dovrin(const CLaunchLift& l, const CLaunchConsole& c)
{
    return RelayTool("Vassen", 'v', l, c);
}

CLaunchCmd CLaunchArgs::Wrenlo(const CLaunchLift& l, const CLaunchConsole& c)
{
    return RelayTool("Wrenlo", 'v', l, c);
}

CLaunchCmd CLaunchArgs::Battery(const CLaunchLift& l, const CLaunchConsole& c)
{
    CLaunchCmd cmd = RelayTool("Ambrel", 'p', l, c);
    cmd.args.push_back(Opt('l', l.address));
    if (l.batteryRight)
        cmd.args.push_back("-m");
    return cmd;
}

CLaunchCmd CLaunchArgs::Tessaral(const CLaunchLift& l, const CLaunchConsole& c)
{
    return DirectTool("Tessarine", false, l, c);
}

CLaunchCmd CLaunchArgs::Idrexan(const CLaunchLift& l, const CLaunchConsole& c)
{
    return DirectTool("Idrellan", true, l, c);
}

CLaunchCmd CLaunchArgs::TermIdrexan(const CLaunchLift& l, const CLaunchConsole& c, int device)
{
    CLaunchCmd cmd = DirectTool("Idrellan", false, l, c);
    // The device goes before the cloud options, as the programmer reads them.
    auto at = std::find(cmd.args.begin(), cmd.args.end(), std::string("-u"));
    cmd.args.insert(at, Opt('d', device));
    return cmd;
}

CLaunchCmd CLaunchArgs::TermBattery(const CLaunchLift& l, const CLaunchConsole& c, int device)
{
    CLaunchCmd cmd = Head("Ambrel", c);
    AddAddress(cmd.args, 'e', c.serverAddr);
    AddPort(cmd.args, 'h', c.unitPort);
    cmd.args.push_back(Opt('g', l.node));
    cmd.env.emplace_back(s_EnvUnitKey, l.key.empty() ? std::string(s_ZeroKey) : l.key);
    cmd.args.push_back(Opt('t', device));
    return cmd;
}

CLaunchCmd CLaunchArgs::ProgIAP(const CLaunchLift& l, const CLaunchConsole& c)
{
    if (c.unitPort != 0 && l.node != 0 && l.HasKey())
        return Idrexan(l, c);
    return RelayTool("Idrell", 'p', l, c);
}

char CLaunchArgs::MonitorForm(const CLaunchLift& l, const CLaunchConsole& c)
{
    if ((c.unitPort != 0 || c.typServer == 2) && l.node != 0 && l.HasKey())
        return 'A';
    if (c.busUnitPort != 0 && c.typServer == 4 && l.node == 0)
        return 'B';
    return 'C';
}

CLaunchCmd CLaunchArgs::Monitor(const CLaunchLift& l, const CLaunchConsole& c)
{
    CLaunchCmd cmd = Head("Kordale", c);
    std::vector<std::string>& a = cmd.args;
    switch (MonitorForm(l, c))
    {
    case 'A':
        AddAddress(a, 'e', c.serverAddr);
        AddPort(a, 'h', c.unitPort);
        a.push_back(Opt('g', l.node));
        cmd.env.emplace_back(s_EnvUnitKey, l.key);
        a.push_back(Opt('b', l.levelsUnder));
        a.push_back(Opt('l', l.address));
        a.push_back(Opt('x', l.rights));
        if (c.typServer == 2)
        {
            a.push_back("-o");
            a.push_back(Opt('c', c.cloudHost));
        }
        break;
    case 'B':
        a.push_back(Opt('n', l.subnet));
        a.push_back(Opt('u', l.routingNode));
        a.push_back(Opt('s', l.slot));
        a.push_back(Opt('a', l.unitAddr));
        AddPort(a, 'v', c.busUnitPort);
        AddAddress(a, 'q', c.serverAddr);
        a.push_back(Opt('b', l.levelsUnder));
        a.push_back(Opt('l', l.address));
        a.push_back(Opt('x', l.rights));
        break;
    default:
        a.push_back(Opt('d', l.idDB));
        AddPort(a, 'v', c.relayPort);
        a.push_back(Opt('b', l.levelsUnder));
        a.push_back(Opt('l', l.address));
        a.push_back(Opt('x', l.rights));
        cmd.relayLift = l.idDB;
        break;
    }
    if (!l.floorNames.empty())
        a.push_back(Opt('f', l.floorNames));
    if (Utf8Chars(l.idText) > 2)
        a.push_back(Opt('i', l.idText));
    a.push_back(Opt('w', c.structFile));
    if (c.multiLine)
        a.push_back("-m");
    return cmd;
}

// ---- camera command ---------------------------------------------------------------------

namespace {

bool IsPlaceholder(const std::string& line, size_t i)
{
    return i + 1 < line.size() && line[i] == '%' && line[i + 1] == '1' &&
           !(i + 2 < line.size() && line[i + 2] >= '0' && line[i + 2] <= '9');
}

}  // namespace

std::string CCameraCmd::Quote(const std::string& text)
{
    std::string q = "'";
    for (char ch : text)
        q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

CLaunchCmd CCameraCmd::Shell(const std::string& line)
{
    CLaunchCmd cmd;
    cmd.program = "/bin/sh";
    cmd.args = {"-c", line};
    return cmd;
}

namespace {

// A camera command line read as the interpreter reads its quotes: outside quotes (where a
// backslash takes the next character and "#" at the start of a word begins a comment up to
// the line's end), in single quotes and in double quotes (where a backslash takes the next
// character only when it is one of $ ` " \ and the line break). Constructs that start a
// context of their own are not followed: after one, a placeholder is refused. Each step
// reads from `at` and copies what it read; false refuses the line.
struct CShellReading
{
    enum typCtx
    {
        ctxOut,
        ctxSingle,
        ctxDouble
    };

    const std::string& line;
    const std::string& address;
    typCtx ctx = ctxOut;
    bool comment = false;
    bool wordStart = true;
    bool unsure = false;
    size_t at = 0;
    std::string r = {};

    char Next() const { return at + 1 < line.size() ? line[at + 1] : '\0'; }
    bool HasNext() const { return at + 1 < line.size(); }

    bool Placeholder()
    {
        if (comment)
        {
            // Nothing in a comment is read but the line break that ends it.
            for (char a : address)
                r += a == '\n' ? ' ' : a;
        }
        else if (unsure)
            return false;
        else if (ctx == ctxOut)
            r += CCameraCmd::Quote(address);
        else if (ctx == ctxSingle)
            r += "'" + CCameraCmd::Quote(address) + "'";
        else
            r += "\"" + CCameraCmd::Quote(address) + "\"";
        wordStart = false;
        at += 2;
        return true;
    }

    void InComment()
    {
        const char ch = line[at++];
        r += ch;
        if (ch == '\n')
        {
            comment = false;
            wordStart = true;
        }
    }

    void InSingle()
    {
        const char ch = line[at++];
        if (ch == '\'')
            ctx = ctxOut;
        r += ch;
    }

    bool InDouble()
    {
        const char ch = line[at];
        if (ch == '\\' && HasNext())
        {
            if (std::strchr("$`\"\\\n", Next()) != nullptr)
            {
                r += ch;
                r += Next();
                at += 2;
                return true;
            }
            // A backslash left standing would take the quote that closes the
            // administrator's double quotes around the address.
            if (IsPlaceholder(line, at + 1))
                return false;
        }
        else if (ch == '"')
            ctx = ctxOut;
        else if (ch == '`' || (ch == '$' && (Next() == '(' || Next() == '{')))
            unsure = true;
        r += ch;
        ++at;
        return true;
    }

    bool Outside()
    {
        const char ch = line[at];
        if (ch == '\\')
        {
            if (HasNext() && IsPlaceholder(line, at + 1))
                return false;
            r += ch;
            if (HasNext())
                r += Next();
            at += 2;
            wordStart = false;
            return true;
        }
        if (ch == '\'')
            ctx = ctxSingle;
        else if (ch == '"')
            ctx = ctxDouble;
        else if (ch == '#' && wordStart)
            comment = true;
        else if (ch == '`' || (ch == '$' && HasNext() && std::strchr("({'", Next()) != nullptr) ||
                 (ch == '<' && Next() == '<'))
            unsure = true;
        wordStart = std::strchr(" \t\n;&|()<>", ch) != nullptr;
        r += ch;
        ++at;
        return true;
    }
};

}  // namespace

CCameraCmd::typResult CCameraCmd::Expand(const std::string& line, const std::string& address, std::string& out)
{
    out.clear();
    CShellReading rd{line, address};
    while (rd.at < line.size())
    {
        bool taken = true;
        if (IsPlaceholder(line, rd.at))
            taken = rd.Placeholder();
        else if (rd.comment)
            rd.InComment();
        else if (rd.ctx == CShellReading::ctxSingle)
            rd.InSingle();
        else if (rd.ctx == CShellReading::ctxDouble)
            taken = rd.InDouble();
        else
            taken = rd.Outside();
        if (!taken)
            return resUnsafe;
    }
    if (rd.ctx != CShellReading::ctxOut && !rd.unsure)
        return resUnclosed;
    out = std::move(rd.r);
    return resOk;
}

// ---- starting ---------------------------------------------------------------------------

int CLaunch::Spawn(const CLaunchCmd& cmd)
{
    return CToolStart::Spawn(cmd, [](const std::string& line) { CModelHost::Get().Put(DBString(line.c_str()), false); });
}

std::string CLaunch::FailureText(const std::string& program, int error)
{
    const DBString name(program.c_str());
    DBString text;
    if (error == ENOENT)
        return text.Format(_S_(36006).c_str(), name.c_str()).ToStr();
    char buf[256] = {};
    const DBString sys(strerror_r(error, buf, sizeof buf));
    return text.Format(_S_(36007).c_str(), name.c_str(), sys.c_str()).ToStr();
}

bool CLaunch::Start(const CLaunchCmd& cmd)
{
    int rc = Spawn(cmd);
    if (rc != 0)
    {
        std::string text = FailureText(cmd.program, rc);
        CModelHost::Get().Put(DBString(text.c_str()), false);
        TavrMessageBox(wxString::FromUTF8(text.c_str()), wxT("Zandor"), wxOK | wxICON_ERROR,
                       CLiftHost::Get().MainFrame());
        return false;
    }
    if (cmd.relayLift != 0)
    {
        std::lock_guard<std::mutex> lock(g_ToolMutex);
        g_ToolLifts.insert(cmd.relayLift);
    }
    return true;
}

bool CLaunch::IsToolLift(int liftId)
{
    std::lock_guard<std::mutex> lock(g_ToolMutex);
    return g_ToolLifts.count(liftId) != 0;
}

void CLaunch::ClearToolLifts()
{
    std::lock_guard<std::mutex> lock(g_ToolMutex);
    g_ToolLifts.clear();
}

// ---- lift operations --------------------------------------------------------------------

namespace {

int StartFor(CLift& lift, CLaunchCmd (*make)(const CLaunchLift&, const CLaunchConsole&))
{
    return CLaunch::Start(make(CLaunchLift::From(lift), CLaunchConsole::FromHost())) ? 1 : 0;
}

}  // namespace

int CLiftTools::LoadNVRAM(CLift& lift)
{
    return StartFor(lift, &CLaunchArgs::NVRAM);
}

int CLiftTools::LoadTerm(CLift& lift)
{
    return StartFor(lift, &CLaunchArgs::Term);
}

int CLiftTools::LoadDovrin(CLift& lift)
{
    return StartFor(lift, &CLaunchArgs::Dovrin);
}

int CLiftTools::LoadWrenlo(CLift& lift)
{
    return StartFor(lift, &CLaunchArgs::Wrenlo);
}

int CLiftTools::LoadBattery(CLift& lift)
{
    return StartFor(lift, &CLaunchArgs::Battery);
}

int CLiftTools::LoadTessaral(CLift& lift)
{
    return StartFor(lift, &CLaunchArgs::Tessaral);
}

int CLiftTools::LoadIdrexan(CLift& lift)
{
    return StartFor(lift, &CLaunchArgs::Idrexan);
}

int CLiftTools::LoadProgIAP(CLift& lift)
{
    return StartFor(lift, &CLaunchArgs::ProgIAP);
}

int CLiftTools::ViewDinamic(CLift& lift)
{
    StartFor(lift, &CLaunchArgs::Monitor);
    return 1;
}

void CLiftTools::LoadCam(CLift& lift)
{
    if (lift.m_VideoCmd.empty())
        return;
    const std::string line = lift.m_VideoCmd.ToStr();
    std::string expanded;
    const CCameraCmd::typResult res = CCameraCmd::Expand(line, lift.AdrNoID().ToStr(), expanded);
    if (res != CCameraCmd::resOk)
    {
        DBString text = _S_(res == CCameraCmd::resUnclosed ? 36014 : 36013);
        text += lift.m_VideoCmd;
        CModelHost::Get().Put(text, false);
        TavrMessageBox(toWxString(text), wxT("Zandor"), wxOK | wxICON_ERROR, CLiftHost::Get().MainFrame());
        return;
    }
    CModelHost::Get().Put(DBString(expanded.c_str()), false);
    CLaunch::Start(CCameraCmd::Shell(expanded));
}
