// The configurator's windows in the language of this run (one run per process), against its
// stand-ins: the connect page, every page after connecting, the entry dialogs of keys, teams
// (with its users), addresses and the menu, the bus-network tree and the node panels it
// opens. Each fits the screen and shows every text whole.
#include "gui/DrvGuiSupport.h"

#include "DrvRes.h"
#include "ParSlot.h"
#include "ParamCEU.h"
#include "ParamETH.h"

#include "layout/LayoutCheck.h"

#include <wx/button.h>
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
    Pump();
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
        m_Node.AddSlot(3, 2).m_Words[8] = 0x0A05;
    }
    Open(English(), {"-e"});
    Tree()->ExpandAll();
    Check(Dialog(), "Merovax-tree" + lang);

    auto panel = [&](CSlot* slot, int command, const std::string& name, const std::function<bool(wxDialog*)>& ready) {
        Focus(slot);
        bool seen = false;
        ModalAnswers hook([&](wxDialog* d) {
            if (seen)
                return static_cast<int>(wxID_CANCEL);
            seen = true;
            d->CallAfter([&, d] {
                EXPECT_TRUE(PumpUntil([&] { return ready(d); }, 20000)) << name;
                Check(d, "Merovax-panel-" + name + lang);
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
    Close();
}

}  // namespace
