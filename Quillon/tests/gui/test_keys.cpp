// Keyboard habits of the report program: the reports menu has a letter per item in both
// languages while the report names stay as they are; Enter in the connection dialog
// connects and in the parameters dialog saves, and Tab follows the dialogs' rows.
#include "QuillonGui.h"

#include "support/QuillonTestSupport.h"

#include "ui/ConnectionDialog.h"
#include "ui/ConnectionParamsDialog.h"
#include "ui/MainFrame.h"

#include "keys/KeyboardCheck.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/menu.h>

#include <filesystem>

using namespace qgui;
using namespace qtest;

TEST(QuillonKeys, TheReportsMenuHasALetterPerItemAndTheNamesStayPlain)
{
    const bool language = g_StringENU;
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Russian");
        g_StringENU = english;
        auto* frame = new MainFrame("Quillon");
        frame->Show();
        Pump();
        wxMenuBar* bar = frame->GetMenuBar();
        EXPECT_EQ(tavrkeys::Describe(tavrkeys::CheckMenuBar(bar)), "");
        // The table's text (a report's heading) has no mark; the menu shows it whole.
        EXPECT_EQ(_W_(3185).Find('&'), wxNOT_FOUND);
        EXPECT_EQ(bar->FindItem(MainFrame::s_FirstReport)->GetItemLabelText(), _W_(3185));
        frame->Destroy();
        Pump();
        // The frame's end closes the session, as the program's end does; the next test
        // starts with one that is open.
        App().m_Cloud.m_Closing = false;
        App().m_Cloud.Clear();
    }
    g_StringENU = language;
}

TEST(QuillonKeys, EnterConnectsAndSavesAndTabFollowsTheRows)
{
    std::filesystem::remove(QuillonCore::GetPath(QuillonCore::pathConsoleEtc) + "ConnectionList.xml");
    const bool language = g_StringENU;
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Russian");
        g_StringENU = english;
        TavrMessageBoxScript boxes;
        auto* d = new ConnectionDialog();
        d->InitDialog();
        d->Show();
        Pump();
        EXPECT_EQ(d->GetDefaultItem(), d->m_Connect);
        EXPECT_EQ(tavrkeys::Describe(tavrkeys::CheckTabOrder(d)), "");
        // With no connection in the list, Connect says so.
        EXPECT_NE(tavrkeys::PressEnter(d), wxID_NONE);
        EXPECT_EQ(boxes.LastText(), _W_(3170));
        d->Destroy();

        CConnectCFG& list = App().m_Connects;
        list.XMLCreate();
        CServerCFG* shown = list.AddServer();
        shown->Name = L"Centre";
        shown->TypServer = 4;
        shown->IPorDNS = {L"10.0.0.5"};
        shown->PortData = 50001;
        auto* p = new ConnectionParamsDialog(shown, true, nullptr);
        p->Show();
        Pump();
        EXPECT_EQ(tavrkeys::DefaultLabel(p), wxStripMenuCodes(_W_(3178)));
        EXPECT_EQ(tavrkeys::Describe(tavrkeys::CheckTabOrder(p)), "");
        p->Destroy();
        Pump();
    }
    g_StringENU = language;
}
