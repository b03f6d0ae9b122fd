#include "HolliskApp.h"

#include "HolliskRes.h"
#include "MainFrame.h"
#include "ToolArgs.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "base/Secrets.h"
#include "base/Utils.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"

#include <cctype>

namespace {

bool IsHexKey(const std::string& k)
{
    if (k.size() != 32)
        return false;
    for (char c : k)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

}  // namespace

CHolliskOpt CHolliskOpt::Parse(const std::vector<std::string>& args)
{
    CHolliskOpt o;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "enu") {
            o.enu = true;
            continue;
        }
        switch (CToolArgs::Letter(a)) {
        case 'g': o.node = CToolArgs::Number(a, CArgRange::Node('g'), o.node, o.refusal); o.network = true; break;
        case 'e': o.address = CToolArgs::Addr(a, o.address, o.refusal); o.network = true; break;
        case 'h': o.port = CToolArgs::Number(a, CArgRange::Port('h'), o.port, o.refusal); o.network = true; break;
        case 'k': o.key = a.substr(2); o.network = true; break;
        default: break;
        }
    }
    return o;
}

std::string CHolliskOpt::StartText(const std::vector<std::string>& args)
{
    std::string s;
    for (size_t i = 0; i < args.size(); ++i)
        s += " " + (i > 0 && CToolArgs::Letter(args[i]) == 'k' ? args[i].substr(0, 2) + "****" : args[i]);
    return s;
}

void CHolliskOpt::SetKey(CKeySys& key, const std::string& text)
{
    if (IsHexKey(text))
        key.Set(DBString(text).c_str());
    else if (!text.empty())
        key.Create(DBString(text).c_str());
}

std::string TAVRPath::Base() { return CAppStart::Home() + "/TAVR/"; }
std::string TAVRPath::Logs() { return Base() + "logs/Hollisk/"; }
std::string TAVRPath::Dumps() { return Base() + "etc/Hollisk/dumps/"; }

void TAVRPath::CreateDirs()
{
    CAppStart::MakeDirs(Base());
    CAppStart::MakeDirs(Logs());
    CAppStart::MakeDirs(Dumps());
}

HolliskApp::HolliskApp() : m_ErrorLog(TAVRPath::Logs() + "bad"), m_PacketLog(TAVRPath::Logs() + "dat")
{
    m_Transport = static_cast<ComPort*>(nullptr);
}

HolliskApp::~HolliskApp()
{
    Release();
    m_PacketLog.Close();
    m_ErrorLog.Close();
}

void HolliskApp::Build()
{
    // Built per start, not with the object: a pool that was stopped does not start again.
    Release();
    m_Pool = std::make_unique<PoolThread>(App, &m_ErrorLog);
    m_Port = std::make_unique<ComPort>(*m_Pool, m_ErrorLog, m_PacketLog);
    m_Receiver = std::make_unique<ReceiveNet>(*m_Pool, m_ErrorLog, m_PacketLog);
    m_Sender = std::make_unique<SendNet>(*m_Pool, m_ErrorLog, m_PacketLog);
    m_Receiver->SetSender(*m_Sender);
    m_Sender->SetReceiver(*m_Receiver);
    m_Transport = m_Port.get();
    m_ReadImage.Clear();
    m_DumpImage.Clear();
    m_Context.reset(new AppContext{m_ErrorLog, m_PacketLog, *m_Pool, m_Transport, m_ReadImage, m_DumpImage});
}

void HolliskApp::Release()
{
    m_Context.reset();
    if (m_Sender)
        m_Sender->CSendV7::Stop();
    if (m_Receiver)
        m_Receiver->Stop();
    if (m_Port)
        m_Port->Close();
    if (m_Pool)
        m_Pool->Stop();
    m_Sender.reset();
    m_Receiver.reset();
    m_Port.reset();
    m_Pool.reset();
}

bool HolliskApp::OnInit()
{
    g_StringENU = false;
    m_ErrorLog.SetDir(TAVRPath::Logs() + "bad");
    m_PacketLog.SetDir(TAVRPath::Logs() + "dat");
    Build();
    m_Receiver->m_Key.SetDefault();
    m_Receiver->m_Ident.SetUnique();

    CAppStartUI::SetNames(*this, App);
    CAppStartUI::EndOnSignals();
    CToolRun::Tables({Hollisk_rc, HolliskENU_rc});
    CAppStartUI::SetLocales();
    TAVRPath::CreateDirs();

    const std::vector<std::string> args = CToolRun::Args(*this);
    CHolliskOpt opt = CHolliskOpt::Parse(args);
    CToolRun::SetLanguage(opt.enu);
    // A starter hands the key over in the environment; a person may type -k.
    opt.key = CSecretArgs::Pick(CSecretArgs::s_EnvUnitKey, opt.key, {"-k", "-K"});
    const std::string startText = CHolliskOpt::StartText(args);

    if (!opt.refusal.empty()) {
        m_ErrorLog.Open("C", "log");
        m_ErrorLog.PutErr(opt.refusal.Say().c_str(), 0, true);
        m_ErrorLog.Close();
        std::fill(opt.key.begin(), opt.key.end(), '\0');
        Release();
        return false;
    }
    if (opt.network) {
        const char* failure = nullptr;
        if (opt.node < 1)
            failure = "Missing -g<Ident>";
        else if (opt.port == 0)
            failure = "Missing -h<Port>";
        DBString keyError;
        if (failure == nullptr) {
            NetworkLink net;
            net.receiver = m_Receiver.get();
            net.sender = m_Sender.get();
            net.node = opt.node;
            net.address = opt.address;
            net.port = opt.port;
            net.key = DBString(opt.key);
            try {
                CHolliskOpt::SetKey(m_Receiver->m_Key, opt.key);
            } catch (ErrorXML& e) {
                keyError = e.m_Text;
            }
            m_Sender->m_AddrLU = opt.address;
            m_Sender->m_PortLU = opt.port;
            m_Sender->m_Cloud = false;
            m_Sender->m_Ident.Set(opt.node, 0);
            m_Transport = net;
        }
        if (failure != nullptr || !keyError.empty()) {
            m_ErrorLog.Open("C", "log");
            if (failure != nullptr)
                m_ErrorLog.PutErr(DBString(failure).c_str(), 0, true);
            else
                m_ErrorLog.PutErr(keyError.c_str(), 0, true);
            m_ErrorLog.Close();
            Release();
            return false;
        }
    }
    std::fill(opt.key.begin(), opt.key.end(), '\0');

    m_Run.Start(Version, startText);

    m_Frame = new MainFrame(*m_Context);
    m_Frame->Show();
    SetTopWindow(m_Frame);
    return true;
}

int HolliskApp::OnExit()
{
    m_Frame = nullptr;
    if (auto* net = std::get_if<NetworkLink>(&m_Transport)) {
        try {
            net->sender->Stop();
            net->receiver->Stop();
        } catch (...) {
        }
    } else if (ComPort* com = std::get<ComPort*>(m_Transport)) {
        try {
            com->Close();
        } catch (...) {
        }
    }
    m_Run.Stop(m_Pool.get());
    return wxApp::OnExit();
}
