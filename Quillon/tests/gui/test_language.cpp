// The report program in each language under the system locale of the other: the connection
// dialog connecting to the stand-in server, the connection's parameters dialog, the main
// window, every report dialog of its menu, the journal's view, the information window and
// the boxes they ask speak only the program's language.
#include "QuillonGui.h"

#include "support/QuillonTestSupport.h"

#include "ui/ConnectionDialog.h"
#include "ui/ConnectionParamsDialog.h"
#include "ui/IdleLiftDialog.h"
#include "ui/InfoWindow.h"
#include "ui/JournalView.h"
#include "ui/MainFrame.h"

#include "QuillonStrings.h"
#include "language/LanguageWalk.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/textctrl.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace qgui;
using namespace qtest;

namespace {

class QuillonLanguage : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CloseAll();
        tavrlang::StartLanguage(false);
    }
};

TEST_F(QuillonLanguage, EveryTextIsInTheProgramsLanguage)
{
    // The connection's name and user are the test's data; TAVRDomain is the name of a kind
    // of server, written alike in either language.
    const std::set<std::wstring> extra = {L"Centre", L"oper", L"TAVRDomain"};
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        tavrlang::StartLanguage(english);
        StandIn stand;
        WriteList(stand.Port());
        TavrMessageBoxScript boxes;

        // The connection dialog, then the main window it opens once connected; closing while
        // it connects is refused in a box.
        auto* d = new ConnectionDialog();
        std::string connection;
        d->CallAfter([&] {
            connection = tavrlang::Describe(tavrlang::CheckShownWindows(english, extra));
            d->m_PasswordField->SetValue("secret-7");
            Click(d->m_Connect);
            EXPECT_FALSE(d->Close());
        });
        ASSERT_EQ(d->ShowModal(), wxID_OK);
        EXPECT_EQ(connection, "");
        MainFrame* frame = d->Frame();
        d->Destroy();
        Pump();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetTitle(),
                  wxString::FromUTF8(english ? "Quillon - Centre.oper (transit)" : "Quillon - Centre.oper (транзит)"));
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, extra)), "");

        // A new entry's parameters, saved empty: the question and the refusal.
        {
            auto entry = std::make_unique<CServerCFG>(&App().m_Connects);
            auto* p = new ConnectionParamsDialog(entry.get(), false, frame);
            p->Show();
            Pump();
            EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, extra)), "");
            boxes.Answer(wxYES);
            Click(p->m_Save);
            p->Destroy();
            Pump();
        }

        // Every report dialog of the menu; the idle-lift report refuses a period that ends
        // before it starts.
        for (int id = MainFrame::s_FirstReport; id <= MainFrame::s_LastReport; ++id) {
            SCOPED_TRACE(id);
            wxDialog* dialog = frame->MakeDialog(id);
            ASSERT_NE(dialog, nullptr);
            dialog->Show();
            Pump();
            EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, extra)), "");
            if (auto* idle = dynamic_cast<IdleLiftDialog*>(dialog)) {
                idle->SelectAllLifts(true);
                idle->BegPicker()->SetValue(wxDateTime(2, wxDateTime::Mar, 2024));
                idle->EndPicker()->SetValue(wxDateTime(1, wxDateTime::Mar, 2024));
                const size_t before = boxes.Count();
                idle->Execute();
                EXPECT_EQ(boxes.Count(), before + 1);
                EXPECT_FALSE(idle->WorkerRuns());
            }
            dialog->Destroy();
            Pump();
        }

        // The journal's view of a query that found nothing, and the information window.
        JournalHeaderDTO header;
        header.DatFrom = DBTime(2024, 3, 1, 0, 0, 0);
        header.DatTo = DBTime(2024, 3, 3, 0, 0, 0);
        auto* view = new JournalView(frame, header, rpt::JournalRows());
        view->Show();
        auto* info = new InfoWindow(_S_(3198).c_str(), true, 0);
        Pump();
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, extra)), "");
        view->Destroy();
        info->Destroy();
        Pump();

        EXPECT_GE(boxes.Count(), 3u);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english, extra)), "");

        CloseAll();
    }
}

}  // namespace
