// The journal's printout under a display, on rows of the test's own (no database): whatever
// a row's texts hold, every row is one line of the line height, so the pages hold the rows
// the line arithmetic gives them; a character outside the basic plane that a font of the
// system has is drawn as that one character, one that no font has as one replacement, and a
// line end inside a message is a blank. With QUILLON_SHOT_DIR a picture of the first page.
#include "QuillonGui.h"

#include "report/Journal.h"
#include "ui/JournalView.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/print.h>

using namespace qgui;

namespace {

rpt::JournalRows Rows(size_t n, const std::vector<std::wstring>& names)
{
    rpt::JournalRows rows;
    for (size_t i = 0; i < n; ++i) {
        LogEvent e;
        e.DataEvent = DBTime(2024, 3, 1, 10, 0, 0) + DBTimeSpan(0, 0, static_cast<int>(i), 0);
        e.Flags = 1;  // an operator's record: its source is the operator
        e.Name = DBString(names[i % names.size()]);
        rows.push_back(e);
    }
    return rows;
}

struct Printed
{
    int pages = 0;
    int linesPerPage = 0;
};

// The printout of a preview laid out on the view's rows.
Printed Lay(JournalView* view, const std::string& shot)
{
    wxPrintDialogData data(view->PrintData());
    auto* printout = new JournalPrintout(view);
    auto* preview = new wxPrintPreview(printout, nullptr, &data);
    Printed p;
    if (!preview->IsOk()) {
        delete preview;
        return p;
    }
    auto* frame = new wxPreviewFrame(preview, view, "preview", wxPoint(0, 0), wxSize(900, 1000));
    frame->InitializeWithModality(wxPreviewFrame_NonModal);
    frame->Show();
    preview->RenderPage(1);
    p.pages = printout->Pages();
    p.linesPerPage = printout->LinesPerPage();
    if (!shot.empty())
        Shot(frame, shot);
    frame->Destroy();
    Pump();
    return p;
}

}  // namespace

TEST(JournalPrintoutRows, StepEvenlyWhateverTheirTextsHold)
{
    App();
    // Rows of plain texts, and the same number with a character outside the basic plane
    // that a font here has (the emoji, in DejaVu Sans), one that no font has (a character of
    // the private use plane) and a line end inside the message.
    const std::vector<std::wstring> plain = {L"Плановый осмотр", L"Вызов диспетчера из кабины"};
    const std::vector<std::wstring> astral = {L"Вызов \U0001F600 из кабины", L"Знак \U000F0041 в тексте",
                                              L"две\nстроки"};
    const size_t n = 150;
    JournalHeaderDTO header;
    header.DatFrom = DBTime(2024, 3, 1, 0, 0, 0);
    header.DatTo = DBTime(2024, 3, 3, 0, 0, 0);
    header.CntLift = 1;
    header.CntRecord = static_cast<int32_t>(n);

    auto* plainView = new JournalView(nullptr, header, Rows(n, plain));
    plainView->Show();
    Pump();
    const Printed even = Lay(plainView, "");
    ASSERT_GT(even.linesPerPage, 10);
    EXPECT_EQ(even.pages, static_cast<int>((n + static_cast<size_t>(even.linesPerPage) - 1) /
                                           static_cast<size_t>(even.linesPerPage)));
    ASSERT_GT(even.pages, 1);

    auto* view = new JournalView(nullptr, header, Rows(n, astral));
    view->Show();
    Pump();
    const Printed mixed = Lay(view, "journalprintout_astral");
    EXPECT_EQ(mixed.linesPerPage, even.linesPerPage);
    EXPECT_EQ(mixed.pages, even.pages);

    // What the printout draws of the texts with its font.
    JournalPrintout printout(view);
    const wxFont font(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(printout.PrintText(astral[0], font), astral[0]);
    EXPECT_EQ(printout.PrintText(astral[1], font), L"Знак \uFFFD в тексте");
    EXPECT_EQ(printout.PrintText(astral[2], font), L"две строки");
    // A text that came as 16-bit halves: the pair is the one character.
    EXPECT_EQ(printout.PrintText(std::wstring(L"Пара ") + wchar_t(0xD83D) + wchar_t(0xDE00), font), L"Пара \U0001F600");
    EXPECT_EQ(printout.PrintText(plain[1], font), plain[1]);

    view->Destroy();
    plainView->Destroy();
    Pump();
}
