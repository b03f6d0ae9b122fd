// Requests to the server run off the window thread: the window keeps handling events and its
// Cancel ends a request; a refused certificate and a lost save answer are told in plain
// words; the command line's host and port fill the connect page.
#include "MerovaxGuiSupport.h"

#include "CfgWait.h"
#include "MerovaxRes.h"

#include "support/HandServer.h"

#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <mutex>

using namespace merovaxgui;

namespace {

const std::string kAllowed = "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\"/>";

using MerovaxWait = MerovaxGui;

// Connect pressed for a hand-made server; true when the pages came.
bool ConnectTo(int port)
{
    PanelConnect* page = wxGetApp().Dialog()->Connect();
    page->HostBox()->SetValue("127.0.0.1");
    page->PortField()->SetValue(wxString::Format("%d", port));
    page->SslBox()->SetValue(false);
    Click(page->ConnectButton());
    if (page->ConnectButton()->IsEnabled())
        return false;
    return PumpUntil([&] {
        return wxGetApp().Dialog() && wxGetApp().Dialog()->GetBookCtrl()->FindPage(page) == wxNOT_FOUND;
    });
}

// A server with the three documents of a connection; what it does with SetConfig is the
// test's choice.
struct DocServer
{
    explicit DocServer(std::function<void(const std::string& body, int socket)> onSave)
        : m_OnSave(std::move(onSave)),
          m_Server([this](const CHandServer::Request& r, int s, CHandServer&) {
              std::lock_guard lk(m_Lock);
              if (r.command == "GetConfig")
                  CHandServer::Write(s, CHandServer::Answer(m_Config));
              else if (r.command == "GetStruct")
                  CHandServer::Write(s, CHandServer::Answer(StructDoc()));
              else if (r.command == "GetUnit")
                  CHandServer::Write(s, CHandServer::Answer(UnitDoc()));
              else if (r.command == "SetConfig")
                  m_OnSave(r.body, s);
          })
    {
    }
    std::mutex m_Lock;
    std::string m_Config = ConfigDoc(0, 48000, 0, kAllowed);
    std::function<void(const std::string&, int)> m_OnSave;
    CHandServer m_Server;
};

TEST_F(MerovaxWait, TheWindowStaysAliveDuringARequestAndCancelEndsIt)
{
    // GetConfig's answer stops after half its body.
    CHandServer stalling([](const CHandServer::Request&, int s, CHandServer& self) {
        CHandServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 1000\r\n\r\n" +
                                  std::string(500, ' '));
        while (!self.Stopping() && !CHandServer::ClientClosed(s, 100))
        {
        }
    });
    Start();
    int ticks = 0;
    bool sawWindow = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        wxDialog* wait = CCfgWaitRunner::Current();
        if (wait == nullptr || ticks < 5)
            return;
        sawWindow = true;
        EXPECT_TRUE(wait->IsShown()) << "a slow request shows its window";
        EXPECT_FALSE(Dialog()->IsEnabled()) << "the other windows wait";
        wxGauge* bar = nullptr;
        for (wxWindow* w : wait->GetChildren())
            if (auto* g = dynamic_cast<wxGauge*>(w))
                bar = g;
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetValue(), 50) << "half of the announced body has come";
        Click(wait->FindWindow(wxID_CANCEL));
    });
    timer.Start(100);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(ConnectTo(stalling.Port()));
    const auto took = std::chrono::steady_clock::now() - begin;
    timer.Stop();
    EXPECT_TRUE(sawWindow) << "the window thread handled its timer while the request waited";
    EXPECT_GE(ticks, 5);
    EXPECT_LT(took, std::chrono::seconds(8)) << "Cancel ended the request before its own wait did";
    EXPECT_EQ(CCfgWaitRunner::Current(), nullptr);
    EXPECT_EQ(m_Boxes->Count(), 0u) << "a cancelled connection is no failure to report";
    EXPECT_TRUE(Dialog()->Connect()->ConnectButton()->IsEnabled());
    EXPECT_TRUE(Dialog()->IsEnabled());
    Dialog()->Destroy();
    Stop();
    EXPECT_EQ(LogWith("CfgPort cancelled").size(), 1u);
}

TEST_F(MerovaxWait, ARefusedCertificateIsNamedInTheBox)
{
    struct Case
    {
        const char* name;
        bool english;
        std::string cert, key;
        int cause;
    };
    const CCfgCerts& c = CertsEnvironment::Certs();
    const Case cases[] = {
        {"self-signed, English", true, c.selfSignedCert, c.selfSignedKey, IDS_CFG_TLS_UNTRUSTED},
        {"another host, Russian", false, c.wrongNameCert, c.wrongNameKey, IDS_CFG_TLS_HOST},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        auto server = StartStandInWith(k.cert, k.key, ConfigDoc(0, 48000, 0, kAllowed));
        Start(k.english ? std::vector<std::string>{"enu"} : std::vector<std::string>{});
        m_Boxes->Clear();
        EXPECT_FALSE(Connect(*server, true));
        ASSERT_EQ(m_Boxes->Count(), 2u);
        EXPECT_EQ(m_Boxes->Calls()[0].text, "Error GetConfig\n" + _W_(k.cause));
        EXPECT_EQ(m_Boxes->Calls()[1].text, _W_(IDS_CONNECT_FAILED) + "\nError GetConfig\n" + _W_(k.cause));
        Dialog()->Destroy();
        Stop();
    }
    EXPECT_NE(_W_(IDS_CFG_TLS_UNTRUSTED), _W_(IDS_CFG_TLS_HOST));
}

TEST_F(MerovaxWait, ASaveWhoseAnswerIsLostIsReadBack)
{
    struct Case
    {
        const char* name;
        bool applies;
        std::vector<wxString> boxes;
        bool gone;
    };
    const Case cases[] = {
        {"applied", true, {"The server's answer to the save was lost. The settings read back from the server show "
                           "that the change took effect.",
                           "saved"},
         true},
        {"not applied", false, {"Failed to save changes to settings\nThe server's answer to the save was lost. The "
                                "settings read back from the server show that the change did not take effect."},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocServer* self = nullptr;
        DocServer server([&](const std::string& body, int) {
            if (c.applies)
                self->m_Config = body;  // applied, and the connection breaks before the answer
        });
        self = &server;
        Start();
        ASSERT_TRUE(ConnectTo(server.m_Server.Port()));
        m_Boxes->Clear();
        App().m_Domain->PortHTTP = 40081;
        App().m_ModifyDomain = true;
        App().SetModified(true);
        Click(Dialog()->SaveButton());
        EXPECT_EQ(PumpUntil([] { return Gone(); }, c.gone ? kPatienceMs : 200), c.gone);
        std::vector<wxString> texts;
        for (const auto& call : m_Boxes->Calls())
            texts.push_back(call.text);
        EXPECT_EQ(texts, c.boxes);
        std::vector<std::string> asked;
        for (const auto& r : server.m_Server.Requests())
            asked.push_back(r.method + " " + r.command);
        EXPECT_EQ(std::vector<std::string>(asked.end() - 2, asked.end()),
                  (std::vector<std::string>{"POST SetConfig", "GET GetConfig"}));
        if (Dialog())
            Dialog()->Destroy();
        Stop();
    }
}

TEST_F(MerovaxWait, TheCommandLinesHostAndPortFillTheConnectPage)
{
    Start({"-uhost.example", "-P4321", "enu"});
    EXPECT_EQ(Dialog()->Connect()->HostBox()->GetValue(), "host.example");
    EXPECT_EQ(Dialog()->Connect()->PortField()->GetValue(), "4321");
    Dialog()->Destroy();
    Stop();
    // A port that is no port leaves the stored one.
    Start({"-p99999", "enu"});
    EXPECT_EQ(Dialog()->Connect()->HostBox()->GetValue(), "localhost");
    EXPECT_EQ(Dialog()->Connect()->PortField()->GetValue(), "40080");
    Dialog()->Destroy();
    Stop();
}

}  // namespace
