// Requests to the server run off the window thread: the window keeps handling events and its
// Cancel ends a request; a refused certificate is told in plain words; the command line's
// host, port and TLS fill the connect page. (Lost save answers: test_lost_saves.cpp.)
#include "MerovaxGuiSupport.h"

#include "server/CfgWait.h"
#include "strings/MerovaxRes.h"

#include "support/CfgStandIn.h"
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
        const wxString head = _W_(IDS_CONNECT) + ": " + _W_(IDS_READ_CONFIG_FAILED);
        EXPECT_EQ(m_Boxes->Calls()[0].text, head + "\n" + _W_(k.cause));
        EXPECT_EQ(m_Boxes->Calls()[1].text, _W_(IDS_CONNECT_FAILED) + "\n" + head + "\n" + _W_(k.cause));
        Dialog()->Destroy();
        Stop();
    }
    EXPECT_NE(_W_(IDS_CFG_TLS_UNTRUSTED), _W_(IDS_CFG_TLS_HOST));
}

TEST_F(MerovaxWait, TlsAskedOnTheCommandLineIsUsedOrNoConnectionIsMade)
{
    // The stored choice is plain HTTP; -s wins, and the box cannot be cleared. (A server of
    // plain HTTP never answers the handshake: a short wait.)
    MerovaxApp::s_CfgWaitMs = 2000;
    for (const bool tlsServer : {true, false})
    {
        SCOPED_TRACE(tlsServer ? "a TLS server" : "a server of plain HTTP");
        auto server = StartStandIn(tlsServer, false, ConfigDoc(0, 48000, 0, kAllowed));
        Start({"-s", "enu"});
        PanelConnect* page = Dialog()->Connect();
        EXPECT_TRUE(page->SslBox()->GetValue());
        EXPECT_FALSE(page->SslBox()->IsEnabled());
        m_Boxes->Clear();
        page->HostBox()->SetValue("localhost");
        page->PortField()->SetValue(wxString::Format("%d", server->Port()));
        page->SslBox()->SetValue(false);  // even a cleared box does not make it plain
        Click(page->ConnectButton());
        if (tlsServer)
        {
            EXPECT_TRUE(PumpUntil([&] { return Book()->FindPage(page) == wxNOT_FOUND; }));
            EXPECT_TRUE(App().m_UseSSL);
            EXPECT_EQ(Summaries(*server).front(), "GET GetConfig");
        }
        else
        {
            // Nothing reached the server as a request: no settings went over plain HTTP.
            ASSERT_EQ(m_Boxes->Count(), 2u);
            const wxString head = _W_(IDS_CONNECT) + ": " + _W_(IDS_READ_CONFIG_FAILED) + "\n";
            EXPECT_TRUE(m_Boxes->Calls()[0].text.StartsWith(head)) << m_Boxes->Calls()[0].text;
            EXPECT_TRUE(server->Records().empty());
            EXPECT_TRUE(page->ConnectButton()->IsEnabled());
            EXPECT_FALSE(page->SslBox()->IsEnabled()) << "the box stays as the command line set it";
        }
        Dialog()->Destroy();
        Stop();
    }
    MerovaxApp::s_CfgWaitMs = 10000;
}

TEST_F(MerovaxWait, TheCommandLinesHostAndPortFillTheConnectPage)
{
    Start({"-uhost.example", "-P4321", "enu"});
    EXPECT_EQ(Dialog()->Connect()->HostBox()->GetValue(), "host.example");
    EXPECT_EQ(Dialog()->Connect()->PortField()->GetValue(), "4321");
    Dialog()->Destroy();
    Stop();
    // A port that is no port refuses the start in a box that names it, rather than leave
    // the connect page on another port without a word.
    for (const char* word : {"-p99999", "-p0", "-p80x", "-p"}) {
        SCOPED_TRACE(word);
        std::string program = "Merovax", port = word, english = "enu";
        char* argv[] = {program.data(), port.data(), english.data()};
        App().argc = 3;
        App().argv.Init(3, argv);
        tavrtest::ResetStringTables();
        m_Boxes->Clear();
        EXPECT_FALSE(App().OnInit());
        Pump();
        EXPECT_EQ(Dialog(), nullptr);
        ASSERT_EQ(m_Boxes->Count(), 1u);
        EXPECT_TRUE(m_Boxes->Calls()[0].text.StartsWith("Option -p: the value ")) << m_Boxes->Calls()[0].text;
        EXPECT_TRUE(m_Boxes->Calls()[0].text.EndsWith("1...65535")) << m_Boxes->Calls()[0].text;
    }
}

}  // namespace
