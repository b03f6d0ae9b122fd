/*
 * Shows one lift's drive statistics as a bar chart and lets the operator move, change and stop
 * what is loaded. A one-shot timer asks the team for the last record and recording period, sets
 * the first period from them and loads it. Paging and the parameters dialog change the period and
 * load again, while the two choices only repaint from samples already held. The window is itself
 * the source the series calls back for its period and records, so a load runs from the window into
 * the series and back into the window. A fetching flag guards that round trip: controls are
 * disabled, and stop and close requests are remembered until the load returns.
 */
#include "journal/StatWindow.h"

#include "base/ErrorXML.h"
#include "cmodel/CloudStrPult.h"
#include "cmodel/ModelHost.h"
#include "disp/MesDisp.h"
#include "journal/DatePicker.h"
#include "journal/ProgressPost.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/sizer.h>

namespace {

enum typArt : int
{
    artPrevPage = 0,
    artPrevRec,
    artNextRec,
    artNextPage,
    artParam,
};

// The five button pictures, 16 x 16 on a transparent background.
wxBitmap Art(int kind)
{
    wxBitmap bmp(16, 16, 32);
    {
        // The inner scope ends the memory DC, which releases the bitmap before it is converted to
        // an image below.
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        const bool left = kind == artPrevPage || kind == artPrevRec;
        if (kind == artParam)
        {
            const wxColour colours[3] = {wxColour(128, 0, 0), wxColour(128, 0, 128), wxColour(255, 0, 255)};
            const int heights[3] = {9, 13, 6};
            for (int i = 0; i < 3; ++i)
            {
                dc.SetPen(wxPen(colours[i]));
                dc.SetBrush(wxBrush(colours[i]));
                // Each bar is 4 pixels wide and stands on y = 15: height 9 starts at y = 6, 13 at
                // y = 2 and 6 at y = 9, with left edges at x = 2, 6 and 10.
                dc.DrawRectangle(2 + i * 4, 15 - heights[i], 4, heights[i]);
            }
        }
        else
        {
            wxPoint tri[3] = {wxPoint(5, 2), wxPoint(5, 13), wxPoint(12, 8)};
            if (left)
            {
                tri[0] = wxPoint(11, 2);
                tri[1] = wxPoint(11, 13);
                tri[2] = wxPoint(4, 8);
            }
            dc.DrawPolygon(3, tri);
            if (kind == artPrevPage)
                dc.DrawRectangle(2, 2, 2, 12);
            if (kind == artNextPage)
                dc.DrawRectangle(12, 2, 2, 12);
        }
    }
    wxImage img = bmp.ConvertToImage();
    // White was only the cleared background, so masking it leaves just the drawn shape visible on
    // the button.
    img.SetMaskColour(255, 255, 255);
    return wxBitmap(img);
}

// Both ids are included, so 35049 to 35055 gives seven entries with indices 0 to 6. A choice's
// index is used directly as interval or kind, so the texts must stay consecutive and in that
// order.
wxArrayString Texts(unsigned short first, unsigned short last)
{
    wxArrayString a;
    for (unsigned short id = first; id <= last; ++id)
        a.Add(_W_(id));
    return a;
}

// The parameters dialog: OK fills the four values.
bool AskParams(CGrafStatictic& owner, DBTime& begin, DBTime& end, int& kind, int& point)
{
    // The dialog works on its own copies of the values, so a cancel leaves the four outputs and
    // the window as they were.
    CParamGraf dialog(&owner);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    begin = dialog.timeBegin;
    end = dialog.timeEnd;
    kind = dialog.typGraf;
    point = dialog.point;
    return true;
}

DBTime DayStart(const DBTime& t)
{
    return DBTime(t.Year(), t.Mon(), t.Day(), 0, 0, 0);
}

// Periods include their last second, which is why a day ends at 23:59:59 and not at the next
// midnight.
DBTime DayEnd(const DBTime& t)
{
    return DBTime(t.Year(), t.Mon(), t.Day(), 23, 59, 59);
}

}  // namespace

// ---- the chart ---------------------------------------------------------------------------

CGrafStat::CGrafStat(CGrafStatictic* owner)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxSize(576, 288), 0), m_Owner(owner)
{
    // All painting, background included, is left to OnPaint, which therefore has to clear the area
    // before it draws.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CGrafStat::OnPaint, this);
}

void CGrafStat::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    OnDraw(dc);
}

void CGrafStat::OnDraw(wxDC& dc)
{
    // Nothing is drawn until a period has been set for loading; before that the times are only the
    // constructor's defaults.
    if (!m_Owner->isData)
        return;
    const wxFont labels(wxFontInfo(12).Family(wxFONTFAMILY_DEFAULT).Bold());
    const wxFont big(wxFontInfo(24).Family(wxFONTFAMILY_DEFAULT).Bold());
    CStatChart::Input in;
    const wxSize size = GetClientSize();
    in.width = size.x;
    in.height = size.y;
    const wxPoint origin = GetClientAreaOrigin();
    in.ox = origin.x;
    in.oy = origin.y;
    in.kind = m_Owner->typGraf;
    in.point = m_Owner->point;
    in.begin = m_Owner->timeBegin;
    in.end = m_Owner->timeEnd;
    in.address = m_Owner->lift != nullptr ? m_Owner->lift->AdrNoID() : DBString();
    // Measures with the font named by the layout, not the one selected in the DC, because the
    // layout is computed before any opFont step has run.
    auto measure = [&](const DBString& text, int font, int& w, int& h) {
        wxCoord cw = 0, ch = 0;
        dc.GetTextExtent(toWxString(text), &cw, &ch, nullptr, nullptr, font == 1 ? &big : &labels);
        w = cw;
        h = ch;
    };
    unsigned char rgb[3];
    int titleId = 0;
    CStatChart::KindLook(in.kind, rgb, titleId);
    const wxBrush white(*wxWHITE, wxBRUSHSTYLE_SOLID);
    const wxBrush bar(wxColour(rgb[0], rgb[1], rgb[2]), wxBRUSHSTYLE_SOLID);
    const wxBrush hatch(*wxBLACK, wxBRUSHSTYLE_CROSSDIAG_HATCH);
    const wxPen black(*wxBLACK, 1, wxPENSTYLE_SOLID);
    const wxPen grey(wxColour(128, 128, 128), 1, wxPENSTYLE_SOLID);
    dc.SetTextForeground(*wxBLACK);
    // The steps must run in order: a pen or font step stays in force for the steps after it,
    // whereas each rectangle carries its own brush.
    for (const CStatChart::Op& op : CStatChart::Layout(in, m_Owner->samples, measure))
    {
        switch (op.kind)
        {
        case CStatChart::Op::opPen:
            dc.SetPen(op.value == 1 ? grey : black);
            break;
        case CStatChart::Op::opFont:
            dc.SetFont(op.value == 1 ? big : labels);
            break;
        case CStatChart::Op::opRect:
            dc.SetBrush(op.brush == CStatChart::Op::brushBar     ? bar
                        : op.brush == CStatChart::Op::brushHatch ? hatch
                                                                 : white);
            dc.DrawRectangle(op.x, op.y, op.w, op.h);
            break;
        case CStatChart::Op::opLine:
            dc.DrawLine(op.x, op.y, op.x2, op.y2);
            break;
        case CStatChart::Op::opText:
            if (op.angle != 0)
                dc.DrawRotatedText(toWxString(op.text), op.x, op.y, op.angle);
            else
                dc.DrawText(toWxString(op.text), op.x, op.y);
            break;
        }
    }
}

// ---- the window --------------------------------------------------------------------------

CGrafStatictic::CGrafStatictic(CLift* liftShown, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, liftShown != nullptr ? toWxString(liftShown->RAdr()) : wxString(), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      lift(liftShown), samples(this), m_Timer(this, s_TimerId)
{
    // Provisional period; OnBeginTimer replaces it with one derived from the last record, or ends
    // the window when there is none.
    timeBegin = DBTime::CurDate() - DBTimeSpan(3, 0, 0, 0);
    timeEnd = DBTime::CurDate() + DBTimeSpan(0, 23, 59, 59);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The order here fixes the meaning of Buttons[0] to Buttons[4], and the handlers bound further
    // down rely on it.
    const int arts[5] = {artPrevPage, artPrevRec, artNextRec, artNextPage, artParam};
    for (int i = 0; i < 5; ++i)
    {
        Buttons[i] = new wxBitmapButton(this, wxID_ANY, Art(arts[i]));
        row->Add(Buttons[i], 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    }
    PointChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(128, 32), Texts(35049, 35055));
    row->Add(PointChoice, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    KindChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(288, 32), Texts(35056, 35059));
    row->Add(KindChoice, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    progress = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(120, -1), wxGA_HORIZONTAL);
    row->Add(progress, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    StopButton = new wxButton(this, wxID_ANY, _W_(39003));
    StopButton->Disable();
    row->Add(StopButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    top->Add(row, 0, wxALL | wxEXPAND, 2);
    grafStat = new CGrafStat(this);
    top->Add(grafStat, 1, wxALL | wxEXPAND, 4);
    SetSizerAndFit(top);
    ShowChoices();

    Buttons[0]->Bind(wxEVT_BUTTON, &CGrafStatictic::OnBnClickedPrevPageGrafStat, this);
    Buttons[1]->Bind(wxEVT_BUTTON, &CGrafStatictic::OnBnClickedPrevRecGrafStat, this);
    Buttons[2]->Bind(wxEVT_BUTTON, &CGrafStatictic::OnBnClickedNextRecGrafStat, this);
    Buttons[3]->Bind(wxEVT_BUTTON, &CGrafStatictic::OnBnClickedNextPageGrafStat, this);
    Buttons[4]->Bind(wxEVT_BUTTON, &CGrafStatictic::OnBnClickedParamGrafStat, this);
    StopButton->Bind(wxEVT_BUTTON, &CGrafStatictic::OnBnClickedStop, this);
    PointChoice->Bind(wxEVT_CHOICE, &CGrafStatictic::OnCbnSelchangePoint, this);
    KindChoice->Bind(wxEVT_CHOICE, &CGrafStatictic::OnCbnSelchangeTypGraf, this);
    Bind(wxEVT_TIMER, &CGrafStatictic::OnBeginTimer, this, s_TimerId);
    Bind(TAVR_UPD_PROGRESS, &CGrafStatictic::OnUpdProgress, this);
    Bind(wxEVT_CLOSE_WINDOW, &CGrafStatictic::OnClose, this);
    CProgressPost::Register(this);
    // The first load waits for a timer event, so it runs from the event loop after construction
    // and can show progress, take a stop or end the dialog.
    m_Timer.Start(100);
}

CGrafStatictic::~CGrafStatictic()
{
    CProgressPost::Unregister(this);
    m_Timer.Stop();
}

// EndModal is valid only while the dialog runs modally. Otherwise the window is just hidden and
// the object remains for whoever created it.
void CGrafStatictic::Finish(int code)
{
    if (IsModal())
        EndModal(code);
    else
    {
        SetReturnCode(code);
        Hide();
    }
}

void CGrafStatictic::ShowChoices()
{
    // Interval indices go up to 10 but the choice has entries only for 0 to 6, so 7 to 10 show no
    // selection and `point` keeps its value.
    PointChoice->SetSelection(point >= 0 && point <= 6 ? point : wxNOT_FOUND);
    KindChoice->SetSelection(typGraf >= 0 && typGraf <= 3 ? typGraf : 0);
}

void CGrafStatictic::ReadChoices()
{
    // With nothing selected GetSelection gives -1, and Keep then returns the present interval.
    // Changing only the kind therefore does not lose an interval without an entry.
    point = CStatBars::Keep(PointChoice->GetSelection(), point);
    const int kind = KindChoice->GetSelection();
    if (kind >= 0 && kind <= 3)
        typGraf = kind;
}

void CGrafStatictic::OnBeginTimer(wxTimerEvent&)
{
    // The timer repeats by default. It is stopped first because the message box and the load can
    // let events through, and another tick would start this again.
    m_Timer.Stop();
    DBTime last;
    double period = 0;
    CTeam* team = lift != nullptr ? lift->TeamZ() : nullptr;
    if (team == nullptr || !team->ParamStatDriv(lift->m_IdDB, last, period) || last.IsEmpty() || last.Year() <= 1899)
    {
        TavrMessageBox(_W_(35060), wxT("Zandor"), wxOK | wxCENTRE, this);
        Finish(wxID_OK);
        return;
    }
    typGraf = 1;
    timeEnd = DayEnd(last);
    int days = 0;
    CStatBars::FromPeriod(period, point, days);
    // Whole days are shown: a last record on 10 March at 14:20 with days = 2 gives 8 March
    // 00:00:00 to 10 March 23:59:59.
    timeBegin = DayStart(last) - DBTimeSpan(days, 0, 0, 0);
    isData = true;
    Load();
    ShowChoices();
    grafStat->Refresh();
}

void CGrafStatictic::EnableControls(bool enable)
{
    // Stop is the opposite of the rest: it can be pressed only while a fetch runs.
    for (wxWindow* w : Buttons)
        w->Enable(enable);
    PointChoice->Enable(enable);
    KindChoice->Enable(enable);
    StopButton->Enable(!enable);
}

void CGrafStatictic::Load()
{
    // The session has one select buffer: clicks that arrive while a fetch waits are held
    // back by the disabled controls.
    m_Fetching = true;
    // Cleared before the series loads, since Open and Select refuse to work while a previous stop
    // is still marked.
    m_Cancelled = false;
    EnableControls(false);
    // The series calls back into this window through IStatSource, so the period must be final
    // before this line.
    samples.Load();
    EnableControls(true);
    m_Fetching = false;
    // A close asked for during the fetch is carried out here, once the series is no longer
    // working. The object still exists afterwards, so callers may go on to refresh it.
    if (m_CloseAsked)
        Finish(wxID_OK);
}

std::int64_t CGrafStatictic::PeriodLength() const
{
    // The end is inclusive, so one second is added: 8 March 00:00:00 to 10 March 23:59:59 counts
    // as 259200 seconds, not 259199. Paging back by that gives 5 to 7 March, with neither gap nor
    // overlap.
    return (timeEnd + DBTimeSpan(1)).GetTime() - timeBegin.GetTime();
}

void CGrafStatictic::Page(std::int64_t seconds)
{
    // The period must not move under a running fetch, because the series is loading for the times
    // it was given.
    if (m_Fetching)
        return;
    timeBegin += DBTimeSpan(seconds);
    timeEnd += DBTimeSpan(seconds);
    isData = true;
    Load();
    Refresh();
}

void CGrafStatictic::OnBnClickedPrevPageGrafStat(wxCommandEvent&)
{
    Page(-PeriodLength());
}

void CGrafStatictic::OnBnClickedNextPageGrafStat(wxCommandEvent&)
{
    Page(PeriodLength());
}

void CGrafStatictic::OnBnClickedPrevRecGrafStat(wxCommandEvent&)
{
    // One step is a day whatever the bar interval, so a period of several days overlaps the one
    // shown before.
    Page(-86400);
}

void CGrafStatictic::OnBnClickedNextRecGrafStat(wxCommandEvent&)
{
    Page(86400);
}

// Does not check for a running fetch itself; the caller has to, as the parameters button does.
void CGrafStatictic::TakeParams(const DBTime& begin, const DBTime& end, int kind, int newPoint)
{
    timeBegin = begin;
    timeEnd = end;
    typGraf = kind;
    point = newPoint;
    isData = true;
    ShowChoices();
    Load();
    Refresh();
}

void CGrafStatictic::OnBnClickedParamGrafStat(wxCommandEvent&)
{
    if (m_Fetching)
        return;
    // Both times stay unset until the dialog is accepted, and are used only then.
    DBTime begin, end;
    int kind = typGraf, newPoint = point;
    if (AskParams(*this, begin, end, kind, newPoint))
        TakeParams(begin, end, kind, newPoint);
}

void CGrafStatictic::OnBnClickedStop(wxCommandEvent&)
{
    if (!m_Fetching)
        return;
    // Set before the wait is ended, so that the code resuming after it already sees the stop:
    // Report then treats it as no failure, and further Open or Select calls are refused.
    m_Cancelled = true;
    if (auto* session = dynamic_cast<IStatSelect*>(CModelHost::Get().Session()))
        session->CancelSelect();
}

void CGrafStatictic::OnCbnSelchangePoint(wxCommandEvent&)
{
    ReadChoices();
    // No load is needed: a sample holds all four counters with its time and period, so another
    // interval or kind only sums the same samples differently.
    grafStat->Refresh();
}

void CGrafStatictic::OnCbnSelchangeTypGraf(wxCommandEvent&)
{
    ReadChoices();
    grafStat->Refresh();
}

void CGrafStatictic::OnUpdProgress(wxCommandEvent& event)
{
    // One 64-bit value carries both numbers, the record in the upper half and the total in the
    // lower: record 3 of 10 arrives as 3 * 4294967296 + 10.
    const long long extra = event.GetExtraLong();
    const int total = static_cast<int>(extra & 0xFFFFFFFF);
    const int record = static_cast<int>(extra >> 32);
    // The range is set only when the total changes. A total of zero or less leaves the old range
    // in place.
    if (total != rangeProgress && total > 0)
    {
        progress->SetRange(total);
        rangeProgress = total;
    }
    // Clamped to 0 up to the gauge's range, as a gauge does not accept values outside it.
    progress->SetValue(std::min(std::max(record, 0), progress->GetRange()));
}

void CGrafStatictic::OnClose(wxCloseEvent& event)
{
    // Closing during a fetch stops it; the window goes once the fetch has returned.
    if (m_Fetching)
    {
        // The series is still at work further up the call stack and uses this window, so ending it
        // is left to the tail of Load.
        m_CloseAsked = true;
        wxCommandEvent stop;
        OnBnClickedStop(stop);
        if (event.CanVeto())
            event.Veto();
        return;
    }
    Finish(wxID_OK);
}

// ---- the series' source: the team's statistics queries over the session -----------------

void CGrafStatictic::Period(DBTime& begin, DBTime& end)
{
    begin = timeBegin;
    end = timeEnd;
}

bool CGrafStatictic::Open(int& count, const DBTime& from, const DBTime& to)
{
    CTeam* team = lift != nullptr ? lift->TeamZ() : nullptr;
    // A refused or failed open thus starts from zero records. The tests below run left to right,
    // so a null team or a stop keeps the query from being sent.
    count = 0;
    // Stopped before the query went out: nothing more is asked.
    return team != nullptr && !m_Cancelled && team->OpenStatDriv(count, lift->m_IdDB, from, to);
}

bool CGrafStatictic::Select(int count, std::map<int, CMesDisp>& records, DBString& error, int& code)
{
    auto* session = dynamic_cast<IStatSelect*>(CModelHost::Get().Session());
    // Also catches a stop pressed between opening the query and fetching its records.
    if (session == nullptr || m_Cancelled)
    {
        error = _S_(34117);
        code = 0;
        return false;
    }
    // Zero matches no valid total, so the first progress event of this fetch sets the gauge's
    // range even if the total equals the last one.
    rangeProgress = 0;
    progress->SetValue(0);
    bool ok = true;
    try
    {
        // Needs a lift, which a successful Open guarantees. The pointer is converted to
        // wxEvtHandler before it becomes void*, because the class has several bases; a receiver
        // must cast back to that same type.
        session->GetStaticticSelect(lift->m_IdDB, count, static_cast<wxEvtHandler*>(this));
    }
    catch (const ErrorXML& e)
    {
        error = e.m_Text;
        code = e.m_Code;
        ok = false;
    }
    // Read after an exception too, so the caller gets the records the session holds along with the
    // error.
    records = session->Selection();
    return ok;
}

void CGrafStatictic::Close()
{
    if (CTeam* team = lift != nullptr ? lift->TeamZ() : nullptr)
        team->CloseStatDriv();
}

void CGrafStatictic::Report(const DBString& error, int code)
{
    // A fetch the operator stopped is no failure to show.
    if (m_Cancelled)
    {
        // The stop is reported under its own text with code 0, in place of the error the series
        // passed in.
        CModelHost::Get().PutErr(_S_(39006), 0, false);
        return;
    }
    CModelHost::Get().PutErr(error, code, true);
}

// ---- the parameters dialog ---------------------------------------------------------------

CParamGraf::CParamGraf(CGrafStatictic* window)
    : wxDialog(window, wxID_ANY, _W_(35061), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      owner(window), timeBegin(window->timeBegin), timeEnd(window->timeEnd), typGraf(window->typGraf),
      point(window->point)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    BeginPicker = new CDatePicker(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                       wxDP_DROPDOWN);
    EndPicker = new CDatePicker(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                     wxDP_DROPDOWN);
    // The validators find their control once it is whole.
    BeginPicker->SetValidator(DateValidator(&timeBegin));
    // The validator keeps a pointer to the dialog's own member, so the transfers read and write
    // these copies and not the window's period.
    EndPicker->SetValidator(DateValidator(&timeEnd));
    row->Add(BeginPicker, 0, wxALL, 4);
    row->Add(EndPicker, 0, wxALL, 4);
    PointChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(128, 32), Texts(35049, 35055));
    row->Add(PointChoice, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    KindChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(288, 32), Texts(35056, 35059));
    row->Add(KindChoice, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    top->Add(row, 0, wxALL | wxEXPAND, 1);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_ANY, _W_(30555));
    ok->SetDefault();
    auto* cancel = new wxButton(this, wxID_ANY, _W_(30074));
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(cancel, 0, wxALL, 4);
    top->Add(buttons, 0, wxALL | wxEXPAND, 1);
    SetSizerAndFit(top);
    // Fills the pickers from the two times, so it must come after both validators are set.
    TransferDataToWindow();
    // An interval the choice has no entry for shows no selection and is kept.
    PointChoice->SetSelection(point >= 0 && point <= 6 ? point : wxNOT_FOUND);
    KindChoice->SetSelection(typGraf >= 0 && typGraf <= 3 ? typGraf : 0);
    ok->Bind(wxEVT_BUTTON, &CParamGraf::OnOK, this);
    cancel->Bind(wxEVT_BUTTON, &CParamGraf::OnCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &CParamGraf::OnClose, this);
}

void CParamGraf::Finish(int code)
{
    if (IsModal())
        EndModal(code);
    else
    {
        SetReturnCode(code);
        Hide();
    }
}

void CParamGraf::OnOK(wxCommandEvent&)
{
    // The transfer overwrites timeBegin and timeEnd with the picked dates; if either step fails
    // the dialog stays open.
    if (!Validate() || !TransferDataFromWindow())
        return;
    point = CStatBars::Keep(PointChoice->GetSelection(), point);
    if (const int kind = KindChoice->GetSelection(); kind >= 0)
        typGraf = kind;
    // A picked date is a whole day: from its start to its last second.
    timeBegin = DayStart(timeBegin);
    timeEnd = DayEnd(timeEnd);
    // After rounding to whole days this holds only when the first day is later than the last. The
    // same day in both pickers is a valid period of one day.
    if (timeBegin.GetTime() > timeEnd.GetTime())
    {
        TavrMessageBox(_W_(35006), wxT("Zandor"), wxOK | wxCENTRE, this);
        return;
    }
    Finish(wxID_OK);
}

void CParamGraf::OnCancel(wxCommandEvent&)
{
    Finish(wxID_CANCEL);
}

// Closing by the frame counts as cancel, so AskParams returns false and the window's period stays.
void CParamGraf::OnClose(wxCloseEvent&)
{
    Finish(wxID_CANCEL);
}
