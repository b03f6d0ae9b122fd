#include "WrenloFrame.h"

#include "ToolPeerText.h"
#include "WrenloApp.h"

#include "WrenloIcon.h"
#include "WrenloRes.h"

#include "base/SysErrorText.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"
#include "ui/SaveFailure.h"
#include "ui/ToolWindow.h"
#include "ui/WxText.h"
#include "ui/WindowFit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

using namespace words;

int WrenloFrame::s_ConfirmMs = 15000;

namespace {

const wxColour kBackgroundColourHighlighted(255, 165, 0, 255);

enum : int
{
    idMenuDefault = 290,
    idMenuRestart = 291,
    idMenuLastSaved = 292,
    idMenuWrite = 293,
    idGrid = 296,
    idMenuSaveFile = 298,
    idMenuLoadFile = 299,
};

// A menu item's text on one line.
wxString OneLine(unsigned short id)
{
    wxString t = _W_(id);
    t.Replace("\n", " ");
    while (t.Replace("  ", " "))
        ;
    return t;
}

wxString Numbered(int n, unsigned short text)
{
    return wxString::Format("%d.%s", n, n <= 9 ? "   " : " ") + _W_(text);
}

wxArrayString InputChoices()
{
    wxArrayString a;
    a.Add(_W_(1650));
    for (int n = 1; n <= 48; ++n)
        a.Add(Numbered(n, static_cast<unsigned short>(1918 + n)));
    for (int n = 51; n <= 87; ++n)
        a.Add(Numbered(n, static_cast<unsigned short>(1600 + n)));
    a.Add(_W_(1688));
    return a;
}

wxArrayString OutputChoices()
{
    wxArrayString a;
    for (int id = 1618; id <= 1635; ++id)
        a.Add(_W_(static_cast<unsigned short>(id)));
    return a;
}

wxArrayString AblChoices()
{
    wxArrayString a;
    a.Add(_W_(1689));
    for (int n = 1; n <= 48; ++n)
        a.Add(Numbered(n, static_cast<unsigned short>(1918 + n)));
    for (int n = 51; n <= 84; ++n)
        a.Add(Numbered(n, static_cast<unsigned short>(1600 + n)));
    a.Add(_W_(1690));
    a.Add(_W_(1689));
    return a;
}

wxArrayString Texts(std::initializer_list<int> ids)
{
    wxArrayString a;
    for (int id : ids)
        a.Add(_W_(static_cast<unsigned short>(id)));
    return a;
}

wxArrayString FloorChoices(int count)
{
    wxArrayString a;
    a.Add(_W_(1590));
    for (int n = 1; n <= count; ++n)
        a.Add(wxString::Format("%d", n));
    return a;
}

wxArrayString TimeChoices(int row)
{
    wxArrayString a;
    const std::string sec = _S_(IDS_SEC).ToStr();
    for (int code = 0; code < 16; ++code)
        a.Add(wxString::FromUTF8(TimeText(row, code, sec).c_str()));
    return a;
}

}  // namespace

WrenloFrame::WrenloFrame(const wxString& title, CPellmarPult& pult, CToolFrameHost& host, WordMap& lastSaved,
                         WordMap& defaults)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1024, 768), wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP),
      m_Pult(pult), m_Host(host), m_lastSavedWords(lastSaved), m_defaultWords(defaults),
      m_unitKind(words::UnitKind(pult.Dev() ? pult.Dev()->m_Typ : 0)), m_defaultsKnown(defaults.size() == s_Words),
      m_page(m_unitKind), m_confirm(this, s_IdConfirm)
{
    SetIcon(WrenloIcon());
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);

    auto* file = new wxMenu;
    file->Append(idMenuSaveFile, OneLine(IDS_MENU_SAVE_FILE) + "\tCtrl+S");
    file->Append(idMenuLoadFile, OneLine(IDS_MENU_LOAD_FILE) + "\tCtrl+O");
    file->AppendSeparator();
    file->Append(wxID_EXIT, OneLine(IDS_MENU_EXIT) + "\tCtrl+Q");
    auto* func = new wxMenu;
    m_menuWrite = func->Append(idMenuWrite, OneLine(IDS_MENU_WRITE));
    func->AppendSeparator();
    m_menuDefault = func->Append(idMenuDefault, OneLine(IDS_MENU_DEFAULT));
    m_menuLastSaved = func->Append(idMenuLastSaved, OneLine(IDS_MENU_LAST_SAVED));
    func->AppendSeparator();
    m_menuRestart = func->Append(idMenuRestart, OneLine(IDS_MENU_RESTART));
    auto* bar = new wxMenuBar;
    bar->Append(file, OneLine(IDS_MENU_FILE));
    bar->Append(func, OneLine(IDS_MENU_FUNC));
    SetMenuBar(bar);

    const wxFont previous = panel->GetFont();
    panel->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_ROMAN)));
    m_book = new wxNotebook(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxALWAYS_SHOW_SB);
    m_book->AddPage(CreateServiceValuesTab(m_book), _W_(IDS_TAB_SERVICE));
    m_book->AddPage(CreateConfigTab(m_book), _W_(IDS_TAB_CONFIG));
    panel->SetFont(previous);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(m_book, 1, wxEXPAND);
    panel->SetSizer(inner);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizer(outer);
    Layout();
    Centre(wxBOTH);

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSaveIntoFileNVRAM(); }, idMenuSaveFile);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnLoadFromFileNVRAM(); }, idMenuLoadFile);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDefault(); }, idMenuDefault);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSendRestart(); }, idMenuRestart);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnReturnToLastSaved(); }, idMenuLastSaved);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnWriteNVRAM(); }, idMenuWrite);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Destroy(); }, wxID_EXIT);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ConfirmTimeout(); }, s_IdConfirm);
    Bind(ID_EXISTS_PACK, [this](wxCommandEvent&) { DrainBus(); });
    Bind(MNG_PACK, [this](wxCommandEvent&) { DrainV7(); });
    Bind(NO_LINK, [this](wxCommandEvent&) { NoLink(); });
    Bind(ID_START_PELLICK, [this](wxCommandEvent&) { OnStartWrenlo(); });
    host.SetFrame(this);
    GetEventHandler()->QueueEvent(new wxCommandEvent(ID_START_PELLICK, wxID_ANY));
}

DBString RelayEndText(CToolLink& link)
{
    const CToolLink::typRelayEnd end = link.TakeRelayEnd();
    if (end == CToolLink::typRelayEnd::none)
        return DBString();
    return devsilence::RelayEnded(_S_(IDS_NO_LINK), link.m_Opt, end == CToolLink::typRelayEnd::closed);
}

WrenloFrame::~WrenloFrame() { m_Host.ClearFrame(); }

bool WrenloFrame::Destroy()
{
    if (m_destroying)
        return true;
    // The send window dropped a silent relay, or the relay closed the link: the editor
    // cannot reach the unit any more, and says why before it goes. Under the failure's open
    // box the cause is only logged, and the editor waits for the box.
    CToolLink& link = m_Pult.Link();
    const DBString told = RelayEndText(link);
    if (!m_Refusal.MayEnd(
            !told.empty(), [&] { Fail(told); }, [&] { link.Bad().Put(told, false); }))
        return true;
    m_destroying = true;
    m_confirm.Stop();
    m_Host.ClearFrame();
    // The relay's close may come while the file chooser or a box stands over the editor:
    // it is ended and returns first.
    TavrModalWindows::DestroyWhenFree(this, true);
    return true;
}

wxMenuItem* WrenloFrame::MenuItem(int id) const
{
    switch (id) {
    case idMenuDefault: return m_menuDefault;
    case idMenuLastSaved: return m_menuLastSaved;
    case idMenuWrite: return m_menuWrite;
    case idMenuRestart: return m_menuRestart;
    default: return nullptr;
    }
}

wxWindow* WrenloFrame::Control(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// ---- the service-values page --------------------------------------------------------------

namespace {

// The service page's controls, each kept by its id, placed in the page's grid; a change of
// a check box, a list or a number goes to `changed` with its id.
struct CServiceBuild
{
    wxWindow* page;
    wxGridBagSizer* sizer;
    std::map<int, wxWindow*>& controls;
    std::function<void(int id, int value)> changed;

    void put(wxWindow* w, int id, int row, int col, int span, int flags)
    {
        controls[id] = w;
        sizer->Add(w, wxGBPosition(row, col), wxGBSpan(1, span), flags);
    }
    void label(int id, int text, int row, int col, int span = 1)
    {
        auto* t = new wxStaticText(page, id, _W_(static_cast<unsigned short>(text)));
        put(t, id, row, col, span, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    }
    void check(int id, int text, int row, int col)
    {
        auto* c = new wxCheckBox(page, id, text ? _W_(static_cast<unsigned short>(text)) : wxString());
        put(c, id, row, col, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        c->Bind(wxEVT_CHECKBOX, [f = changed, id](wxCommandEvent& e) { f(id, e.GetInt()); });
    }
    void combo(int id, const wxArrayString& choices, int row, int col, int span = 1)
    {
        auto* c = new wxComboBox(page, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, choices, wxCB_READONLY);
        // The longest entries would make the page wider than the window.
        c->SetInitialSize(wxSize(std::min(c->GetBestSize().x, 330), -1));
        c->SetMinSize(wxSize(150, -1));
        put(c, id, row, col, span, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        c->Bind(wxEVT_COMBOBOX, [f = changed, id](wxCommandEvent& e) { f(id, e.GetInt()); });
    }
    void spin(int id, int row, int col, int lo, int hi)
    {
        auto* s = new wxSpinCtrl(page, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, lo, hi, 0);
        put(s, id, row, col, 1, 0);
        s->Bind(wxEVT_SPINCTRL, [f = changed, id](wxSpinEvent& e) { f(id, e.GetPosition()); });
    }
};

// The rows of a unit of kind 5; the row the flags begin at.
int KindFiveRows(CServiceBuild& b)
{
    b.label(150, 1904, 2, 0);
    b.spin(idReversals, 2, 1, 1, 15);
    b.label(156, 1910, 3, 0);
    b.combo(idFloors, FloorChoices(24), 3, 1);
    b.label(158, 1912, 4, 0);
    b.combo(idAbl, AblChoices(), 4, 1, 2);
    b.check(idAblInverse, 1591, 4, 3);
    return 5;
}

// The rows of a unit of kind 6 or 7; the row the flags begin at.
int KindSixSevenRows(CServiceBuild& b, int kind)
{
    b.label(149, 1903, 2, 0);
    b.combo(idOut1, kind == 6 ? Texts({1602, 1603, 1604})
                              : Texts({1602, 1603, 1604, 1605, 1606, 1607, 1608, 1609, 1610, 1611, 1612, 1613, 1614,
                                       1615, 1616, 1617, 1600, 1601}),
            2, 2);
    b.label(150, 1904, 3, 0);
    b.spin(idReversals, 3, 1, 1, 15);
    if (kind == 7) {
        wxArrayString can = OutputChoices();
        can.Add(_W_(1636));
        b.label(151, 1905, 4, 0);
        b.combo(idCanPower, can, 4, 2);
    }
    for (int k = 1; k <= 4; ++k) {
        b.label(151 + k, 1905 + k, 4 + k, 0);
        if (kind == 7) {
            b.combo(102 + 3 * k, Texts({1580, 1581}), 4 + k, 1);
            b.combo(103 + 3 * k, InputChoices(), 4 + k, 2);
        } else {
            b.combo(103 + 3 * k, InputChoices(), 4 + k, 1, 2);
        }
        b.check(104 + 3 * k, 1591, 4 + k, 3);
    }
    b.label(156, 1910, 9, 0);
    b.combo(idFloors, FloorChoices(63), 9, 1);
    b.label(157, 1911, 10, 0);
    b.spin(idVoiceTest, 10, 1, 0, 99);
    b.check(idVoiceTestOn, 1593, 10, 2);
    b.label(158, 1912, 11, 0);
    b.combo(idAbl, AblChoices(), 11, 2);
    b.check(idAblInverse, 1591, 11, 3);
    b.label(159, 1913, 12, 0);
    b.spin(idLiftNumber, 12, 1, 0, 255);
    b.check(idLiftNumberAuto, 1592, 12, 2);
    b.label(160, 1914, 13, 0);
    b.check(124, 1594, 13, 1);
    b.check(125, 1595, 13, 2);
    b.check(126, 1596, 14, 1);
    b.check(127, 1597, 14, 2);
    const int floorsRow = kind == 7 ? 16 : 15;
    if (kind == 7)
        b.check(128, 1598, 15, 1);
    b.label(161, 1915, floorsRow, 0);
    b.spin(idNegFloors, floorsRow, 1, 0, 16);
    b.check(idFloor0, 1599, floorsRow, 2);
    return floorsRow + 1;
}

// The flag rows every unit kind shows from `row` on, and its three two-way choices.
void FlagRows(CServiceBuild& b, int kind, int row)
{
    for (int k = 0; k < 5; ++k) {
        b.label(162 + k, 1983 + k, row, 0);
        b.check(131 + k, 0, row++, 1);
    }
    if (kind >= 6) {
        b.label(167, 1988, row, 0);
        b.check(136, 0, row++, 1);
        b.label(170, 1991, row, 0);
        b.check(139, 0, row++, 1);
        b.label(171, 1992, row, 0);
        b.check(140, 0, row++, 1);
    }
    b.label(173, 1994, row, 0);
    b.check(142, 0, row++, 1);
    b.label(175, 1996, row, 0);
    b.combo(144, Texts({1585, 1584}), row++, 1);
    b.label(176, 1997, row, 0);
    b.combo(145, Texts({1587, 1586}), row++, 1);
    b.label(177, 1998, row, 0);
    b.combo(146, Texts({1589, 1588}), row++, 1);
}

}  // namespace

wxWindow* WrenloFrame::CreateServiceValuesTab(wxNotebook* book)
{
    auto* page = new wxScrolledWindow(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL);
    auto* sizer = new wxGridBagSizer(5, 10);
    const int kind = m_unitKind;
    CServiceBuild b{page, sizer, m_controls, [this](int id, int value) { ServiceChanged(id, value); }};
    if (kind != 0) {
        b.label(147, 1918, 0, 0, 2);
        b.check(idUseTable, 0, 0, 2);
        b.label(148, 1902, 1, 0);
        b.put(new wxStaticText(page, idVersion, wxEmptyString), idVersion, 1, 1, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    }
    int flagRow = 0;
    if (kind == 5)
        flagRow = KindFiveRows(b);
    else if (kind == 6 || kind == 7)
        flagRow = KindSixSevenRows(b, kind);
    if (kind != 0) {
        FlagRows(b, kind, flagRow);
        sizer->AddGrowableCol(2, 5);
    }
    for (auto& [id, w] : m_controls)
        if (auto* t = dynamic_cast<wxStaticText*>(w))
            t->Wrap(id == 147 ? 350 : 200);
    page->SetSizer(sizer);
    page->SetScrollRate(10, 5);
    return page;
}

void WrenloFrame::SyncPage()
{
    const bool master = !m_page.Has(idUseTable) || m_page.Get(idUseTable).value != 0;
    for (int id : m_page.Ids()) {
        wxWindow* w = Control(id);
        if (!w)
            continue;
        const CServicePage::Control c = m_page.Get(id);
        if (auto* check = dynamic_cast<wxCheckBox*>(w)) {
            check->SetValue(c.value != 0);
        } else if (auto* combo = dynamic_cast<wxComboBox*>(w)) {
            if (id >= idUserFirst && id <= idUserLast && (id - 103) % 3 == 0) {
                const int row = (id - 103) / 3;
                const bool output = m_page.UserList(row) == typUserList::Output;
                if (static_cast<int>(combo->GetCount()) != (output ? 18 : 87))
                    combo->Set(output ? OutputChoices() : InputChoices());
            }
            combo->SetSelection(c.value >= 0 && c.value < static_cast<int>(combo->GetCount()) ? c.value
                                                                                              : wxNOT_FOUND);
        } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(w)) {
            spin->SetValue(c.value);
        } else if (auto* text = dynamic_cast<wxStaticText*>(w)) {
            text->SetLabel(wxString::FromUTF8(m_page.VersionText().c_str()));
        }
        w->Enable(c.enabled);
    }
    if (m_grid)
        m_grid->Enable(master);
}

void WrenloFrame::ServiceChanged(int id, int value)
{
    m_page.Change(id, value, m_words);
    SyncPage();
    CheckDefault();
    CheckButtonsEnabled();
}

bool WrenloFrame::Highlighted(int labelId) const
{
    const wxWindow* w = Control(labelId);
    return w && w->GetBackgroundColour() == kBackgroundColourHighlighted;
}

void WrenloFrame::CheckDefault()
{
    if (!m_defaultsKnown)
        return;
    for (int label : m_page.Labels()) {
        wxWindow* w = Control(label);
        if (!w)
            continue;
        w->SetBackgroundColour(CServicePage::LabelDiffers(label, m_words, m_defaultWords) ? kBackgroundColourHighlighted
                                                                                         : GetBackgroundColour());
        w->Refresh();
    }
}

// ---- the configuration grid ---------------------------------------------------------------

wxWindow* WrenloFrame::CreateConfigTab(wxNotebook* book)
{
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    const wxFont font(wxFontInfo(10).Family(wxFONTFAMILY_ROMAN));
    const int rows = m_unitKind >= 6 ? 40 : 32;
    m_grid = new wxGrid(page, idGrid, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    m_grid->CreateGrid(rows, 5, wxGrid::wxGridSelectCells);
    m_grid->SetDefaultRenderer(new wxGridCellAutoWrapStringRenderer);
    m_grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    m_grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& e) { CellClicked(e.GetRow(), e.GetCol()); });
    m_grid->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
        const int row = e.GetRow(), col = e.GetCol();
        if (col == 4 && row >= 8) {
            auto* editor = dynamic_cast<GridComboBox*>(m_grid->GetCellEditor(row, col));
            if (editor) {
                CellChosen(row, editor->GetIndex(m_grid->GetCellValue(row, col)));
                editor->DecRef();
            }
        }
        e.Skip();
    });
    for (int c = 0; c < 5; ++c)
        m_grid->SetColLabelValue(c, _W_(static_cast<unsigned short>(1801 + c)));
    m_grid->SetLabelFont(font);
    // The column titles have two lines.
    m_grid->SetColLabelSize(2 * m_grid->GetCharHeight() + 12);
    for (int r = 0; r < rows; ++r) {
        m_grid->SetCellValue(r, 0, _W_(static_cast<unsigned short>(1919 + r)));
        m_grid->SetReadOnly(r, 0);
        for (int c = 0; c < 5; ++c)
            m_grid->SetCellFont(r, c, font);
        const int base[3] = {19, 99, 147};
        for (int c = 1; c <= 3; ++c) {
            m_grid->SetCellRenderer(r, c, new GridCellBoolWithStrRenderer(wxString::Format("%d", base[c - 1] + r)));
            m_grid->SetCellEditor(r, c, new wxGridCellBoolEditor);
        }
        if (r < 8) {
            m_grid->SetReadOnly(r, 4);
        } else {
            const wxArrayString choices = TimeChoices(r);
            m_grid->SetCellEditor(r, 4, new GridComboBox(choices));
            m_grid->SetCellValue(r, 4, choices[0]);
        }
    }
    m_grid->DisableDragRowSize();
    m_grid->DisableDragColSize();
    m_grid->SetRowLabelSize(20);
    m_grid->AutoSize();
    for (int c = 0; c < 5; ++c)
        m_grid->SetColMinimalWidth(c, m_grid->GetColSize(c));
    m_grid->SetColSize(4, std::max(m_grid->GetColSize(4), 110));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    page->SetSizer(sizer);
    return page;
}

void WrenloFrame::ColourCell(int row, int col)
{
    if (!m_defaultsKnown)
        return;
    bool differs;
    if (col == 4)
        differs = GetTimeCode(m_words, row) != GetTimeCode(m_defaultWords, row);
    else
        differs = GetBit(m_words, GridWord(col, row), GridBit(row)) !=
                  GetBit(m_defaultWords, GridWord(col, row), GridBit(row));
    m_grid->SetCellBackgroundColour(row, col,
                                    differs ? kBackgroundColourHighlighted : m_grid->GetDefaultCellBackgroundColour());
}

void WrenloFrame::LoadGrid()
{
    const int rows = m_grid->GetNumberRows();
    for (int c = 1; c <= 3; ++c)
        for (int r = 0; r < rows; ++r) {
            m_grid->SetCellValue(r, c, GetBit(m_words, GridWord(c, r), GridBit(r)) ? "1" : "");
            ColourCell(r, c);
        }
    // A state that may switch the power off is latched; the column stays as the unit
    // holds it, locked while the power column is set.
    for (int r = 0; r < rows; ++r)
        m_grid->SetReadOnly(r, 2, GetBit(m_words, GridWord(3, r), GridBit(r)) != 0);
    const std::string sec = _S_(IDS_SEC).ToStr();
    for (int r = 8; r < rows; ++r) {
        m_grid->SetCellValue(r, 4, wxString::FromUTF8(TimeText(r, GetTimeCode(m_words, r), sec).c_str()));
        ColourCell(r, 4);
    }
    m_grid->ForceRefresh();
}

void WrenloFrame::CellClicked(int row, int col)
{
    if (col >= 1 && col <= 3 && !m_grid->IsReadOnly(row, col)) {
        const bool on = m_grid->GetCellValue(row, col) != "1";
        m_grid->SetCellValue(row, col, on ? "1" : "0");
        SetBit(m_words, GridWord(col, row), GridBit(row), on);
        ColourCell(row, col);
        if (col == 3) {
            if (on) {
                m_grid->SetCellValue(row, 2, "1");
                SetBit(m_words, GridWord(2, row), GridBit(row), true);
                ColourCell(row, 2);
            }
            m_grid->SetReadOnly(row, 2, on);
        }
        CheckButtonsEnabled();
    } else if (col == 4 && row >= 8) {
        m_grid->SetGridCursor(row, col);
        m_grid->EnableCellEditControl();
        m_grid->ShowCellEditControl();
    }
    m_grid->ClearSelection();
    m_grid->ForceRefresh();
}

void WrenloFrame::CellChosen(int row, int code)
{
    if (code < 0 || code > 15)
        return;
    SetTimeCode(m_words, row, code);
    const std::string sec = _S_(IDS_SEC).ToStr();
    m_grid->SetCellValue(row, 4, wxString::FromUTF8(TimeText(row, code, sec).c_str()));
    ColourCell(row, 4);
    m_grid->ClearSelection();
    m_grid->ForceRefresh();
    CheckButtonsEnabled();
}

// ---- words --------------------------------------------------------------------------------

void WrenloFrame::OnStartWrenlo()
{
    if (m_lastSavedWords.size() != s_Words)
        Close();
    m_words = m_lastSavedWords;
    SetNVRAM();
    CheckButtonsEnabled();
}

void WrenloFrame::SetNVRAM()
{
    m_page.Load(m_words);
    SyncPage();
    LoadGrid();
    CheckDefault();
    CheckButtonsEnabled();
}

void WrenloFrame::CheckButtonsEnabled()
{
    if (!m_menuDefault || !m_menuLastSaved || !m_menuWrite)
        return;
    m_menuDefault->Enable(m_defaultsKnown && !AreWordsEquivalent(m_words, m_defaultWords, m_unitKind));
    const bool changed = !AreWordsEquivalent(m_words, m_lastSavedWords, m_unitKind);
    m_menuLastSaved->Enable(changed);
    m_menuWrite->Enable(changed && !m_write.Awaiting());
}

void WrenloFrame::OnDefault()
{
    if (!m_defaultsKnown)
        return;
    m_words = m_defaultWords;
    SetNVRAM();
}

void WrenloFrame::OnReturnToLastSaved()
{
    m_words = m_lastSavedWords;
    SetNVRAM();
}

bool WrenloFrame::SendRequestSaveNVRAM(int address, int value)
{
    CDev* dev = m_Pult.Dev();
    if (!dev)
        return false;
    const std::array<unsigned char, 4> chars = WriteChars(address, value);
    dev->AddMes(16, CMes::mesDevAsk, static_cast<CMes::askFromMain>(15), chars.data(), 4, -1);
    dev->Put();
    m_write.Sent(address, value);
    return true;
}

void WrenloFrame::OnWriteNVRAM()
{
    if (m_write.Awaiting())
        return;
    // Every parameter word and only those (never a byte past address 63); a word absent on
    // either side is 0, as everywhere else: the unit gets what the pages show.
    int sent = 0;
    for (int i = 0; i < s_Words; ++i) {
        const int w = GetWord(m_words, i), saved = GetWord(m_lastSavedWords, i);
        if ((w & 0xFF) != (saved & 0xFF))
            sent += SendRequestSaveNVRAM(2 * i, w & 0xFF) ? 1 : 0;
        if ((w >> 8) != (saved >> 8))
            sent += SendRequestSaveNVRAM(2 * i + 1, w >> 8) ? 1 : 0;
    }
    if (m_write.Awaiting())
        m_confirm.StartOnce(s_ConfirmMs);
    CheckDefault();
    CheckButtonsEnabled();
    // A press that sends nothing says so: the item is never a button that does nothing.
    if (sent == 0)
        TavrMessageBox(_W_(IDS_NOTHING_TO_WRITE), "Wrenlo", wxOK | wxICON_INFORMATION, this);
}

void WrenloFrame::OnSendRestart()
{
    if (CDev* dev = m_Pult.Dev()) {
        static const unsigned char restart[4] = {2, 0, 0, 0};
        dev->AddMes(16, CMes::mesDevAsk, CMes::askServ18, restart, 4, -1);
        dev->Put();
    }
}

void WrenloFrame::MngMsg(const CMes& mes)
{
    if (mes.m_Typ != CMes::mesDevReply || mes.m_Ask != 15 || !m_write.Awaiting())
        return;
    int address = 0, value = 0;
    if (!ReadByteWrite(mes, address, value))
        return;
    switch (m_write.Confirm(address, value, mes.IsGood(), m_lastSavedWords)) {
    case CWriteTracker::Saved:
        m_confirm.Stop();
        CheckButtonsEnabled();
        TavrMessageBox(_W_(IDS_SAVED), "Wrenlo", wxOK | wxCENTRE, this);
        break;
    case CWriteTracker::Refused:
        m_confirm.Stop();
        CheckButtonsEnabled();
        m_Pult.Link().Bad().Put(_S_(IDS_WRITE_REFUSED), true);
        break;
    case CWriteTracker::Pending:
        break;
    }
}

void WrenloFrame::ConfirmTimeout()
{
    if (!m_write.Awaiting())
        return;
    m_write.Clear();
    CheckButtonsEnabled();
    // Nothing came back for some byte: who was silent is named.
    m_Pult.Link().Bad().Put(Told(IDS_WRITE_UNCONFIRMED), true);
}

// ---- packets ------------------------------------------------------------------------------

void WrenloFrame::DrainBus()
{
    m_Pult.Link().DrainBus([this](const CMes& mes) {
        MngMsg(mes);
        return !m_destroying;
    });
}

void WrenloFrame::DrainV7()
{
    m_Pult.Link().DrainV7([this](CToolLink::typV7 kind, const CPackV7&, const CMes& mes) {
        if (kind == CToolLink::v7Mes) {
            MngMsg(mes);
        } else if (kind == CToolLink::v7Close) {
            // The unit ended the link (the starter's relay's own close is the link's relay end):
            // the log says so, and the editor goes as when its window is closed.
            m_confirm.Stop();
            m_Pult.Link().Bad().Put(devsilence::PeerEnded(_S_(IDS_NO_LINK), m_Pult.Link().m_Opt), false);
            Destroy();
        } else if (kind == CToolLink::v7Busy)
            Fail(IDS_BUSY);
        else if (kind == CToolLink::v7RelayFull)  // the editor was linked: the relay gave its place away
            Fail(devsilence::RelayFull(m_Pult.Link().m_Opt, true));
        return !m_destroying;
    });
}

void WrenloFrame::NoLink()
{
    if (!m_destroying)
        Fail(IDS_NO_LINK);
}

void WrenloFrame::Fail(unsigned short text)
{
    // The link is stopped first: whether the relay went silent is read before.
    Fail(text == IDS_NO_LINK                  ? Told(text)
         : text == devsilence::IDS_RELAY_FULL ? devsilence::RelayFull(m_Pult.Link().m_Opt)
                                              : _S_(text));
}

void WrenloFrame::Fail(const DBString& shown)
{
    // Once: the box runs the editor's handlers while it is open, and a second failure (the
    // relay's close, the unit's busy word) must not open a box inside it.
    m_Refusal.Run(
        [&] {
            m_confirm.Stop();
            m_Pult.Link().Stop();
            m_Pult.Link().Bad().Put(shown, false);
            TavrMessageBox(toWxString(shown), "Wrenlo", wxOK | wxICON_ERROR, this);
        },
        [&] { Destroy(); });
}

DBString WrenloFrame::Told(unsigned short text)
{
    return devsilence::Told(_S_(text), m_Pult.Link());
}

// ---- files --------------------------------------------------------------------------------

bool WrenloFrame::SaveFile(const wxString& path)
{
    const std::string name(path.fn_str());
    if (const int error = SaveWordsFile(name, m_lastSavedWords); error != 0) {
        TellSaveFailure(wxGetApp().Core().Bad(), name, error, "Wrenlo", this);
        return false;
    }
    return true;
}

bool WrenloFrame::LoadFile(const wxString& path)
{
    // A file that cannot stand for the unit's words is refused with its reason; the words
    // shown stay as they were.
    std::vector<std::uint8_t> bytes;
    wxString refusal;
    if (const int error = ReadWordsFile(std::string(path.fn_str()), bytes); error != 0) {
        refusal = _W_(IDS_FILE_NOT_READ) + ": " + path + "\n" + wxString::FromUTF8(SysErrorText(error, g_StringENU).c_str());
    } else {
        switch (CheckWordsFile(bytes)) {
        case typWordsFile::Empty:
            refusal = wxString::Format(_W_(IDS_FILE_EMPTY), path);
            break;
        case typWordsFile::Short:
            refusal = wxString::Format(_W_(IDS_FILE_SHORT), path, static_cast<int>(bytes.size()), 2 * s_Words);
            break;
        case typWordsFile::Good:
            // Values the unit's parameters cannot take (random bytes, a file of another kind
            // of unit) would be shown as settings and written to the unit.
            if (const std::optional<CRangeFault> fault = CheckWordsRanges(LoadBytes(bytes), m_unitKind)) {
                wxString label = _W_(static_cast<unsigned short>(1900 + fault->param));
                refusal = wxString::Format(_W_(IDS_FILE_OUT_OF_RANGE), path, label, fault->value,
                                           wxString::FromUTF8(fault->range));
            }
            break;
        }
    }
    if (!refusal.empty()) {
        m_Pult.Link().Bad().Put(toDBString(refusal), false);
        TavrMessageBox(refusal, "Wrenlo", wxOK | wxICON_ERROR, this);
        return false;
    }
    m_words = LoadBytes(bytes);
    // The firmware version is the unit's: the file's word 0 tells what some unit ran when the
    // file was saved, and no write changes it.
    if (m_lastSavedWords.count(0) != 0)
        m_words[0] = m_lastSavedWords.at(0);
    else
        m_words.erase(0);
    SetNVRAM();
    return true;
}

void WrenloFrame::OnSaveIntoFileNVRAM()
{
    wxFileDialog dialog(this, wxStripMenuCodes(_W_(IDS_MENU_SAVE_FILE)), wxEmptyString, "Wrenlo.046", _W_(IDS_FILE_FILTER) + "|*.046",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    StandardDialogFit fit(this);
    if (dialog.ShowModal() == wxID_OK)
        SaveFile(dialog.GetPath());
}

void WrenloFrame::OnLoadFromFileNVRAM()
{
    StandardDialogFit fit(this);
    const wxString path = wxFileSelector(wxStripMenuCodes(_W_(IDS_MENU_LOAD_FILE)), wxEmptyString, wxEmptyString, wxEmptyString,
                                         _W_(IDS_FILE_FILTER) + "|*.046", wxFD_OPEN | wxFD_CHANGE_DIR | wxFD_PREVIEW,
                                         this);
    if (!path.empty())
        LoadFile(path);
}
