#include "PageRows.h"

#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/font.h>
#include <wx/toplevel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxSizer* CPageRows::Build(wxWindow* w, Pages& pages, const CPageRowTexts& t, int idRefresh, int idJob0,
                          ButtonThreadSafe*& refresh, wxStaticText*& errLine)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxSize cell(96, 32);
    // The state column fits the longest state a row can show ("Записана частично" was cut
    // to "Записана ч" and read as something else), in either language.
    int stateWidth = cell.x;
    for (const DBString& s : pages[1]->StateTexts())
        stateWidth = std::max(stateWidth, w->GetTextExtent(toWxString(s)).x + 24);
    const wxSize stateCell(stateWidth, cell.y);
    auto field = [w](const wxSize& size) {
        return new TextCtrlThreadSafe(w, wxID_ANY, wxEmptyString, wxDefaultPosition, size, wxTE_READONLY);
    };
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    const unsigned short heads[] = {t.length, t.hard, t.soft, t.descr};
    for (size_t i = 0; i < 4; ++i) {
        // A heading over its column of fields, in two lines where one is too wide.
        const int width = i == 0 ? stateWidth : 96;
        auto* head = new wxStaticText(w, wxID_ANY, _W_(heads[i]), wxDefaultPosition, wxSize(width, 48));
        head->Wrap(width);
        header->Add(head, 0, i == 0 ? wxLEFT : 0, 132);
    }
    refresh = new ButtonThreadSafe(w, idRefresh, _W_(t.refresh), wxDefaultPosition, wxSize(128, 32));
    refresh->Enable(false);
    header->Add(refresh);
    top->Add(header, 0, wxALL | wxEXPAND, 2);
    for (int i = 0; i < 9; ++i) {
        CPage& p = *pages[static_cast<size_t>(i)];
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        const wxString label = i == 0 ? _W_(t.loader) : _W_(t.page) + wxString::Format(" %d", i);
        // The row's name level with its fields.
        row->Add(new wxStaticText(w, wxID_ANY, label, wxDefaultPosition, wxSize(cell.x, -1), wxALIGN_RIGHT), 0,
                 wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
        p.m_pCheckActiv = new CheckBoxThreadSafe(w, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(32, 32));
        row->Add(p.m_pCheckActiv);
        if (i != 0) {
            p.m_pTextSost = field(stateCell);
            row->Add(p.m_pTextSost);
        }
        p.m_pTextHard = field(cell);
        row->Add(p.m_pTextHard, 0, i == 0 ? wxLEFT : 0, stateWidth);
        p.m_pTextSoft = field(cell);
        row->Add(p.m_pTextSoft);
        if (i != 0) {
            p.m_pTextName = field(cell);
            row->Add(p.m_pTextName);
        }
        p.m_pBtnJob = new ButtonThreadSafe(w, idJob0 + i, _W_(i == 0 ? t.activate : t.noOperation), wxDefaultPosition,
                                           wxSize(128, 32));
        row->Add(p.m_pBtnJob, 0, i == 0 ? wxLEFT : 0, 96);
        top->Add(row, 0, wxALL | wxEXPAND, 2);
    }
    errLine = new wxStaticText(w, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(644, 96));
    errLine->SetFont(wxFont(wxFontInfo(20).Bold()));
    errLine->SetForegroundColour(wxColour(180, 0, 0));
    top->Add(errLine);
    return top;
}

void CPageRows::ShowErrLine(wxStaticText* errLine, const wxString& text)
{
    wxWindow* top = wxGetTopLevelParent(errLine);
    // The room the screen gives the line: the screen's height less what the window holds
    // besides the line (its rows, its frame), and its width less the window's margins beside
    // the line. A cause too tall for that at the line's own width is broken at a wider one,
    // then told in a smaller type: fitted to the screen, the window cut it at its bottom.
    int roomHeight = 0, roomWidth = 644;
    if (top != nullptr) {
        const int display = wxDisplay::GetFromWindow(top);
        const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
        const wxSize frame = top->GetSize() - top->GetClientSize();
        const wxSize line = errLine->GetSize();
        const wxSize rest = top->GetBestSize() - wxSize(std::max(644, line.x), std::max(96, line.y));
        roomHeight = area.height - frame.y - std::max(0, rest.y);
        roomWidth = std::max(644, area.width - frame.x - std::max(0, rest.x));
    }
    const ErrLineLayout layout = FitErrLine(
        [&](int points, int width) {
            errLine->SetFont(wxFont(wxFontInfo(points).Bold()));
            wxClientDC dc(errLine);
            dc.SetFont(errLine->GetFont());
            return dc.GetMultiLineTextExtent(WrappedText(errLine, text, width)).y;
        },
        roomWidth, roomHeight);
    errLine->SetFont(wxFont(wxFontInfo(layout.points).Bold()));
    errLine->SetLabel(WrappedText(errLine, text, layout.width));
    const int height = errLine->GetBestSize().y;
    errLine->SetMinSize(wxSize(layout.width, std::max(96, height)));
    errLine->SetSize(wxSize(layout.width, std::max(96, height)));
    if (top != nullptr)
        top->Fit();
}

CPageRows::ErrLineLayout CPageRows::FitErrLine(const std::function<int(int points, int width)>& height, int roomWidth,
                                               int roomHeight)
{
    // The line's own width and type first; wider, up to the room, in steps of a column; then
    // smaller type at the widest, down to 12 points, which is told whatever it takes.
    for (int width = 644;; width = std::min(roomWidth, width + 96)) {
        if (roomHeight <= 0 || height(20, width) <= roomHeight)
            return {20, width};
        if (width >= roomWidth)
            break;
    }
    for (int points = 18; points > 12; points -= 2)
        if (height(points, roomWidth) <= roomHeight)
            return {points, roomWidth};
    return {12, roomWidth};
}

void CPageRows::ClickJob(wxWindow* w, const CPageRowTexts& t, CPageShared& shared, CPage& page, int n, int& sel)
{
    const wxString caption = wxString::FromUTF8(t.caption);
    if (n < 1 || n > shared.s_TotlPage || n > 8) {
        TavrMessageBox(_W_(t.missing), caption, wxOK | wxICON_INFORMATION, w);
        return;
    }
    if (!page.IsRunning()) {
        sel = n;
        page.ClickedJob();
    } else if (TavrMessageBox(_W_(t.askCancel), caption, wxYES_NO | wxICON_QUESTION, w) == wxYES) {
        page.Cancel();
    }
}

void CPageRows::ClickLoader(wxWindow* w, const CPageRowTexts& t, CPage& page0, int& sel)
{
    if (!page0.IsRunning()) {
        sel = 0;
        page0.Ask(CPage::askActiv);
    } else if (TavrMessageBox(_W_(t.askCancel), wxString::FromUTF8(t.caption), wxYES_NO | wxICON_QUESTION, w) ==
               wxYES) {
        page0.Cancel();
    }
}
