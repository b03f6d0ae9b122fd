// What the configurator says when the unit refuses, falls silent or does not confirm a
// write, and how it guards a save.
#include "UnitRun.h"

#include "DeviceSilence.h"

#include "port/PortV7.h"

#include <csignal>
#include <tuple>
#include <unistd.h>

using namespace tessgui;

namespace {

class TessFaultRun : public UnitRun
{
protected:
    void ExpectEnds(unsigned short text)
    {
        ASSERT_TRUE(WaitFor([&] { return m_Boxes.Count() >= 1; })) << ErrorLog();
        EXPECT_EQ(m_Boxes.Calls()[0].text, _W_(text));
        EXPECT_TRUE(m_Boxes.Calls()[0].style & wxICON_ERROR);
        EXPECT_EQ(m_Boxes.Calls()[0].caption, wxS("Tessarine"));
        // The link is closed and the program ends with its window.
        EXPECT_FALSE(App().m_Receiv.IsRunning());
        EXPECT_TRUE(Frame() == nullptr || Frame()->m_Closing);
    }

    // A connection to a unit that keeps silent, over the serial line or IP, its time-out
    // ticks given by the test: the connection page.
    CConnect* ConnectToASilentUnit(bool serial)
    {
        CConnect::s_TickMs = 1000000;
        StartUnit(serial);
        m_Unit->SetSilent(true);
        StartApp();
        if (serial)
            ConnectSerial(false);
        else
            ConnectIP(false);
        return Page();
    }

    // One change on the System page, then Save with Yes.
    void ChangeAndSave()
    {
        Type(Frame()->m_PageSystem->m_EditNtp, wxS("ntp.changed"));
        m_Boxes.Clear();
        m_Boxes.Answer(wxYES);
        wxCommandEvent e;
        Frame()->OnApply(e);
    }

    // A save over IP whose write no answer confirms: the unit took the write (`written`)
    // and its answer was lost, or never took it; returns once the write has reached it.
    void SaveUnanswered(bool written)
    {
        StartUnit(false);
        StartApp();
        ConnectIP();
        if (written)
            m_Unit->Memory().SetWriteAnswerLost(true);
        else
            m_Unit->Memory().SetWriteSilent(true);
        ChangeAndSave();
        ASSERT_TRUE(WaitFor([&] { return m_Unit->Memory().Writes().size() == 1; }));
    }
};

TEST_F(TessFaultRun, AUnitWithEveryLinkBusyRefusesAndTheProgramEnds)
{
    StartUnit(false);
    m_Unit->Memory().SetRefusal(1);
    StartApp();
    ConnectIP(false);
    ExpectEnds(IDS_LU_BUSY);
}

TEST_F(TessFaultRun, AUnitThatRefusesTheIdentifierSaysSo)
{
    StartUnit(false);
    m_Unit->Memory().SetRefusal(7);
    StartApp();
    ConnectIP(false);
    ExpectEnds(IDS_INVALID_LU_IDENT);
}

// A unit silent on the serial line: the port is named, with what to check, in the words
// every device tool uses, at the same tick.
TEST_F(TessFaultRun, ASilentUnitOnTheSerialLineNamesThePort)
{
    CConnect* page = ConnectToASilentUnit(true);
    for (int i = 0; i < CConnect::s_TimeoutTicks; ++i)
        page->Tick();
    Pump();
    wxString told = page->ErrText();
    told.Replace("\n", " ");
    EXPECT_EQ(told.utf8_string(),
              (_W_(IDS_FAILED_CONNECT) + ": " + toWxString(devsilence::Port("usb-TAVR_LU7"))).utf8_string());
    EXPECT_TRUE(page->m_BtnConnect->IsEnabled());
}

// The time-out counts the page's 500 ms ticks; the test gives them itself.
TEST_F(TessFaultRun, ASilentUnitGivesFailedToConnectAfterElevenAndAHalfSeconds)
{
    CConnect* page = ConnectToASilentUnit(false);
    ASSERT_TRUE(App().m_Receiv.IsRunning());
    for (int i = 0; i < CConnect::s_TimeoutTicks - 1; ++i)
        page->Tick();
    Pump();
    EXPECT_TRUE(page->ErrText().empty());
    EXPECT_TRUE(App().m_Receiv.IsRunning());
    page->Tick();  // the 23rd tick: 11.5 s after the press
    Pump();
    // It says why: which unit, where, did not answer.
    wxString told = page->ErrText();
    told.Replace("\n", " ");
    EXPECT_EQ(told.utf8_string(), (_W_(IDS_FAILED_CONNECT) + ": " +
                                   toWxString(devsilence::Unit(tesstest::kUnitNode, in6addr_loopback,
                                                                                m_Unit->Port())))
                                      .utf8_string());
    // The automatic press found the link up and closed it.
    EXPECT_FALSE(App().m_Receiv.IsRunning());
    EXPECT_TRUE(page->m_BtnConnect->IsEnabled());
    EXPECT_TRUE(page->m_EditAddr->IsEnabled());
    EXPECT_EQ(page->m_BtnConnect->GetLabel(), _W_(IDS_BTN_CONNECT));
    EXPECT_EQ(Frame()->GetBookCtrl()->GetPageCount(), 1u);
    // The settings hold the attempt.
    EXPECT_NE(SettingsText().find("TypConnect=1"), std::string::npos);
    EXPECT_NE(SettingsText().find("Ident=1234"), std::string::npos);
}

// "By USB port" with no port chosen: the folder itself used to be opened, and the box named
// neither what was missing nor where. Now it says that the serial folder holds no port at
// all, or that one of its ports is to be chosen, and names the folder; nothing is opened.
TEST_F(TessFaultRun, AUsbConnectWithoutAPortSaysWhatTheSerialFolderHolds)
{
    StartApp();
    const std::string folder = CPortV7::SerialDir();
    Choose(0);
    ASSERT_EQ(Page()->m_ComboPort->GetCount(), 0u);
    const wxString label = Page()->m_BtnConnect->GetLabel();
    struct Case
    {
        const char* what;
        bool folderThere;  // the system makes the folder only while a device is plugged in
        const char* port;  // one put into the folder, or none
        int text;
    };
    const Case cases[] = {{"no device ever plugged in", false, nullptr, 43972},
                          {"no port plugged in", true, nullptr, 43972},
                          {"a port not chosen", true, "usb-Other_LU7", 43973}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = c.folderThere ? folder : folder + "by-id/";
        ::setenv("TAVR_SERIAL_DIR", dir.c_str(), 1);
        if (c.port != nullptr) {
            ASSERT_EQ(::symlink("/dev/null", (folder + c.port).c_str()), 0);
        }
        m_Boxes.Clear();
        Click(Page()->m_BtnConnect);
        ASSERT_TRUE(WaitFor([&] { return m_Boxes.Count() >= 1; })) << ErrorLog();
        EXPECT_EQ(m_Boxes.Calls()[0].text, wxString::Format(_W_(c.text), wxString::FromUTF8(dir)));
        EXPECT_FALSE(App().m_Serial.IsOpened());
        EXPECT_TRUE(Page()->m_BtnConnect->IsEnabled());
        EXPECT_EQ(Page()->m_BtnConnect->GetLabel(), label);
    }
    ::setenv("TAVR_SERIAL_DIR", folder.c_str(), 1);
    ::unlink((folder + "usb-Other_LU7").c_str());
}

TEST_F(TessFaultRun, ARefusedWriteIsReportedAndNothingRestarts)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    m_Unit->Memory().SetWriteResult(3);
    ChangeAndSave();
    ASSERT_TRUE(WaitFor([&] { return m_Boxes.Count() >= 2; }));
    EXPECT_EQ(m_Boxes.Calls()[1].text, wxString::Format(_W_(IDS_SAVE_REFUSED), 3));
    EXPECT_EQ(m_Unit->GetStats().restarts, 0);
    EXPECT_TRUE(Frame()->m_BtnSave->IsEnabled());
    // What the unit has not taken is still to be saved.
    EXPECT_NE(std::memcmp(App().m_Image.Data(), App().m_ImageRead.Data(), 2048), 0);
}

// A write whose answers were lost is read back before anything is said: a unit that took
// it is saved and restarted; one that did not take it, or that answers nothing more, is
// told as it stands, and nothing restarts. (The unit's answers to the read back are
// waited for; the save's seconds are the test's.)
class TessUnconfirmedSave : public TessFaultRun
{
protected:
    // `written`: the unit did the write, only its answer was lost; `silent`: the unit
    // answers nothing once the write is sent; `told`: the second box's text (0: saved).
    void Run(bool written, bool silent, int told)
    {
        SaveUnanswered(written);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(m_Boxes.Count(), 1u);
        EXPECT_FALSE(Frame()->m_BtnSave->IsEnabled());  // the save is under way
        EXPECT_EQ(Frame()->m_BtnSave->GetLabel(), _W_(IDS_SAVING));
        EXPECT_GE(Frame()->m_BtnSave->GetSize().x, Frame()->m_BtnSave->GetBestSize().x) << "the label is not cut";
        if (silent)
            m_Unit->SetSilent(true);
        for (int i = 0; i < CSaveJob::s_TimeoutTicks; ++i)
            Frame()->SaveTick();
        if (silent)
            for (int i = 0; i < CSaveJob::s_ReadBackTicks * CSaveJob::s_ReadBackTries && m_Boxes.Count() < 2; ++i)
                Frame()->SaveTick();
        ASSERT_TRUE(WaitFor([&] { return m_Boxes.Count() >= 2; })) << ErrorLog();
        wxString expected = _W_(IDS_SAVED);
        if (told == IDS_SAVE_PARTLY)
            expected = wxString::Format(_W_(IDS_SAVE_PARTLY), 0, 1, 1);
        else if (told == IDS_SAVE_UNKNOWN)
            expected = wxString::Format(_W_(IDS_SAVE_UNKNOWN), 1, 1);
        EXPECT_EQ(m_Boxes.Calls()[1].text, expected);
        EXPECT_EQ(Frame()->m_BtnSave->GetLabel(), _W_(IDS_SAVE));
        if (told == 0)
        {
            // Saved: the unit is asked to restart, nothing is left to save.
            ASSERT_TRUE(WaitFor([&] { return m_Unit->GetStats().restarts == 1; }));
            EXPECT_EQ(std::memcmp(App().m_Image.Data(), App().m_ImageRead.Data(), 2048), 0);
            return;
        }
        EXPECT_TRUE(m_Boxes.Calls()[1].style & wxICON_ERROR);
        EXPECT_EQ(m_Unit->GetStats().restarts, 0);
        EXPECT_TRUE(Frame()->m_BtnSave->IsEnabled());
        EXPECT_NE(std::memcmp(App().m_Image.Data(), App().m_ImageRead.Data(), 2048), 0) << "still to be saved";
    }
};

TEST_F(TessUnconfirmedSave, AWriteWhoseAnswerWasLostIsSavedOnceReadBack)
{
    Run(true, false, 0);
}

TEST_F(TessUnconfirmedSave, AWriteNotDoneIsToldNotDoneOnceReadBack)
{
    Run(false, false, IDS_SAVE_PARTLY);
}

TEST_F(TessUnconfirmedSave, AUnitSilentAfterTheWriteLeavesTheOutcomeUnknown)
{
    Run(true, true, IDS_SAVE_UNKNOWN);
}

// The window closed while its save waits for the unit's confirmation, by its close (as the
// window manager's) or by SIGTERM: the window goes, nothing tells the save as done or
// restarts the unit, and the log says the save was left unconfirmed. The unit took the
// write and its answer was lost, or never took it.
class TessClosedMidSave : public TessFaultRun, public ::testing::WithParamInterface<std::tuple<bool, bool>>
{
};

TEST_P(TessClosedMidSave, NothingIsToldDoneAndNothingRestarts)
{
    const auto [written, bySignal] = GetParam();
    ASSERT_NO_FATAL_FAILURE(SaveUnanswered(written));
    ASSERT_EQ(Frame()->m_BtnSave->GetLabel(), _W_(IDS_SAVING));
    if (bySignal)
        ::kill(::getpid(), SIGTERM);
    else
        Frame()->Close(true);
    ASSERT_TRUE(WaitFor([&] { return Frame() == nullptr; })) << ErrorLog();
    for (int i = 0; i < 20; ++i)
        Pump();
    EXPECT_EQ(m_Boxes.Count(), 1u) << "only the question before the save";
    EXPECT_EQ(m_Unit->GetStats().restarts, 0);
    const std::string log = ErrorLog();
    EXPECT_EQ(log.find(toDBString(_W_(IDS_SAVED)).ToStr()), std::string::npos) << log;
    EXPECT_NE(log.find(toDBString(wxString::Format(_W_(IDS_SAVE_CUT), 1, 1)).ToStr()), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(AnswerLostOrNotWrittenClosedOrEnded, TessClosedMidSave,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// A unit reached with the default key is saved only with a key of its own, which must
// pass the key rules.
TEST_F(TessFaultRun, AUnitOnTheDefaultKeyIsSavedOnlyWithAKeyOfItsOwn)
{
    CLiftUnitOptions opt;
    opt.node = tesstest::kUnitNode;
    m_Unit = std::make_unique<CLiftUnit>(opt);
    m_Unit->Memory().SetImage(tesstest::ProgrammedImage());
    m_Unit->Start();
    StartApp();
    Choose(1);
    Type(Page()->m_EditNode, wxS("1234"));
    Type(Page()->m_EditAddr, wxS("::1"));
    Type(Page()->m_EditPort, wxString::Format(wxS("%d"), m_Unit->Port()));
    Click(Page()->m_BtnConnect);
    WaitPages();
    EXPECT_TRUE(App().m_DefaultKey);
    CSystem* sys = Frame()->m_PageSystem;
    // The stored key shows as stars, never as its bytes.
    EXPECT_EQ(sys->m_EditKey->GetValue(), wxS("********"));

    wxCommandEvent e;
    Frame()->OnApply(e);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_NO_KEY_SAVE));

    // A weak key is refused on leaving the page.
    Type(sys->m_EditKey, wxS("abc"));
    Type(sys->m_EditRepeat, wxS("abc"));
    EXPECT_FALSE(sys->KillActive());
    EXPECT_TRUE(m_Boxes.LastText().StartsWith(_W_(IDS_KEY_RULES)));
    // A key and a repeat that differ.
    Type(sys->m_EditRepeat, wxS("Other2024key"));
    Type(sys->m_EditKey, wxS("New2024key"));
    EXPECT_FALSE(sys->KillActive());
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_KEY_REPEAT_DIFFERS));

    Type(sys->m_EditRepeat, wxS("New2024key"));
    m_Boxes.Clear();
    m_Boxes.Answer(wxYES);
    Frame()->OnApply(e);
    ASSERT_TRUE(WaitFor([&] { return m_Unit->GetStats().restarts == 1; }));
    CKeySys want;
    want.Create(L"New2024key");
    const std::vector<unsigned char> u = m_Unit->Memory().Image();
    EXPECT_EQ(std::memcmp(u.data() + 1035, want.Data(), 16), 0);
    ASSERT_EQ(m_Unit->Memory().Writes().size(), 1u);
    EXPECT_EQ(m_Unit->Memory().Writes()[0].offset, 1024);
    EXPECT_EQ(ErrorLog().find("New2024key"), std::string::npos);
}

TEST_F(TessFaultRun, NothingChangedStillRestartsTheUnit)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    m_Boxes.Answer(wxYES);
    wxCommandEvent e;
    Frame()->OnApply(e);
    ASSERT_TRUE(WaitFor([&] { return m_Unit->GetStats().restarts == 1; }));
    EXPECT_TRUE(m_Unit->Memory().Writes().empty());
}

TEST_F(TessFaultRun, StaticConnectionsOnlyWithoutLinksIsNotSaved)
{
    StartUnit(false);
    std::vector<unsigned char> img = tesstest::ProgrammedImage();
    img[1051] = 1;
    for (int i = 1536; i < 1792; ++i)
        img[static_cast<size_t>(i)] = 0xFF;
    m_Unit->Memory().SetImage(img);
    StartApp();
    ConnectIP();
    wxCommandEvent e;
    Frame()->OnApply(e);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_STATIC_NO_LINKS));
    Pump();
    EXPECT_EQ(m_Unit->GetStats().restarts, 0);
}

}  // namespace
