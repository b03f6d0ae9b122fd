// The console's team sheet in both languages, for a user who may change everything, on the
// server kinds that show different pages: every page, as its tab opens it, fits the screen
// and shows every text whole.
#include "test_edit_support.h"
#include "tree/EditTeam.h"

#include "layout/LayoutCheck.h"

#include <wx/bookctrl.h>

using namespace edittest;

namespace {

class TeamSheetLayout : public EditFixture
{
};

}  // namespace

TEST_F(TeamSheetLayout, EveryPageFitsWithEveryTextWhole)
{
    for (const bool english : {false, true})
        for (const int server : {1, 2})
        {
            g_StringENU = english;
            host.admin = true;
            host.typServer = server;
            auto sheet = std::make_unique<EditTeam>(frame, team);
            sheet->Show();
            Pump();
            wxBookCtrlBase* book = sheet->GetBookCtrl();
            for (size_t i = 0; i < book->GetPageCount(); ++i)
            {
                book->SetSelection(i);
                Pump();
                const std::vector<std::string> problems = tavrlayout::CheckLayout(sheet.get());
                EXPECT_TRUE(problems.empty()) << (english ? "English" : "Russian") << ", server kind " << server
                                              << ", page '" << book->GetPageText(i).utf8_string() << "':\n"
                                              << tavrlayout::Describe(problems);
            }
            TavrMessageBoxScript boxes;
            CloseBox(*sheet);
        }
}
