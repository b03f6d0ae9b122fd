// The lift control dialog on a display, over a console connected to the stand-in server
// (the objects the application installs): the state list from the server's scan, an output
// switched and shown as the unit reports it, deferral and fault clearing with their results,
// switching on with the default or the administrator's password, the call-only mark
// journaled on closing, the stop button's right, a terminal device called by its whole
// address, the work clock ending the dialog, the reason asked at the end of a talk, and
// pictures of the dialog in both languages when DRIVLIFT_SHOT_DIR names a folder.
#include "VoiceConsole.h"

#include "ZandorGuiToolkit.h"
#include "audiotest/FakePcm.h"
#include "drivlift/DirectGGS.h"
#include "drivlift/DrivLift.h"
#include "drivlift/ProgressBar.h"
#include "drivlift/ReasonLTC.h"
#include "frame/LocalPassw.h"
#include "model/Tables.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/fileconf.h>
#include <wx/listbox.h>

#include <cstdlib>

namespace {

using zandorgui::Pump;
using zandorgui::PumpOnce;

class DrivLiftGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        live = std::make_unique<livetest::VoiceConsole>();
        ASSERT_TRUE(live->connected);
        DrivLift::SetOffWait(0);
        const std::string cfg = live->home.Path() + "/passw.ini";
        store = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString::FromUTF8(cfg), wxString(),
                                               wxCONFIG_USE_LOCAL_FILE);
        CLocalPassw::SetStore(store.get());
    }
    void TearDown() override
    {
        if (dlg != nullptr)
        {
            live->Unregister();
            dlg->Stop();
            dlg->Destroy();
            PumpOnce();
            dlg = nullptr;
        }
        DrivLift::SetAskPassword(nullptr);
        DrivLift::SetOffWait(1000);
        CLocalPassw::SetStore(nullptr);
        live.reset();
    }

    // Opens the dialog of a lift (shown, not modal) as the frame host would. With `handClock`
    // its work clock is stopped before the dialog handles its first event, so that the test's
    // own ticks are the only ones: on a loaded machine a real second passes before it shows.
    DrivLift* Open(int id, bool handClock = false)
    {
        CLift* lift = live->Lift(id);
        EXPECT_NE(lift, nullptr);
        dlg = new DrivLift(lift, nullptr, *live->driv);
        if (handClock)
            dlg->m_tmDriv->Stop();
        live->Register(dlg);
        dlg->Show();
        Pump();
        return dlg;
    }
    // Every wait here is for something that comes (none waits for a thing not to happen): the
    // limit only ends a failing case, and under the thread sanitizer on a loaded machine the
    // server's news took more than five seconds to reach the lift.
    bool Until(const std::function<bool()>& done, int ms = 30000)
    {
        return live->Until(done, ms, [] { PumpOnce(); });
    }
    void Click(wxAnyButton* b)
    {
        wxCommandEvent click(wxEVT_BUTTON, b->GetId());
        click.SetEventObject(b);
        b->ProcessWindowEvent(click);
    }
    static wxCommandEvent Cmd() { return wxCommandEvent(); }

    std::unique_ptr<livetest::VoiceConsole> live;
    std::unique_ptr<wxFileConfig> store;
    DrivLift* dlg = nullptr;
};

TEST_F(DrivLiftGui, StateListComesFromTheServersScanAndFollowsTheLift)
{
    ASSERT_EQ(live->server->Execute("alarm lift=1003 icon=6"), "OK");
    ASSERT_TRUE(Until([&] { return live->Lift(1003)->m_Sost.tstBit(CSostDev::bitDoorNotClosed); }));
    Open(1003);
    ASSERT_TRUE(Until([&] { return dlg->m_lbSost->GetCount() == 1 && !dlg->m_bUpdList; }));
    EXPECT_EQ(toDBString(dlg->m_lbSost->GetString(0)), CSostDev::naimSost(CSostDev::bitDoorNotClosed));
    // The dialog subscribed to the lift's dialogue data and journaled its opening.
    EXPECT_GE(live->server->CountReceived(CMesDisp::mesSubscDial), 1);
    ASSERT_FALSE(dlg->m_journal.empty());
    EXPECT_EQ(dlg->m_journal.front().numMes, CDrivLiftRules::mesDriv);

    ASSERT_EQ(live->server->Execute("clear lift=1003"), "OK");
    ASSERT_TRUE(Until([&] { return !live->Lift(1003)->m_Sost.tstBit(CSostDev::bitDoorNotClosed); }));
    live->frameHost->SetSostLift();
    ASSERT_TRUE(Until([&] { return dlg->m_lbSost->GetCount() == 0 && !dlg->m_bUpdList; }));
}

TEST_F(DrivLiftGui, OutputIsSwitchedThroughTheServerAndShownAsTheUnitReports)
{
    CLift* lift = live->Lift(1004);
    auto* out = new TAVRCloud::COutB(1, &lift->EditTabOut());
    out->m_Define = true;
    out->m_ShortOn = L"Light on";
    out->m_ShortOff = L"Light off";
    out->m_LongOn = L"Switch the cabin light on";
    out->m_LongOff = L"Switch the cabin light off";
    out->m_InsLog = 1;
    lift->EditTabOut().Insert(out);
    lift->m_Typ = 12;
    Open(1004);
    ASSERT_NE(dlg->m_btnOut1, nullptr);
    EXPECT_EQ(dlg->m_btnOut4, nullptr);
    EXPECT_EQ(dlg->m_btnOut1->GetLabel(), "Light on");

    TavrMessageBoxScript boxes({wxYES});
    Click(dlg->m_btnOut1);
    EXPECT_EQ(boxes.LastText(), "Switch the cabin light on ?");
    ASSERT_TRUE(Until([&] { return dlg->m_btnOut1->GetLabel() == "Light off"; })) << [&] {
        std::string all;
        for (const auto& l : live->server->LogLines())
            all += l + "\n";
        return all;
    }();
    EXPECT_TRUE(dlg->m_bOut1);
    EXPECT_EQ(dlg->m_journal.back().numMes, CDrivLiftRules::mesOutOn);
    EXPECT_EQ(dlg->m_journal.back().text, DBString(L"Switch the cabin light on"));
    CDispLift l;
    ASSERT_TRUE(live->server->Lift(1004, l));
    EXPECT_TRUE(l.m_Sens.tstBit(23));
}

TEST_F(DrivLiftGui, DeferralAndFaultClearingEndTheDialogWithTheirResults)
{
    TavrMessageBoxScript boxes({wxOK});
    Open(1005);
    // No fault: deferral only says so.
    wxCommandEvent none;
    dlg->OnDeferService(none);
    EXPECT_EQ(boxes.LastText(), _W_(33154));
    EXPECT_EQ(dlg->m_Result, 0);
    dlg->Stop();
    live->Unregister();
    dlg->Destroy();
    dlg = nullptr;
    PumpOnce();

    ASSERT_EQ(live->server->Execute("alarm lift=1005 icon=9"), "OK");
    ASSERT_TRUE(Until([&] { return live->Lift(1005)->Icon() == 9; }));
    Open(1005);
    wxCommandEvent ev;
    dlg->OnDeferService(ev);
    EXPECT_EQ(dlg->m_Result, CDrivLiftRules::s_IdDeferred);
    EXPECT_EQ(dlg->m_journal.back().numMes, CDrivLiftRules::mesOtl);
    ASSERT_TRUE(Until([&] { return live->server->CountReceived(CMesDisp::mesSuspend) == 1; }));
    dlg->Stop();
    live->Unregister();
    dlg->Destroy();
    dlg = nullptr;
    PumpOnce();

    Open(1005);
    dlg->OnClearError(ev);
    EXPECT_EQ(dlg->m_Result, CDrivLiftRules::s_IdCleared);
    EXPECT_EQ(dlg->m_journal.back().numMes, CDrivLiftRules::mesCleanErr);
    ASSERT_TRUE(Until([&] { return live->Lift(1005)->Icon() == 0; }));
}

TEST_F(DrivLiftGui, SwitchingOnNeedsTheDefaultPasswordUntilTheAdministratorSetsOne)
{
    TavrMessageBoxScript boxes({wxOK, wxOK, wxOK});
    Open(1006);
    int asked = 0;
    wxString typed;
    DrivLift::SetAskPassword([&](wxWindow*, const wxString&, wxString& value) {
        ++asked;
        value = typed;
        return true;
    });
    wxCommandEvent ev;
    // None set: the password is asked, and a wrong one is refused.
    typed = wxT("5117");
    dlg->OnOnLU(ev);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(boxes.LastText(), _W_(33498));
    EXPECT_EQ(dlg->m_Result, 0);
    // Once the administrator has set one, the default no longer switches on.
    ASSERT_TRUE(SetLocalPassword(CLocalPassw::s_KeyOnLift, "5117"));
    typed = wxT("731905");
    dlg->OnOnLU(ev);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(boxes.LastText(), _W_(33498));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(live->server->CountReceived(CMesDisp::mesMngOutput), 0);
    // The right one: the lift goes on and the dialog ends.
    typed = wxT("5117");
    dlg->OnOnLU(ev);
    EXPECT_EQ(dlg->m_Result, CDrivLiftRules::s_IdCancel);
    EXPECT_EQ(dlg->m_journal.back().numMes, CDrivLiftRules::mesOnLU);
    ASSERT_TRUE(Until([&] { return live->server->CountReceived(CMesDisp::mesMngOutput) == 1; }));
}

TEST_F(DrivLiftGui, WithNoPasswordSetTheConsolesDefaultSwitchesTheLiftOn)
{
    TavrMessageBoxScript boxes({wxOK});
    Open(1006);
    DrivLift::SetAskPassword([&](wxWindow*, const wxString&, wxString& value) {
        value = wxT("731905");
        return true;
    });
    wxCommandEvent ev;
    // The default is a setting: an installation that sets its own refuses the built-in one.
    const wxString defaultKey = wxString("/") + CLocalPassw::s_Section + "/" + CLocalPassw::s_KeyDefault;
    ASSERT_TRUE(store->Write(defaultKey, wxString(CLocalPassw::Hash("4321"))));
    dlg->OnOnLU(ev);
    EXPECT_EQ(boxes.LastText(), _W_(33498));
    EXPECT_EQ(dlg->m_Result, 0);
    // Without it, the built-in default switches the lift on.
    ASSERT_TRUE(store->DeleteEntry(defaultKey));
    boxes.Clear();
    dlg->OnOnLU(ev);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.LastText();
    EXPECT_EQ(dlg->m_Result, CDrivLiftRules::s_IdCancel);
    EXPECT_EQ(dlg->m_journal.back().numMes, CDrivLiftRules::mesOnLU);
    ASSERT_TRUE(Until([&] { return live->server->CountReceived(CMesDisp::mesMngOutput) == 1; }));
}

// The call-only mark changed while the dialog was open is journaled when it closes, as an
// operator message with the mode's own text; changed twice, nothing is written.
TEST_F(DrivLiftGui, TheCallOnlyMarkIsJournaledWhenTheDialogCloses)
{
    const struct
    {
        int toggles;
        bool before;
        int kind;
        unsigned short text;
    } cases[] = {{1, false, 3, 34326}, {1, true, 1, 34327}, {2, false, 0, 0}};
    for (const auto& c : cases)
    {
        CLift* lift = live->Lift(1004);
        lift->m_onlyCall = c.before;
        const size_t before = live->server->Journal().Records().size();
        Open(1004);
        const size_t opened = dlg->m_journal.size();
        for (int i = 0; i < c.toggles; ++i)
        {
            wxCommandEvent toggle(wxEVT_MENU, 30015);
            dlg->ProcessWindowEvent(toggle);
        }
        live->Unregister();
        dlg->Stop();
        if (c.kind == 0)
        {
            EXPECT_EQ(dlg->m_journal.size(), opened);
        }
        else
        {
            ASSERT_EQ(dlg->m_journal.size(), opened + 1);
            EXPECT_EQ(dlg->m_journal.back().kind, c.kind);
            EXPECT_EQ(dlg->m_journal.back().numMes, CDrivLiftRules::mesOperMsg);
            EXPECT_EQ(dlg->m_journal.back().text, _S_(c.text));
            // The server's journal gets the same entry.
            ASSERT_TRUE(Until([&] {
                for (const auto& r : live->server->Journal().Records())
                    if (r.m_Num == CDrivLiftRules::mesOperMsg && r.m_Text == _S_(c.text))
                        return true;
                return false;
            })) << c.text;
        }
        dlg->Destroy();
        dlg = nullptr;
        PumpOnce();
        EXPECT_GE(live->server->Journal().Records().size(), before);
    }
}

TEST_F(DrivLiftGui, StopButtonOfAnEscalatorNeedsTheRightToSwitchOff)
{
    CLift* lift = live->Lift(1007);
    lift->m_TypLift = TAVRCloud::CLiftB::typEscalator;
    std::vector<int> rights = live->console->ServerParams();
    ASSERT_GE(rights.size(), 7u);
    // Management and setting carry the right to switch off too.
    rights[1] = rights[2] = rights[6] = 0;
    live->console->SetServerParams(rights.data(), static_cast<int>(rights.size()));
    Open(1007);
    ASSERT_NE(dlg->m_btnStop, nullptr);
    EXPECT_FALSE(dlg->m_btnStop->IsEnabled());
    wxCommandEvent ev;
    dlg->OnBnClickedStopEscalator(ev);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(live->server->CountReceived(CMesDisp::mesMngOutput), 0);
    live->Unregister();
    dlg->Stop();
    dlg->Destroy();
    dlg = nullptr;
    PumpOnce();

    rights[1] = rights[2] = rights[6] = -1;
    live->console->SetServerParams(rights.data(), static_cast<int>(rights.size()));
    Open(1007);
    EXPECT_TRUE(dlg->m_btnStop->IsEnabled());
    Click(dlg->m_btnStop);
    ASSERT_TRUE(Until([&] { return live->server->CountReceived(CMesDisp::mesMngOutput) == 1; }));
    EXPECT_EQ(dlg->m_journal.back().numMes, CDrivLiftRules::mesOffLU);
}

TEST_F(DrivLiftGui, TerminalDeviceIsCalledByItsWholeAddressAndTheTalkEndsWithAReason)
{
    audiotest::ScopedFakePcm pcm;
    CLift* lift = live->Lift(1008);
    for (int address : {7, 1234})
    {
        auto* dev = new TAVRCloud::CTermDevB(&lift->EditTabDev());
        dev->m_Address = address;
        dev->m_Short = address == 7 ? L"Hall" : L"Roof";
        lift->EditTabDev().Insert(dev);
    }
    live->zc->Connects->ReasonLTC = {DBString("Stuck"), DBString("Test call")};
    Open(1008);
    ASSERT_NE(dlg->m_cbIntercom, nullptr);
    ASSERT_EQ(dlg->m_cbIntercom->GetCount(), 2u);
    ASSERT_TRUE(Until([&] { return dlg->m_btnGgsLift->IsEnabled(); }, 3000) ||
                (dlg->EnableGGS(), dlg->m_btnGgsLift->IsEnabled()));
    dlg->m_cbIntercom->SetSelection(1);
    wxCommandEvent ev;
    dlg->OnCbnSelOnggsIntercom(ev);
    int point = 0;
    DBGUID guid;
    live->Team()->GetGGS(point, guid);
    EXPECT_EQ(point, 1234);
    EXPECT_TRUE(dlg->m_bGGS);
    EXPECT_FALSE(dlg->m_btnGgsLift->IsEnabled());
    EXPECT_TRUE(dlg->m_btnOffGgs->IsEnabled());
    EXPECT_EQ(dlg->m_journal.back().text, _S_(34260) + L"1234 Roof");
    EXPECT_FALSE(live->voice->Sound().m_bEnable);

    // "End talk": the reason dialog asks, the chosen reason ends the journal text.
    wxTheApp->CallAfter([] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* r = dynamic_cast<CReasonLTC*>(w))
            {
                r->Combo->SetValue(wxT("Stuck"));
                wxCommandEvent ok;
                r->OnBnClickedOK(ok);
            }
    });
    dlg->OnOffGgs(ev);
    EXPECT_FALSE(dlg->m_bGGS);
    EXPECT_EQ(dlg->m_journal.back().numMes, CDrivLiftRules::mesGgsOff);
    EXPECT_EQ(dlg->m_journal.back().text, live->driv->MessageText(14) + L" Stuck");
    live->Team()->GetGGS(point, guid);
    static const unsigned char zero[16] = {};
    EXPECT_EQ(std::memcmp(guid.Bytes(), zero, 16), 0);
    EXPECT_TRUE(live->voice->Sound().m_bEnable);
}

TEST_F(DrivLiftGui, WorkClockEndsTheDialogAndATalkWithTheTimeOutNote)
{
    audiotest::ScopedFakePcm pcm;
    live->Team()->TimeDriv = 2;
    Open(1009, true);
    wxCommandEvent ev;
    dlg->OnOnGgsmp(ev);
    ASSERT_TRUE(dlg->m_bGGS);
    dlg->m_tmGGS->Stop();  // the talk's seconds are the test's ticks too
    wxTimerEvent tick(*dlg->m_tmDriv);
    dlg->OnProgrGGS(tick);  // the talk has run a second
    dlg->OnProgrDriv(tick);
    EXPECT_EQ(dlg->m_Result, 0);
    dlg->OnProgrDriv(tick);
    EXPECT_EQ(dlg->m_Result, CDrivLiftRules::s_IdCancel);
    EXPECT_FALSE(dlg->m_bGGS);
    EXPECT_EQ(dlg->m_journal.back().text, live->driv->MessageText(14) + L" " + _S_(34291));
}

TEST_F(DrivLiftGui, WithoutAWorkClockATalksEndIsNoTimeOut)
{
    audiotest::ScopedFakePcm pcm;
    live->Team()->TimeDriv = 0;
    live->zc->Connects->ReasonLTC.clear();
    Open(1009);
    EXPECT_FALSE(dlg->m_tmDriv->IsRunning());
    wxCommandEvent ev;
    dlg->OnOnGgslift(ev);
    dlg->OnOffGgs(ev);
    EXPECT_EQ(dlg->m_journal.back().text, live->driv->MessageText(14));
}

// The talk/listen button has nothing to say without a talk: hidden when the dialog opens
// and after a talk, shown whole inside the dialog during a sound-card talk.
TEST_F(DrivLiftGui, TalkListenButtonShowsOnlyDuringASoundCardTalk)
{
    audiotest::ScopedFakePcm pcm;
    live->zc->Connects->TypVoiceCnv = 0;
    live->zc->Connects->UseVAD = false;
    live->zc->Connects->ReasonLTC.clear();
    Open(1009);
    EXPECT_FALSE(dlg->m_directGGS->IsShown());
    wxCommandEvent ev;
    dlg->OnOnGgslift(ev);
    ASSERT_TRUE(dlg->m_bGGS);
    Pump();
    EXPECT_TRUE(dlg->m_directGGS->IsShown());
    EXPECT_FALSE(dlg->m_directGGS->GetLabel().empty());
    const wxRect r = dlg->m_directGGS->GetRect();
    EXPECT_GE(r.height, dlg->m_directGGS->GetBestSize().y);
    EXPECT_TRUE(wxRect(dlg->GetClientSize()).Contains(r));
    EXPECT_FALSE(r.Intersects(dlg->m_btnOffGgs->GetRect()));
    dlg->OnOffGgs(ev);
    EXPECT_FALSE(dlg->m_directGGS->IsShown());
}

TEST_F(DrivLiftGui, SoundDeviceThatCannotOpenIsToldAndTheDialogGoesOn)
{
    audiotest::ScopedFakePcm pcm;
    pcm->failOpen = -EBUSY;
    TavrMessageBoxScript boxes({wxOK});
    Open(1010);
    wxCommandEvent ev;
    dlg->OnOnGgslift(ev);
    EXPECT_FALSE(dlg->m_bGGS);
    EXPECT_FALSE(dlg->m_btnOffGgs->IsEnabled());
    EXPECT_TRUE(boxes.LastText().StartsWith(_W_(36101)));
    EXPECT_EQ(live->voice->TalkKind(), -1);
}

TEST_F(DrivLiftGui, ServerRefusingTheVoiceChannelEndsTheTalk)
{
    audiotest::ScopedFakePcm pcm;
    ASSERT_EQ(live->server->Execute("voice mode=busy"), "OK");
    Open(1011);
    wxCommandEvent ev;
    dlg->OnOnGgslift(ev);
    ASSERT_TRUE(dlg->m_bGGS);
    // The stand-in sound card captures nothing: one voice message of the talk by hand.
    int point = 0;
    DBGUID guid;
    live->Team()->GetGGS(point, guid);
    unsigned char payload[97] = {};
    CMesDisp m;
    ASSERT_TRUE(m.Create_VoiceExt(1011, 0, 97, payload, point, guid));
    live->voice->SendVoice(m);
    ASSERT_TRUE(Until([&] { return !dlg->m_bGGS; }));
    EXPECT_EQ(dlg->m_journal.back().text, live->driv->MessageText(14) + L" " + _S_(34292));
    EXPECT_FALSE(dlg->m_btnOffGgs->IsEnabled());
}

// Pictures of the dialog for a person to look at.
TEST_F(DrivLiftGui, Shots)
{
    const char* dir = std::getenv("DRIVLIFT_SHOT_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "DRIVLIFT_SHOT_DIR not set";
    for (bool english : {true, false})
    {
        if (dlg != nullptr)
        {
            live->Unregister();
            dlg->Stop();
            dlg->Destroy();
            dlg = nullptr;
            PumpOnce();
        }
        live.reset();
        live = std::make_unique<livetest::VoiceConsole>(english);
        CLift* lift = live->Lift(1004);
        auto* out = new TAVRCloud::COutB(1, &lift->EditTabOut());
        out->m_Define = true;
        out->m_ShortOn = english ? L"Light on" : L"Включить свет";
        out->m_ShortOff = english ? L"Light off" : L"Выключить свет";
        lift->EditTabOut().Insert(out);
        auto* dev = new TAVRCloud::CTermDevB(&lift->EditTabDev());
        dev->m_Address = 12;
        dev->m_Short = english ? L"Hall" : L"Холл";
        lift->EditTabDev().Insert(dev);
        lift->m_Typ = 12;
        ASSERT_EQ(live->server->Execute("alarm lift=1004 icon=6"), "OK");
        ASSERT_TRUE(Until([&] { return live->Lift(1004)->Icon() == 6; }));
        Open(1004);
        ASSERT_TRUE(Until([&] { return dlg->m_lbSost->GetCount() == 1 && !dlg->m_bUpdList; }));
        dlg->EnableGGS();
        wxCommandEvent ev;
        dlg->OnUpdateLvl(ev);
        dlg->OnUpdatePic(ev);
        wxTimerEvent tick(*dlg->m_tmDriv);
        for (int i = 0; i < 40; ++i)
            dlg->OnProgrDriv(tick);
        dlg->Raise();
        for (int i = 0; i < 20; ++i)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // The screen as the X server has it, cut to the dialog.
        const std::string root = std::string(dir) + "/root.png";
        const std::string cmd = "import -window root '" + root + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
            wxImage::AddHandler(new wxPNGHandler);
        wxImage screen;
        ASSERT_TRUE(screen.LoadFile(wxString::FromUTF8(root), wxBITMAP_TYPE_PNG));
        const wxRect r = dlg->GetScreenRect().Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
        wxImage shot = screen.GetSubImage(r);
        std::remove(root.c_str());
        const std::string file = std::string(dir) + (english ? "/drivlift-en.png" : "/drivlift-ru.png");
        EXPECT_TRUE(shot.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
    }
}

}  // namespace
