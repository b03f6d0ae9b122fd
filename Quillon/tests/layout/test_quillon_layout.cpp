// The report program's windows in the language of this run (one run per process), with the
// structure of a small seeded installation loaded: the connection dialog, the main window,
// every report dialog the main menu opens and the information window. Each fits the screen
// and shows every text whole.
#include "gui/QuillonGui.h"

#include "ui/ConnectionDialog.h"
#include "ui/ConnectionParamsDialog.h"
#include "ui/InfoWindow.h"
#include "ui/MainFrame.h"
#include "ui/ReportDialog.h"

#include "QuillonStrings.h"
#include "layout/LayoutCheck.h"
#include "seed/Seed.h"
#include "seed/SeedStructure.h"

#include <wx/button.h>
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

using namespace qgui;

namespace {

void Check(wxTopLevelWindow* window, const std::string& shot)
{
    Pump();
    Until([] { return false; }, 200);
    tavrlayout::LayoutShot(window, shot);
    Shot(window, shot + "-" + tavrlayout::ScreenName());
    const std::vector<std::string> problems = tavrlayout::CheckShownWindows();
    EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                  << tavrlayout::Describe(problems);
}

TEST(QuillonLayout, EveryWindowFitsTheScreenWithEveryTextWhole)
{
    const std::vector<bool> languages = tavrlayout::Languages();
    ASSERT_EQ(languages.size(), 1u) << "one language per run: set TAVR_LAYOUT_LANG (CTest does)";
    const bool english = languages[0];
    g_StringENU = english;
    const std::string lang = english ? "-enu" : "-rus";

    TAVRCloud::SeedOptions options = TAVRCloud::SeedOptions::Preset("test");
    options.IncidentsPerLiftDay = 0;
    options.StatsPerLiftDay = 0;
    options.ConversationsPerLiftMonth = 0;
    options.PlantEdges = false;
    QuillonApp& app = App();
    app.m_Cloud.Clear();
    app.m_Cloud.XMLLoadDispStructStr(TAVRCloud::SeedStructure(TAVRCloud::GenerateSeed(options)).c_str());
    app.m_UserTeam = 1;

    auto* connection = new ConnectionDialog();
    connection->InitDialog();
    connection->Show();
    Check(connection, "Quillon-connection" + lang);
    connection->Destroy();
    Pump();

    CConnectCFG& list = app.m_Connects;
    list.XMLCreate();
    // An entry of a server with its own database, every field shown filled.
    CServerCFG* shown = list.AddServer();
    shown->Name = L"Centre";
    shown->IPorDNS = {L"10.0.0.5", L"disp.example"};
    shown->SQLIsTransit = false;
    shown->SQLServer = L"db.local:5432";
    auto* params = new ConnectionParamsDialog(shown, true, nullptr);
    params->Show();
    Check(params, "Quillon-params" + lang);
    params->Destroy();
    Pump();

    auto* frame = new MainFrame("Quillon - Centre.oper (transit)");
    frame->Show();
    Check(frame, "Quillon-main" + lang);
    for (int menu = 1000; menu <= 1010; ++menu) {
        wxDialog* d = frame->MakeDialog(menu);
        ASSERT_NE(d, nullptr) << menu;
        if (auto* report = dynamic_cast<ReportDialog*>(d))
            report->SelectAllLifts(true);
        d->Show();
        Check(d, "Quillon-dialog" + std::to_string(menu) + lang);
        // Make, Break and Cancel are whole: each at least as large as its label needs, all
        // inside the dialog.
        if (auto* report = dynamic_cast<ReportDialog*>(d)) {
            Pump();
            for (wxButton* b : {report->ExecuteButton(), report->BreakButton(), report->CancelButton()}) {
                const wxSize best = b->GetBestSize();
                EXPECT_GE(b->GetSize().x, best.x) << menu << " " << b->GetLabel();
                EXPECT_GE(b->GetSize().y, best.y) << menu << " " << b->GetLabel();
                EXPECT_TRUE(wxRect(d->GetClientSize()).Contains(b->GetRect())) << menu << " " << b->GetLabel();
            }
        }
        d->Destroy();
        Pump();
    }
    frame->Destroy();
    Pump();

    auto* info = new InfoWindow(_S_(3198).c_str(), true, 0);
    Check(info, "Quillon-info" + lang);
    info->Destroy();
    Pump();
    app.m_Cloud.Clear();
    g_StringENU = false;
}

}  // namespace
