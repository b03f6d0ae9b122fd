#include "IdrellApp.h"

#include "DeviceSilence.h"

#include "IdrellDialog.h"
#include "IdrellRes.h"
#include "ToolArgs.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "bus/Firmware.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"
#include "ui/WindowFit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

wxDEFINE_EVENT(ID_EXISTS_PACK, wxCommandEvent);
wxDEFINE_EVENT(ID_ERR_IDREX, wxCommandEvent);
wxDEFINE_EVENT(NEED_LOAD_FILE, wxCommandEvent);
wxDEFINE_EVENT(NEED_ACTIV_PAGE, wxCommandEvent);
wxDEFINE_EVENT(ID_START_IDRELL, wxCommandEvent);

std::function<void(int)> IdrellApp::s_Exit = [](int code) { ::_exit(code); };

CIdrellOpt CIdrellOpt::Parse(const std::vector<std::string>& args)
{
    CIdrellOpt o;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        switch (CToolArgs::Letter(a)) {
        case 'u': o.unit = CToolArgs::Number(a, CArgRange::Unit('u'), o.unit, o.refusal); break;
        case 's': o.slot = CToolArgs::Number(a, CArgRange::Slot('s'), o.slot, o.refusal); break;
        case 'a': o.addr = CToolArgs::Number(a, CArgRange::Address('a'), o.addr, o.refusal); o.unitMode = true; break;
        case 'n': o.subnet = CToolArgs::Number(a, CArgRange::Subnet('n'), o.subnet, o.refusal); break;
        case 'i': o.liftCode = CToolArgs::Number(a, CArgRange::LiftCode('i'), o.liftCode, o.refusal); o.unitMode = true; break;
        case 'p': o.port = CToolArgs::Number(a, CArgRange::Port('p'), o.port, o.refusal); break;
        case 'q': o.relayAddr = CToolArgs::Addr(a, o.relayAddr, o.refusal); break;
        case 'm': o.batchFile = a.substr(2); break;
        default:
            if (a.compare(0, 3, "enu") == 0)
                o.enu = true;
            break;
        }
    }
    return o;
}

void CIdrellOpt::Check()
{
    if (!refusal.empty())
        throw ErrorXML(refusal.Say().ToStr().c_str());
    if (liftCode > 0) {
        unitMode = true;
        subnet = 0;
        unit = 0;
        slot = 7;
        addr = 1;
        if (port == 0)
            throw ErrorXML("Missing -p<Hubrik port>");
        return;
    }
    if (slot < 0)
        throw ErrorXML(static_cast<int>(IDS_ID_NO_SLOT));
}

std::string CIdrellOpt::Title() const
{
    char buf[128];
    if (liftCode > 0)
        std::snprintf(buf, sizeof buf, "Idrell CodLift:%d", liftCode);
    else if (unitMode)
        std::snprintf(buf, sizeof buf, "Idrell (%d:%d:%d:%d)", subnet, unit, slot, addr);
    else
        std::snprintf(buf, sizeof buf, "Idrell (%d:%d:%d)", subnet, unit, slot);
    return buf;
}

void CImageInfo::Read(const std::string& path, std::string& line)
{
    ident = ReadImageIdent(path,
                           {IDS_ID_OPEN_FILE, IDS_ID_NOT32, IDS_ID_NO_IFD, IDS_ID_IFD_CRC, IDS_ID_NOT_FILE,
                            IDS_ID_BAD_LENGTH},
                           [](int id) { return _S_(static_cast<unsigned short>(id)); });
    local = ident.local;
    numProc = ident.numProc;
    typProc = ident.typProc;
    std::copy(ident.version, ident.version + 4, version);
    name = ident.name;
    factLen = ident.factLen;
    const DBTime& created = ident.created;
    date = created.Year() > 0 ? DBTime(created.Year(), created.Mon(), created.Day(), 0, 0, 0) : DBTime();
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  " Class=%d Platform=%d Typ=%d, m_Local=%d NumProc=%d TypProc=%d Version=%d.%d.%d.%d HardBoot=%d "
                  "SoftBoot=%d FactLen=%d ",
                  ident.cls, ident.platform, ident.typ, local, numProc, typProc, version[0], version[1], version[2],
                  version[3], ident.hardBoot, ident.softBoot, static_cast<int>(factLen));
    line = "Create=" + date.DatShortString().ToStr() + buf + name.ToStr();
}

IdrellApp::IdrellApp() : m_BadLog(PathLogs() + "bad", App, 3) {}

IdrellApp::~IdrellApp()
{
    m_Relay.reset();
    m_Pool.reset();
    m_BadLog.Close();
}

std::string IdrellApp::PathLogs() { return CAppStart::PathLogs(App); }

int IdrellApp::VersionLB(int part) const
{
    const unsigned v = m_VerLU;
    switch (part) {
    case 0: return static_cast<int>((v & 0xFF) / 10);
    case 1: return static_cast<int>((v & 0xFF) % 10);
    case 2: return static_cast<int>((v >> 8) & 0xFF);
    default: return 0;
    }
}

bool IdrellApp::OnInit()
{
    g_StringENU = false;
    CAppStartUI::SetWindowClass(*this, App);
    CAppStartUI::EndOnSignals();
    const std::string lang = CAppStartUI::SetLocales();
    m_Run.InitXml();
    CToolRun::Tables({Idrell_rc, IdrellENU_rc, devsilence::Tables_rc});
    m_BadLog.SetDir(PathLogs() + "bad");
    m_Relay.reset();
    m_Pool = std::make_unique<PoolThread>("IdrellApp", &m_BadLog);
    m_Image = CImageInfo();
    m_VerLU = 0;
    m_UserNVRAM = 0;
    m_DatLU = DBTime();

    const std::vector<std::string> args = CToolRun::Args(*this);
    m_Opt = CIdrellOpt::Parse(args);
    CToolRun::SetLanguage(m_Opt.enu);
    // Every window the program shows fits the screen's work area.
    InstallWindowFit();
    // Nobody is there to close a box in an unattended run: its faults go to the log and the
    // exit code.
    m_BadLog.m_NoBox = !m_Opt.batchFile.empty();

    m_Run.Start(Version, CToolArgs::StartText(args, lang, ""));
    CAppStart::MakeDirs(CAppStart::Home() + "/TAVR/bin/");

    try {
        if (!m_Opt.batchFile.empty()) {
            std::string line;
            m_Image.Read(m_Opt.batchFile, line);
            m_BadLog.PutUtf8(line);
        }
        m_Opt.Check();
        m_FromRelay = 0;
        m_Relay = std::make_unique<CRelayLink>(*m_Pool, *this, m_Opt.liftCode, m_Opt.subnet, m_Opt.relayAddr,
                                               m_Opt.port);
    } catch (ErrorXML& e) {
        m_Run.Refuse(e);
        if (!m_Opt.batchFile.empty())
            m_End.Print(m_Opt.Title(), _S_(IDS_ID_END_NOT_STARTED), CBaseLog::CnvErr(e.m_Text.c_str(), e.m_Code));
        m_Run.Stop(m_Pool.get());
        return false;
    }
    m_Frame = new IdrellDialog(wxString::FromUTF8(m_Opt.Title()));
    m_Frame->Show();
    return true;
}

int IdrellApp::OnExit()
{
    m_Frame = nullptr;
    if (m_Relay)
        m_Relay->Stop();
    m_Run.Stop(m_Pool.get());
    return 0;
}

void IdrellApp::EndProcess(int code, const std::string& line, unsigned short outcome, const DBString& cause)
{
    if (m_Run.EndBatch(line, m_End, m_Opt.Title(), _S_(outcome), cause, [this] {
            if (m_Relay)
                m_Relay->Stop();
        }))
        s_Exit(code);
}

void IdrellApp::RelayLog(const DBString& text, bool box) { m_BadLog.Put(text, box); }

void IdrellApp::RelayLogPack(int rec, const in6_addr&, int, const CPackDisp&)
{
    if (rec == 1)
        ++m_FromRelay;
}

void IdrellApp::RelayPacket(const CPackMes& packet)
{
    m_InpMes.Put(packet);
    if (IdrellDialog* f = m_Frame)
        f->GetEventHandler()->QueueEvent(new wxCommandEvent(ID_EXISTS_PACK, wxID_ANY));
}

void IdrellApp::RelayClosed()
{
    CallAfter([this] {
        if (m_Frame != nullptr)
            m_Frame->Close(true);
    });
}
