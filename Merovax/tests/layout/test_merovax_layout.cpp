// The configurator's windows in the language of this run (one run per process), against its
// stand-ins: the connect page, every page after connecting, the entry dialogs of keys, teams
// (with its users), addresses and the menu, the bus-network tree and the node panels it
// opens (every page of the Ethernet dialog), the lift-unit dialogs and batches, and the wait
// window. Each fits the screen and shows every text whole.
#include "gui/DrvGuiSupport.h"

#include "server/CfgWait.h"
#include "strings/DrvRes.h"
#include "strings/LURes.h"
#include "pages/PanelLU.h"
#include "ParSlot.h"
#include "ParamCEU.h"
#include "ParamETH.h"

#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "layout/RealInput.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/textctrl.h>

#include <cstdlib>

using namespace merovaxgui;

namespace {

bool English()
{
    const std::vector<bool> languages = tavrlayout::Languages();
    EXPECT_EQ(languages.size(), 1u) << "one language per run: set TAVR_LAYOUT_LANG (CTest does)";
    return languages[0];
}

std::string Lang()
{
    return English() ? "-enu" : "-rus";
}

void Check(wxTopLevelWindow* window, const std::string& shot)
{
    // A window manager places and frames a window a moment after it is shown: the window
    // is looked at once it stands still on the screen, not while it is still being moved.
    wxRect was;
    for (int i = 0; i < 40; ++i)
    {
        Pump();
        const wxRect now = window->GetScreenRect();
        if (window->IsShownOnScreen() && now == was)
            break;
        was = now;
        wxMilliSleep(50);
    }
    tavrlayout::LayoutShot(window, shot);
    if (std::getenv("TOOL_SHOT_DIR") != nullptr)
        Screenshot(window, shot + "-" + tavrlayout::ScreenName() + ".png");
    const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
    EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                  << tavrlayout::Describe(problems);
}

// Shows each modal dialog for real, checks it with its parent and closes it.
ModalAnswers CheckDialogs(const std::string& name, int& count)
{
    return ModalAnswers([&count, name](wxDialog* d) {
        d->CallAfter([&count, name, d] {
            Check(d, name + std::to_string(count++));
            d->EndModal(wxID_CANCEL);
        });
        return static_cast<int>(wxID_NONE);
    });
}

class MerovaxLayout : public DrvGui
{
};

TEST_F(MerovaxLayout, EveryPageAndEntryDialogFitsWithEveryTextWhole)
{
    const std::string lang = Lang();
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\" Note=\"Office\"/>"));
    Start(English() ? std::vector<std::string>{"enu"} : std::vector<std::string>{});
    Check(Dialog(), "Merovax-connect" + lang);
    ASSERT_TRUE(Connect(*server));
    for (size_t i = 0; i < Book()->GetPageCount(); ++i) {
        Book()->SetSelection(i);
        Pump();
        Check(Dialog(), "Merovax-page" + std::to_string(i) + lang);
    }
    int shots = 0;
    {
        auto dialogs = CheckDialogs("Merovax-dialog" + lang + "-", shots);
        OpenEntryDialogs();
    }
    EXPECT_EQ(shots, 4);
    {
        int nested = 0;
        auto users = CheckDialogs("Merovax-user" + lang + "-", nested);
        OpenNestedDialogs();
        EXPECT_EQ(nested, 2);
    }
    Dialog()->Destroy();
    Stop();
}

TEST_F(MerovaxLayout, TheBusTreeAndEveryNodePanelFitWithEveryTextWhole)
{
    const std::string lang = Lang();
    Clb(0xFFFF, 0x8000);  // the longest key: level and region 255, number -32768
    {
        std::lock_guard lk(m_NodeLock);
        CBusNode::Slot& ceu = m_Node.AddSlot(3, 2);
        ceu.m_TypDev = 44;  // the escalator unit controller
        ceu.m_Words[8] = 0x0A05;
        ScriptEth(m_Node.AddSlot(3, 7));
    }
    Open(English(), {"-e"});
    Tree()->ExpandAll();
    Check(Dialog(), "Merovax-tree" + lang);

    // `pages`: a dialog of several pages shows each in turn (the page, then its name).
    auto panel = [&](CSlot* slot, int command, const std::string& name, const std::function<bool(wxDialog*)>& ready,
                     wxBookCtrlBase* (*pages)(wxDialog*) = nullptr) {
        Focus(slot);
        bool seen = false;
        ModalAnswers hook([&](wxDialog* d) {
            if (seen)
                return static_cast<int>(wxID_CANCEL);
            seen = true;
            d->CallAfter([&, d] {
                EXPECT_TRUE(PumpUntil([&] { return ready(d); }, 20000)) << name;
                Check(d, "Merovax-panel-" + name + lang);
                if (wxBookCtrlBase* book = pages ? pages(d) : nullptr)
                    for (size_t p = 1; p < book->GetPageCount(); ++p)
                    {
                        book->SetSelection(p);
                        Pump();
                        Check(d, "Merovax-panel-" + name + std::to_string(p) + lang);
                    }
                if (d->IsModal())
                    d->EndModal(wxID_CANCEL);
            });
            return static_cast<int>(wxID_NONE);
        });
        Tree()->RunCommand(command);
        EXPECT_TRUE(seen) << name;
    };
    CSlot* clb = Model().FindBlok(1, 2, 6);
    ASSERT_NE(clb, nullptr);
    panel(clb, IDM_PARAM_CLB, "clb", [&](wxDialog*) {
        unsigned short w;
        return clb->m_NvRam.GetWord(17, w);
    });
    panel(clb, IDM_PANEL_CLB, "bus", [&](wxDialog*) {
        unsigned short w;
        return clb->m_NvRam.GetWord(35, w);
    });
    panel(clb, IDM_PAR_SLOT, "slot", [&](wxDialog* d) { return static_cast<CParSlot*>(d)->m_AdmSlot == 8; });
    panel(Model().FindBlok(1, 3, 2), IDM_PARAM_CEU, "ceu",
          [&](wxDialog* d) { return static_cast<CParamCEU*>(d)->m_Save->IsEnabled(); });
    panel(Model().FindBlok(1, 3, 2), IDM_PAR_SLOT, "ceu-slot",
          [&](wxDialog* d) { return static_cast<CParSlot*>(d)->m_AdmSlot != 15; });
    // Read as it opens, so that every field shows what the node holds; all of it within reach.
    panel(Model().FindBlok(1, 3, 7), IDM_LINK_ADR_ETH, "eth", [&](wxDialog* d) {
        auto* e = static_cast<CParamETH*>(d);
        return e->m_Save->IsEnabled() && e->m_StatFields[3]->GetValue() == "400";
    }, [](wxDialog* d) -> wxBookCtrlBase* { return static_cast<CParamETH*>(d)->m_Book; });
    Close();
}

// The question where the administrator and another writer changed the same settings: both
// values of each, whole, over the dialog; Cancel, pressed with the pointer, sends nothing.
TEST_F(MerovaxLayout, TheQuestionWhereBothChangedShowsBothValues)
{
    const std::string lang = Lang();
    auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, "<CfgIP IPv6=\"::1\" Pref=\"128\"/>"));
    Start(English() ? std::vector<std::string>{"enu"} : std::vector<std::string>{});
    ASSERT_TRUE(Connect(*server));
    std::string doc = server->Document("Config");
    const std::string from = "MSQL=\"db.local\"";
    ASSERT_NE(doc.find(from), std::string::npos);
    doc.replace(doc.find(from), from.size(), from + " PortHTTP=\"40082\" UDPVoice=\"48777\"");
    server->SetDocument("Config", doc);
    App().m_Domain->PortHTTP = 40081;
    App().m_Domain->UDPVoice = 48002;
    App().m_ModifyDomain = true;
    App().SetModified(true);
    m_Boxes.reset();  // the boxes are the toolkit's, answered at the screen
    ASSERT_TRUE(tavrlayout::AwaitPlaced(Dialog()));
    tavrlayout::CBoxAnswerer person("Merovax-clash" + lang, tavrlayout::typBoxButton::cancel);
    server->ClearRecords();
    tavrlayout::PressWithPointer(Dialog()->SaveButton());
    EXPECT_TRUE(PumpUntil([&] { return person.Pressed() && tavrlayout::ShownMessageBox() == nullptr; }));
    for (const char* part : {"40082", "40081", "48777", "48002"})
        EXPECT_NE(person.Told().find(part), std::string::npos) << part << " in " << person.Told();
    EXPECT_EQ(Summaries(*server), std::vector<std::string>{"GET GetConfig"}) << "Cancel sends nothing";
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->Destroy();
    Stop();
}

TEST_F(MerovaxLayout, TheLiftUnitDialogsAndTheWaitWindowFitWithEveryTextWhole)
{
    const std::string lang = Lang();
    auto server = StartStandIn(false, false,
                               ConfigDoc(0, 48000, 0,
                                         "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\" Note=\"Office\"/>"
                                         "<Key Hash=\"FFEEDDCCBBAA99887766554433221100\" Note=\"cloud\" UseCloud=\"1\"/>"));
    server->SetDocument("Unit", "<?xml version=\"1.0\"?>\n<Status>"
                                "<Unit Ident=\"1001\" Key=\"00112233445566778899AABBCCDDEEFF\" Typ=\"14\" Vers=\"3912\" "
                                "Note=\"lobby\"><Term Addr=\"5\" Typ=\"4\" Vers=\"3912\"/></Unit>"
                                "<Unit Ident=\"1002\" Key=\"00112233445566778899AABBCCDDEEFF\" Note=\"hall\"/>"
                                "</Status>\n");
    std::vector<std::string> args = {"-e"};
    if (English())
        args.push_back("enu");
    Start(args);
    ASSERT_TRUE(Connect(*server));
    LUList* list = Dialog()->LU()->List();
    Book()->SetSelection(static_cast<size_t>(IndexOf(Dialog()->LU())));
    Pump();
    auto command = [&](int id, std::initializer_list<int> nodes) {
        for (long i = 0; i < list->GetItemCount(); ++i)
            list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        for (int node : nodes)
        {
            Unit7* u = App().m_Units7->FindUnit(node);
            list->SetItemState(list->RowOf(u), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            list->SetCurrent(u);
        }
        wxCommandEvent e(wxEVT_MENU, id);
        list->GetEventHandler()->ProcessEvent(e);
    };
    int shots = 0;
    {
        auto dialogs = CheckDialogs("Merovax-lu" + lang + "-", shots);
        for (int id : {IDL_EDIT, IDL_TERMS, IDL_RESTART, IDL_INS_LINK, IDL_MQTT, IDL_KEY})
            command(id, {1001});
        for (int id : {IDL_INS_LINKS, IDL_MQTTS, IDL_KEYS})
            command(id, {1001, 1002});
    }
    EXPECT_GE(shots, 9);

    // The wait window of a request that takes a while; its Cancel ends it.
    server->CommandFault("GetUnit", CfgFault::Silence);
    bool seen = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* wait = CCfgWaitRunner::Current();
        if (seen || wait == nullptr || !wait->IsShown())
            return;
        seen = true;
        Check(wait, "Merovax-wait" + lang);
        Click(wait->FindWindow(wxID_CANCEL));
    });
    timer.Start(100);
    wxCommandEvent refresh(wxEVT_MENU, IDL_REFRESH);
    list->GetEventHandler()->ProcessEvent(refresh);
    timer.Stop();
    EXPECT_TRUE(seen);
    Dialog()->Destroy();
    Stop();
}

}  // namespace
