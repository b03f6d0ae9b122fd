// The SIP test call against the stand-in: the TestSIP request and its channel, the join, the
// call's progress in the page's log, the phone's voice decoded and played (on a recording
// sound card), the microphone sent back only after the phone's first voice, and the four
// ways a call ends (Hangup, the server's end notification, the server closing the link,
// leaving the page), each with its exact log lines; then the refusals before a call.
#include "MerovaxGuiSupport.h"

#include "host/MerovaxEvents.h"
#include "pages/PanelSIP.h"
#include "pages/PageRules.h"
#include "pages/SettingsPages.h"
#include "strings/MerovaxRes.h"
#include "sip/SipSecret.h"

#include "audiotest/FakePcm.h"
#include "CfgSip.h"
#include "ui/WxText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <libsecret/secret.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/textctrl.h>

using namespace merovaxgui;

namespace {

const std::string kAllowed = "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\"/>";

std::string WithTestPort(int port)
{
    std::string doc = ConfigDoc(0, 48000, 0, kAllowed);
    const std::string drv = "UDPDrv=\"0\"";
    doc.replace(doc.find(drv), drv.size(), drv + " UDPTestSIP=\"" + std::to_string(port) + "\"");
    return doc;
}

// 120 ms of a 400 Hz tone at half scale, as the microphone hears it.
std::vector<int16_t> Tone()
{
    std::vector<int16_t> s(960);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(16000 * std::sin(2 * M_PI * 400 * static_cast<double>(i) / 8000));
    return s;
}

// The loudest sample that reached the speakers.
int PlayedPeak(audiotest::ScopedFakePcm& pcm)
{
    return pcm->With([&] {
        int peak = 0;
        for (size_t at = 0; at + 1 < pcm->bytes.size(); at += 2)
        {
            const auto v = static_cast<int16_t>(pcm->bytes[at] | pcm->bytes[at + 1] << 8);
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        return peak;
    });
}

class SipCall : public MerovaxGui
{
protected:
    void SetUp() override
    {
        MerovaxGui::SetUp();
        m_Pool = std::make_unique<BasePoolThread>("SipPeer");
        m_Peer = std::make_unique<CCfgSipPeer>(m_Pool.get());
        m_Peer->Start();
        m_Server = StartStandIn(false, false, WithTestPort(m_Peer->Port()));
        PanelSIP::s_DeviceNames = [] { return std::vector<std::string>{"default", "pulse"}; };
    }
    void TearDown() override
    {
        MerovaxGui::TearDown();
        m_Server.reset();
        m_Peer.reset();
        m_Pool->Stop();
        PanelSIP::s_DeviceNames = [] { return CPcm::DeviceNames(); };
    }
    PanelSIP* Show()
    {
        PanelSIP* sip = Dialog()->SIP();
        Book()->SetSelection(static_cast<size_t>(IndexOf(sip)));
        Pump();
        return sip;
    }
    wxString LogText() { return Dialog()->SIP()->LogField()->GetValue(); }
    // A password an earlier version left in the settings store, read when the page is shown;
    // returns the store at the page's group.
    wxConfigBase* LegacyPassword(PanelSIP* sip)
    {
        wxConfigBase* config = wxConfigBase::Get();
        config->SetPath("/ParamSIP");
        config->Write("Password0", "legacy-pw");
        sip->SetActive();
        EXPECT_EQ(sip->PassField()->GetValue(), "legacy-pw");
        config->SetPath("/ParamSIP");
        return config;
    }
    // The log field's lines.
    std::vector<std::string> LogLines()
    {
        std::vector<std::string> out;
        wxString text = LogText();
        for (size_t at; (at = text.find("\r\n")) != wxString::npos; text = text.substr(at + 2))
            out.push_back(text.substr(0, at).utf8_string());
        return out;
    }

    std::unique_ptr<BasePoolThread> m_Pool;
    std::unique_ptr<CCfgSipPeer> m_Peer;
    std::unique_ptr<CCfgServer> m_Server;
};

TEST_F(SipCall, JoinsReceivesPlaysAndEndsEachWay)
{
    audiotest::ScopedFakePcm pcm;
    Start();
    ASSERT_TRUE(Connect(*m_Server, false, "::1"));
    PanelSIP* sip = Show();
    EXPECT_EQ(sip->MicList()->GetCount(), 2u);
    EXPECT_TRUE(sip->CallButton()->IsEnabled());
    EXPECT_FALSE(sip->HangupButton()->IsEnabled());
    EXPECT_FALSE(sip->SrcField()->IsEnabled()) << "way 0 needs the called URL only";
    sip->DstField()->SetValue("sip:100@pbx.example");

    enum End
    {
        endHangup,
        endServerNotif,
        endServerClose,
        endLeave
    };
    const char* const names[] = {"Hangup", "the server's 14/6", "the server's CloseLink", "leaving the page"};
    int canal = 3;
    for (End how : {endHangup, endServerNotif, endServerClose, endLeave})
    {
        SCOPED_TRACE(names[how]);
        const size_t notifsBefore = m_Peer->Notifs().size();
        const int voicesBefore = m_Peer->VoicesReceived();
        pcm->Reset();
        // Microphone packs before the phone's first voice are not sent.
        for (int i = 0; i < 5; ++i)
            pcm->AddCapture(Tone());
        m_Server->ClearRecords();
        Click(sip->CallButton());
        ASSERT_EQ(Summaries(*m_Server), std::vector<std::string>{"POST TestSIP"}) << LogText();
        EXPECT_EQ(m_Server->Records()[0].body,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TestSIP Dst=\"sip:100@pbx.example\"/>\n");
        EXPECT_FALSE(sip->CallButton()->IsEnabled());
        EXPECT_TRUE(sip->HangupButton()->IsEnabled());
        EXPECT_FALSE(sip->DstField()->IsEnabled());
        // The join with the channel byte; the phone rings and answers.
        ASSERT_TRUE(m_Peer->WaitFor([&] { return m_Peer->Notifs().size() > notifsBefore; }));
        const CCfgSipPeer::Notif join = m_Peer->Notifs()[notifsBefore];
        EXPECT_EQ(join.typ, 14);
        EXPECT_EQ(join.cod, 1);
        EXPECT_EQ(join.data, std::vector<std::uint8_t>{static_cast<std::uint8_t>(canal)});
        ASSERT_TRUE(PumpUntil([&] { return LogLines().size() >= 2; })) << LogText();
        // The phone's voice is decoded and played; the microphone goes back in frames of
        // the phone's conversation.
        ASSERT_TRUE(PumpUntil([&] { return pcm->ByteCount() >= 3 * 1920; })) << pcm->ByteCount();
        EXPECT_GT(PlayedPeak(pcm), 1000) << "the chime is heard";
        // The microphone speaks while the test waits (a pack every 20 ms).
        ASSERT_TRUE(m_Peer->WaitFor([&] {
            pcm->AddCapture(Tone());
            return m_Peer->VoicesReceived() >= voicesBefore + 3;
        }));
        EXPECT_EQ(m_Peer->VoiceGuids().back().ToString(), CCfgSipPeer::Conversation().ToString());
        EXPECT_EQ(pcm->With([&] { return pcm->rate; }), 8000u);
        // The microphone's frames carry the direction of the phone's last frame.
        EXPECT_EQ(m_Peer->LastDirect(), CCfgSipPeer::s_Direct);
        if (how == endHangup)
        {
            // A frame of another length plays nothing; datagrams from anywhere but the
            // server's test port have no link.
            const unsigned char short96[96] = {};
            EXPECT_FALSE(sip->Codec()->PutG723(96, short96));
            in6_addr loop = in6addr_loopback;
            EXPECT_EQ(sip->Receiver()->GetSendRemote(loop, m_Peer->Port()), sip->Sender());
            EXPECT_EQ(sip->Receiver()->GetSendRemote(loop, m_Peer->Port() + 1), nullptr);
            EXPECT_EQ(sip->Receiver()->GetSendRemote(in6addr_any, m_Peer->Port()), nullptr);
        }

        const std::string n = std::to_string(canal);
        std::vector<std::string> expected = {"Notification Typ14 Cod=2 NumCanal=" + n,
                                             "Notification Typ14 Cod=3 NumCanal=" + n};
        switch (how)
        {
        case endHangup:
            Click(sip->HangupButton());
            expected.push_back("Hangup: NumCanal=" + n);
            break;
        case endServerNotif:
            ASSERT_TRUE(m_Peer->SendNotif(14, 6, canal));
            ASSERT_TRUE(PumpUntil([&] { return !sip->IsCalling(); }));
            expected.push_back("Notification Typ14 Cod=6 NumCanal=" + n);
            expected.push_back("Hangup: NumCanal=" + n);
            break;
        case endServerClose:
            ASSERT_TRUE(m_Peer->SendClose());
            ASSERT_TRUE(PumpUntil([&] { return !sip->IsCalling(); }));
            expected.push_back("Notification Typ14 Cod=6 NumCanal=" + n);
            expected.push_back("Hangup: NumCanal=" + n);
            break;
        case endLeave:
            Book()->SetSelection(static_cast<size_t>(IndexOf(Dialog()->OPC())));
            Pump();
            EXPECT_FALSE(sip->IsCalling());
            break;
        }
        EXPECT_EQ(LogLines(), expected);
        // The administrator's end went to the server: 16/0 with the channel, then the close.
        ASSERT_TRUE(m_Peer->WaitFor([&] {
            for (const auto& x : m_Peer->Notifs())
                if (x.typ == 16 && x.cod == 0 && x.data == std::vector<std::uint8_t>{static_cast<std::uint8_t>(canal)})
                    return true;
            return false;
        }));
        EXPECT_FALSE(sip->Codec()->IsRun());
        // Voice still arriving after the end is not played.
        const unsigned char frame97[97] = {};
        EXPECT_FALSE(sip->Codec()->PutG723(97, frame97));
        if (how == endLeave)
            Show();
        EXPECT_TRUE(sip->CallButton()->IsEnabled());
        EXPECT_FALSE(sip->HangupButton()->IsEnabled());
        EXPECT_TRUE(sip->DstField()->IsEnabled());
        ++canal;
    }
    Dialog()->Destroy();
    Stop();
    EXPECT_EQ(LogWith("CSendSIP::HandlingData close NumCanal=5").size(), 1u);
}

TEST_F(SipCall, RefusalsBeforeACallAndTheStoredParameters)
{
    Start();
    ASSERT_TRUE(Connect(*m_Server, false, "::1"));
    PanelSIP* sip = Show();
    // A legacy password in the settings store is taken over and removed.
    wxConfigBase* config = LegacyPassword(sip);
    EXPECT_FALSE(config->HasEntry("Password0"));

    // No called URL: only its text, nothing sent, the parameters stored.
    m_Server->ClearRecords();
    sip->WayList()->SetSelection(1);
    wxCommandEvent e(wxEVT_CHOICE);
    sip->OnCbnSelchangeTypSipConnect(e);
    EXPECT_TRUE(sip->SrcField()->IsEnabled());
    EXPECT_TRUE(sip->AccountField()->IsEnabled());
    sip->SrcField()->SetValue("sip:me@pbx");
    Click(sip->CallButton());
    EXPECT_EQ(LogText(), _W_(10437) + "\r\n");
    EXPECT_TRUE(m_Server->Records().empty());
    config->SetPath("/ParamSIP");
    EXPECT_EQ(config->ReadLong("RegServer0", -1), 1);
    EXPECT_EQ(config->Read("OwmSIPURL0"), "sip:me@pbx");
    EXPECT_FALSE(config->HasEntry("Password0")) << "the password never goes to the settings store";

    // Way 1 without an account.
    sip->DstField()->SetValue("sip:100@pbx");
    Click(sip->CallButton());
    EXPECT_EQ(LogText(), _W_(10439) + "\r\n");

    // Unsaved forwarding settings come first.
    sip->WaitField()->SetValue("60");
    Click(sip->CallButton());
    EXPECT_EQ(LogText(), _W_(10435) + "\r\n");
    m_Boxes->Answer(wxNO);
    sip->KillActive();
    sip->SetActive();

    // Way 1 complete: the request carries every field; an answer without a channel is
    // refused and the controls stay idle.
    sip->WayList()->SetSelection(1);
    sip->OnCbnSelchangeTypSipConnect(e);
    sip->AccountField()->SetValue("acc");
    sip->PassField()->SetValue("sip-secret");
    m_Server->CommandAnswer("TestSIP", 200, "");
    m_Server->ClearRecords();
    Click(sip->CallButton());
    EXPECT_EQ(LogText(), _W_(10442) + "\r\n");
    ASSERT_EQ(m_Server->Records().size(), 1u);
    EXPECT_EQ(m_Server->Records()[0].body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TestSIP Dst=\"sip:100@pbx\" Src=\"sip:me@pbx\" "
              "Login=\"acc\" Passwd=\"sip-secret\"/>\n");
    EXPECT_TRUE(sip->CallButton()->IsEnabled());
    EXPECT_FALSE(sip->HangupButton()->IsEnabled());
    // A refused request.
    m_Server->CommandAnswer("TestSIP", 500, "");
    Click(sip->CallButton());
    EXPECT_EQ(LogText(), _W_(10441) + "\r\n");

    // Without devices there is no call.
    PanelSIP::s_DeviceNames = [] { return std::vector<std::string>{}; };
    sip->SetActive();
    EXPECT_FALSE(sip->CallButton()->IsEnabled());
    Dialog()->Destroy();
    Stop();
    EXPECT_TRUE(LogWith("sip-secret").empty());
}

// Files under HOME (the settings store among them) that hold the text.
std::vector<std::string> FilesWith(const std::string& text)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(std::getenv("HOME"), ec))
    {
        if (!f.is_regular_file())
            continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        if (all.str().find(text) != std::string::npos)
            out.push_back(f.path().string());
    }
    return out;
}

// The item as any Secret Service client finds it: schema and attribute are the stored format.
std::string StoredInKeyring()
{
    SecretSchema schema;
    std::memset(&schema, 0, sizeof schema);
    schema.name = "ru.tavr.Merovax.ParamSIP";
    schema.attributes[0].name = "setting";
    schema.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    GError* error = nullptr;
    gchar* pw = secret_password_lookup_sync(&schema, nullptr, &error, "setting", "ParamSIP/Password0", nullptr);
    if (error)
        g_error_free(error);
    const std::string out = pw ? pw : "";
    secret_password_free(pw);
    return out;
}

TEST_F(SipCall, ThePasswordSurvivesARestartInTheDesktopStoreAndNeverInTheSettings)
{
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run through scripts/with-keyring";
    CSipSecret::ForgetSession();
    Start();
    ASSERT_TRUE(Connect(*m_Server, false, "::1"));
    PanelSIP* sip = Show();
    sip->WayList()->SetSelection(1);
    wxCommandEvent e(wxEVT_CHOICE);
    sip->OnCbnSelchangeTypSipConnect(e);
    sip->AccountField()->SetValue("acc");
    sip->PassField()->SetValue("pw-in-keyring");
    // Refused for the missing called URL, after the parameters were stored; no notice.
    Click(sip->CallButton());
    EXPECT_EQ(LogText(), _W_(10437) + "\r\n");
    EXPECT_EQ(StoredInKeyring(), "pw-in-keyring");
    Dialog()->Destroy();
    Stop();
    wxConfigBase::Get()->Flush();
    EXPECT_TRUE(FilesWith("pw-in-keyring").empty()) << FilesWith("pw-in-keyring")[0];

    // The next run finds it in the store, not in memory.
    CSipSecret::ForgetSession();
    Start();
    ASSERT_TRUE(Connect(*m_Server, false, "::1"));
    sip = Show();
    EXPECT_EQ(sip->PassField()->GetValue(), "pw-in-keyring");
    EXPECT_EQ(LogText(), "");
    // An emptied password leaves no item behind.
    sip->PassField()->SetValue("");
    Click(sip->CallButton());
    EXPECT_EQ(StoredInKeyring(), "");
    Dialog()->Destroy();
    Stop();
}

TEST_F(SipCall, WithoutACredentialStoreThePasswordLastsTheRunAndThePageSaysSo)
{
    if (CSipSecret::EverAnswered())
        GTEST_SKIP() << "a store has answered in this process already";
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string oldBus = bus ? bus : "";
    const std::string none = std::string("unix:path=") + std::getenv("HOME") + "/no-bus";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", none.c_str(), 1);
    CSipSecret::ForgetSession();
    Start();
    ASSERT_TRUE(Connect(*m_Server, false, "::1"));
    PanelSIP* sip = Show();
    EXPECT_EQ(LogText(), _W_(IDS_SIP_NO_SECRET_STORE) + "\r\n");
    sip->WayList()->SetSelection(1);
    wxCommandEvent e(wxEVT_CHOICE);
    sip->OnCbnSelchangeTypSipConnect(e);
    sip->PassField()->SetValue("pw-for-this-run");
    Click(sip->CallButton());
    EXPECT_EQ(LogText(), _W_(IDS_SIP_NO_SECRET_STORE) + "\r\n" + _W_(10437) + "\r\n");
    // Kept while the program runs; the page shown again says it once only.
    sip->KillActive();
    sip->SetActive();
    EXPECT_EQ(sip->PassField()->GetValue(), "pw-for-this-run");
    Show();
    Book()->SetSelection(static_cast<size_t>(IndexOf(Dialog()->OPC())));
    Show();
    EXPECT_EQ(LogText(), _W_(IDS_SIP_NO_SECRET_STORE) + "\r\n" + _W_(10437) + "\r\n");
    Dialog()->Destroy();
    Stop();
    wxConfigBase::Get()->Flush();
    EXPECT_TRUE(FilesWith("pw-for-this-run").empty());

    // Gone with the run; a password an earlier version left in the settings is still read,
    // and stays where it is, since there is nowhere safer to move it.
    CSipSecret::ForgetSession();
    Start();
    ASSERT_TRUE(Connect(*m_Server, false, "::1"));
    sip = Show();
    EXPECT_EQ(sip->PassField()->GetValue(), "");
    EXPECT_TRUE(LegacyPassword(sip)->HasEntry("Password0"));
    Dialog()->Destroy();
    Stop();
    if (bus)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", oldBus.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(SipCall, WithoutSoundTheCallEndsWithItsCauseAndThePageIsReadyAgain)
{
    // A device the sound system does not know.
    PanelSIP::s_DeviceNames = [] { return std::vector<std::string>{"tavr-no-such-device"}; };
    Start();
    ASSERT_TRUE(Connect(*m_Server, false, "::1"));
    PanelSIP* sip = Show();
    sip->DstField()->SetValue("sip:100@pbx.example");
    const size_t notifsBefore = m_Peer->Notifs().size();
    Click(sip->CallButton());
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u) << LogText();
    const wxString cause = _W_(IDS_SIP_NO_SOUND).BeforeFirst('%');
    EXPECT_TRUE(wxString::FromUTF8(lines[0]).StartsWith(cause)) << lines[0];
    EXPECT_NE(lines[0].find("tavr-no-such-device"), std::string::npos) << "the sound system's words follow";
    EXPECT_EQ(lines[1], "Hangup: NumCanal=3");
    // Idle again, and the server was told that the test has ended.
    EXPECT_FALSE(sip->IsCalling());
    EXPECT_TRUE(sip->CallButton()->IsEnabled());
    EXPECT_FALSE(sip->HangupButton()->IsEnabled());
    EXPECT_TRUE(sip->DstField()->IsEnabled());
    EXPECT_TRUE(m_Peer->WaitFor([&] {
        const auto notifs = m_Peer->Notifs();
        for (size_t i = notifsBefore; i < notifs.size(); ++i)
            if (notifs[i].typ == 16 && notifs[i].cod == 0 && notifs[i].data == std::vector<std::uint8_t>{3})
                return true;
        return false;
    }));
    Dialog()->Destroy();
    Stop();
}

TEST_F(SipCall, WithoutATestPortNoCallStarts)
{
    m_Server->SetDocument("Config", ConfigDoc(0, 48000, 0, kAllowed));
    Start();
    ASSERT_TRUE(Connect(*m_Server, false, "::1"));
    PanelSIP* sip = Show();
    sip->DstField()->SetValue("sip:100@pbx");
    m_Server->ClearRecords();
    Click(sip->CallButton());
    EXPECT_EQ(LogText(), _W_(10436) + "\r\n");
    EXPECT_TRUE(m_Server->Records().empty());
}

}  // namespace
