// The console in each language under the system locale of the other, connected to the
// stand-in dispatch server as a dispatcher and as an administrator: the main frame with its
// status window and journal, the menus of the lifts and of the views, the dialogs that the
// frame's and the lifts' commands open (the lift control dialog by a double click) and the
// boxes they ask speak only the console's language.
#include "DispServer.h"
#include "audio/Pcm.h"

#include "ZandorCore.h"
#include "ZandorPaths.h"
#include "connect/ConnectEnv.h"
#include "connect/ConnectSheet.h"
#include "connect/TestVoicePanel.h"
#include "frame/ConsoleWindows.h"
#include "frame/FrameRules.h"
#include "frame/ZandorFrame.h"
#include "lift/LiftMenu.h"
#include "session/ConsoleCore.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "views/StatusWnd.h"
#include "views/ViewRules.h"

#include "language/LanguageWalk.h"
#include "LiveConsole.h"
#include "LiveWindows.h"
#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using zandorgui::Pump;

// Walks each modal dialog the console runs, then closes it as its close box would; one
// that is still running a tick later has its modal run ended.
class ModalWalker : public wxTimer
{
public:
    ModalWalker(bool english, const std::set<std::wstring>& extra) : walker(english, extra) { Start(30); }
    ~ModalWalker() override { Stop(); }
    void Notify() override
    {
        wxDialog* top = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d != nullptr && d->IsModal())
                top = d;  // the innermost comes last
        if (top == nullptr) {
            m_Last = nullptr;
            return;
        }
        if (top == m_Last) {
            top->EndModal(wxID_CANCEL);
            m_Last = nullptr;
            return;
        }
        m_Last = top;
        titles.push_back(top->GetTitle());
        walker.Window("[" + top->GetTitle().utf8_string() + "]", top);
        top->Close();
    }

    tavrlang::Walker walker;
    std::vector<wxString> titles;

private:
    wxDialog* m_Last = nullptr;
};

// The problems less those about data, which shows as it is in either language (a lift's
// address, a group's name, a device's), and less those about the column of the list inside
// an editable list box: that list has no header, the toolkit's name for it is never shown.
std::vector<std::string> KeptProblems(const std::vector<std::string>& problems, const std::vector<wxString>& data)
{
    std::vector<std::string> kept;
    for (const std::string& p : problems) {
        bool hidden = p.find("/wxEditableListBox/wxListCtrl column: ") != std::string::npos;
        for (const wxString& d : data) {
            const std::string tail = "in \"" + d.utf8_string() + "\"";
            hidden = hidden || (p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0);
        }
        if (!hidden)
            kept.push_back(p);
    }
    return kept;
}

std::string Kept(const std::vector<std::string>& problems, const std::vector<wxString>& data = {})
{
    return tavrlang::Describe(KeptProblems(problems, data));
}

// Problems left once the names the server gives (its control rooms', say, which the frame's
// title names) are taken out of each text: a title in the console's language around the
// server's own name is no fault of the console.
std::string KeptOfServerNames(const std::vector<std::string>& problems, const std::vector<wxString>& names,
                              bool english, const std::set<std::wstring>& extra)
{
    std::vector<std::string> kept;
    for (const std::string& p : problems) {
        const size_t open = p.find(" in \"");
        const size_t close = p.rfind('"');
        bool hidden = false;
        if (open != std::string::npos && close != std::string::npos && close > open + 5) {
            wxString text = wxString::FromUTF8(p.substr(open + 5, close - open - 5));
            bool named = false;
            for (const wxString& n : names)
                named = text.Replace(n, wxS("")) > 0 || named;
            hidden = named && tavrlang::TextProblem(text, english, extra).empty();
        }
        if (!hidden)
            kept.push_back(p);
    }
    return tavrlang::Describe(kept);
}

// The texts of a menu of the views, submenus included.
void WalkSpec(tavrlang::Walker& walker, const std::string& where, const views::MenuSpec& spec)
{
    for (const views::MenuEntry& e : spec) {
        if (e.id == views::MenuEntry::s_Separator)
            continue;
        walker.Text(where, _W_(static_cast<unsigned short>(e.text)));
        WalkSpec(walker, where, e.sub);
    }
}

class ZandorLanguage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(live.StartServer("gen teams=1 rooms=2 streets=2 houses=4 lifts=8 groups=2", error)) << error;
        ASSERT_EQ(live.server->Execute("user login=admin password=\"Adm-1\" admin=1").rfind("OK", 0), 0u);
        live.WriteList();
    }
    void TearDown() override
    {
        ui.Close(live);
        live.Stop();
        tavrlang::StartLanguage(false);
    }

    // Logs in and opens the windows in the language; the console chose it from its 'enu'.
    void Open(bool english, const wchar_t* login, const wchar_t* password)
    {
        live.login = login;
        live.password = password;
        ui.Open(live, english);
        ASSERT_NE(ui.Frame(), nullptr);
        EXPECT_EQ(g_StringENU, english);
        Pump();
    }
    void Close()
    {
        ui.Close(live);
        live.console.reset();
        live.zc.reset();
    }

    CTeam* Team() { return live.console->Model()->m_team; }
    // The control rooms' names, as the server gives them.
    std::vector<wxString> RoomNames()
    {
        std::vector<wxString> names;
        for (size_t i = 0; i < Team()->m_Child.size(); ++i)
            names.push_back(toWxString(Team()->Punct(i)->m_Name));
        return names;
    }
    CLift* FirstLift()
    {
        for (TAVRCloud::CLiftB* l : Team()->CurPult()->m_LiftList)
            if (l->m_InsContr != 0)
                return static_cast<CLift*>(l);
        return nullptr;
    }
    void Command(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(ui.Frame());
        ui.Frame()->GetEventHandler()->ProcessEvent(e);
        Pump();
    }

    // The frame, the menus of a lift in every mode and of the views, the dialogs of the
    // frame's commands and of the lift's, and what the dialogs left shown.
    void CheckSession(bool english, const std::vector<int>& frameCommands, const std::vector<int>& liftCommands)
    {
        EXPECT_EQ(KeptOfServerNames(tavrlang::CheckShownWindows(english, m_Extra), RoomNames(), english, m_Extra), "");

        tavrlang::Walker menus(english, m_Extra);
        CLift* lift = FirstLift();
        ASSERT_NE(lift, nullptr);
        CLiftMenuEnv env;
        env.serviceRequest = true;
        env.typServer = 2;
        env.custom = true;
        for (int mode : {1, 2, 3}) {
            std::unique_ptr<wxMenu> menu = CLiftMenu::Build(CLiftMenu::Items(mode, *lift, env));
            menus.Menu("lift menu " + std::to_string(mode), menu.get());
        }
        WalkSpec(menus, "house menu", views::HouseMenu(true));
        WalkSpec(menus, "street menu", views::StreetMenu());
        WalkSpec(menus, "panel menu", views::PanelMenu(true));
        for (int kind : {2, 5, 6, 7})
            WalkSpec(menus, "view menu", views::ViewMenu(kind, true, true, true, true));
        WalkSpec(menus, "group menu", views::GrpAdminIconMenu());
        WalkSpec(menus, "group menu", views::GrpSettingsIconMenu([](int) { return true; }));
        WalkSpec(menus, "group menu", views::GrpWorkGroupMenu(false));
        WalkSpec(menus, "group menu", views::GrpGroupMenu(true, true, 1));
        WalkSpec(menus, "group menu", views::GrpBackgroundMenu(true, 1));
        WalkSpec(menus, "group menu", views::GrpBookMarkMenu(true, true));
        WalkSpec(menus, "group menu", views::GrpSelectionMenu(2));
        EXPECT_EQ(tavrlang::Describe(menus.m_Problems), "");

        TavrMessageBoxScript boxes;
        ModalWalker dialogs(english, m_Extra);
        for (int id : frameCommands)
            Command(id);
        for (int id : liftCommands) {
            CLiftMenu::DoCommand(*lift, id, ui.Frame());
            Pump();
        }
        if (auto* view = dynamic_cast<StatusWnd*>(ui.Frame()->Status); view != nullptr && live.zc->Mode == 2) {
            // The lift control dialog opens on a double click in the dispatcher's view.
            const CRect r = view->RectLift(lift);
            wxMouseEvent dbl(wxEVT_LEFT_DCLICK);
            dbl.SetPosition(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            view->OnLMouseDblClk(dbl);
            Pump();
        }
        EXPECT_GE(dialogs.titles.size(), frameCommands.size() - 1);
        // The lift's sheets carry its address as their title; the stand-in names its group
        // of every lift in Russian.
        EXPECT_EQ(Kept(dialogs.walker.m_Problems, {toWxString(lift->RAdr()), wxString::FromUTF8("Все лифты ")}),
                  "");
        EXPECT_EQ(KeptOfServerNames(tavrlang::CheckShownWindows(english, m_Extra), RoomNames(), english, m_Extra), "");
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english, m_Extra)), "");
        // Windows the commands left open (not the frame) go before the console closes.
        for (wxWindow* w : wxTopLevelWindows)
            if (w != ui.Frame() && w->IsShown())
                w->Destroy();
        Pump();
    }

    zandortest::TempHome home;
    zandorgui::LiveConsole live;
    zandorgui::LiveWindows ui;
    // The logins and the connection's name are the test's data. The names of the kinds of
    // server (TAVRDisp, TAVRDomain), of the map services, of the unit's user inputs (USER1 to
    // USER4) and of its network structure file (TAVRDrvCfg) in the event catalogue, the label
    // GUID and the words of "SIP URL или Caller ID" are written alike in both languages.
    std::set<std::wstring> m_Extra = {L"disp",   L"admin",  L"Main", L"TAVRDisp",   L"TAVRDomain", L"Google",
                                      L"Yandex", L"USER",   L"GUID", L"TAVRDrvCfg", L"URL",        L"Caller"};
};

TEST_F(ZandorLanguage, EveryTextIsInTheConsolesLanguage)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        tavrlang::StartLanguage(english);
        {
            SCOPED_TRACE("dispatcher");
            Open(english, L"disp", L"Pass-12");
            ASSERT_EQ(live.zc->Mode, FrameMode::Work);
            // The connect sheet the console starts with, over the same list.
            CConnectEnv env;
            env.List = live.zc->Connects.get();
            env.Args = &live.zc->Args;
            env.Pool = live.zc->Pool.get();
            env.Connector = live.console.get();
            env.ListFile = ZandorPaths::NameFileListConnects();
            auto* sheet = new ConnectSheet(env);
            sheet->Show();
            Pump();
            // The names of the system's sound devices and serial ports are its own.
            std::vector<wxString> devices;
            for (const std::string& n : CPcm::DeviceNames())
                devices.push_back(wxString::FromUTF8(n));
            for (const std::string& n : TestVoicePanel::SerialDevices())
                devices.push_back(wxString::FromUTF8(n));
            EXPECT_EQ(KeptOfServerNames(KeptProblems(tavrlang::CheckShownWindows(english, m_Extra), devices), RoomNames(),
                                        english, m_Extra),
                      "");
            sheet->Destroy();
            Pump();
            // The journal query, the operator's message, the search, the users window's
            // refusal, the unviewed faults; of a lift: its sheet, its journal, a message about it.
            CheckSession(english,
                         {FrameId::ViewJour, FrameId::PutMessage, FrameId::FindLift, FrameId::TreeUsers, FrameId::NewError},
                         {CLiftMenu::cmdInfoLift, CLiftMenu::cmdSelEvent, CLiftMenu::cmdOperMsg});
            Close();
        }
        {
            SCOPED_TRACE("administrator");
            Open(english, L"admin", L"Adm-1");
            ASSERT_EQ(live.zc->Mode, FrameMode::Admin);
            // The users window, the team's settings; of a lift: its sheet, its states and
            // outputs, its access.
            CheckSession(english, {FrameId::TreeUsers, FrameId::EditTeam},
                         {CLiftMenu::cmdEditLift, CLiftMenu::cmdCustomSost, CLiftMenu::cmdCustomOut,
                          CLiftMenu::cmdAccessLift});
            Close();
        }
    }
}

}  // namespace
