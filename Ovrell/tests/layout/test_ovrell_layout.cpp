// The loader's windows in the language of this run (one run per process), against the
// stand-in server of a whole installation: the connection dialog, the main window with
// every device discovered, then with the server's firmware found newer and with the
// status of an update stopped by a close, and the filter. Each fits the screen and shows
// every text whole.
#include "ConnectionDialog.h"
#include "DeviceFilter.h"
#include "DeviceTree.h"
#include "FwServer.h"
#include "LoaderSteps.h"
#include "MainFrame.h"
#include "OvrellApp.h"
#include "OvrellRes.h"

#include "ToolGuiTest.h"
#include "support/OvrellWindows.h"

#include "layout/LayoutCheck.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/dataview.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(Application);

using namespace tooltest;
using namespace ovtest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Ovrell"), true);

void Check(wxTopLevelWindow* window, const std::string& shot)
{
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    tavrlayout::LayoutShot(window, shot);
    Shot(window, shot + "-" + tavrlayout::ScreenName());
    const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
    EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                  << tavrlayout::Describe(problems);
}

TEST(OvrellLayout, EveryWindowFitsTheScreenWithEveryTextWhole)
{
    const std::vector<bool> languages = tavrlayout::Languages();
    ASSERT_EQ(languages.size(), 1u) << "one language per run: set TAVR_LAYOUT_LANG (CTest does)";
    const bool english = languages[0];
    const std::string lang = english ? "-enu" : "-rus";
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    CFwPlan plan;
    plan.subnets = 1;
    plan.units = 1;
    plan.devices = 2;
    plan.v7Units = 2;
    plan.terminals = 1;
    CFwServer server(plan, home.Path() + "/server");
    server.Start();
    ::setenv("SSL_CERT_FILE", server.CaFile().c_str(), 1);

    std::vector<std::string> args = {"Ovrell"};
    if (english)
        args.push_back("enu");
    ASSERT_TRUE(wxGetApp().Start(args));
    auto* dialog = new ConnectionDialog();
    dialog->Show();
    Check(dialog, "Ovrell-connect" + lang);
    Click(dialog->btnServer);
    dialog->cmbAddress->SetValue("localhost");
    dialog->txtPort->SetValue(std::to_string(server.CfgPort()));
    Check(dialog, "Ovrell-server" + lang);

    Click(dialog->btnConnect);
    MainFrame* frame = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (frame = FindTop<MainFrame>()) != nullptr; }, std::chrono::seconds(20)));
    wxConfigBase::Get()->Write("/Firmware/Host", wxString::Format("localhost:%d", server.WebPort()));
    ASSERT_TRUE(PumpUntil([&] { return frame->txtRemaining->GetLabel() == _W_(IDS_OV_DONE); },
                          std::chrono::seconds(50)));
    ExpandAll(frame->deviceTree);
    Check(frame, "Ovrell-discovered" + lang);

    {
        TavrMessageBoxScript boxes({wxYES});
        Click(frame->tglOnline);
        ASSERT_TRUE(PumpUntil([&] { return !frame->IsBusy(); }, std::chrono::seconds(30)));
    }
    EXPECT_EQ(loader::CountRings(Core()).outdated, 7);
    ExpandAll(frame->deviceTree);
    Check(frame, "Ovrell-outdated" + lang);
    // The columns share the tree's width: none lies beyond its right edge.
    DeviceTree* tree = frame->deviceTree;
    int columns = 0;
    for (unsigned c = 0; c < tree->GetColumnCount(); ++c)
        columns += tree->GetColumnWidth(c);
    EXPECT_LE(columns, tree->GetDataView()->GetClientSize().GetWidth()) << tavrlayout::ScreenName();

    // A close during an update keeps the window with a long status: it takes a place of its
    // own, clear of the percentage and the time left, which counts the devices still being
    // written.
    frame->SetStatus(_W_(IDS_OV_UPDATE_STOPPING));
    frame->txtRemaining->SetLabel(wxString::Format(_W_(IDS_OV_STILL_WRITING), 3));
    frame->panelTop->Layout();
    Check(frame, "Ovrell-stopping" + lang);

    auto* filter = new FilterDialog(frame->deviceTree->filter, frame, -1, wxString(), wxDefaultPosition,
                                    wxDefaultSize, wxSTAY_ON_TOP);
    filter->Show();
    Check(filter, "Ovrell-filter" + lang);
    filter->Destroy();

    frame->Destroy();
    Pump();
    wxGetApp().OnExit();
    wxGetApp().core.reset();
    ::unsetenv("SSL_CERT_FILE");
    server.Stop();
}

}  // namespace
