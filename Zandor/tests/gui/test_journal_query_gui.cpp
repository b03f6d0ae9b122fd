// The journal query, the operator message and the drive statistics of the running console
// against the stand-in dispatch server: a query lists exactly the records the server serves
// and sends the filter as the dialog shows it; a failed query or a lost record says so and
// leaves the dialog usable; an operator message reaches the server's journal with its flags,
// icon and code; the statistics window fetches only what the period adds, asks again for
// records lost on the way, can be stopped, and keeps its interval when the choice has none.
#include "journal/DatePicker.h"
#include "journal/OperMsg.h"
#include "journal/SelEvent.h"
#include "journal/StatWindow.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"
#include "DispServer.h"

#include "ConsoleWindowsFixture.h"
#include "test_frame_support.h"

#include <wx/bmpbuttn.h>
#include <wx/dateevt.h>
#include <wx/regex.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/stattext.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/gauge.h>
#include <wx/imagpng.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The session's clock running ten times faster, so that a request nobody answers gives up
// within a second and a half.
class FastClock : public CDispClock
{
public:
    time_t Time() override
    {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_Start);
        return m_Base + static_cast<time_t>(ms.count() / 100);
    }

private:
    time_t m_Base = ::time(nullptr);
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
};

// Runs `act` once on the window thread after `ms`, from inside whatever wait is running.
class Later : public wxTimer
{
public:
    Later(int ms, std::function<void()> act) : m_Act(std::move(act)) { StartOnce(ms); }
    void Notify() override { m_Act(); }

private:
    std::function<void()> m_Act;
};

class JournalQuery : public ConsoleWindows
{
protected:
    // A clock given to the session lives until the session has stopped: its receive thread
    // may be reading it up to then.
    FastClock fast;
    void Serve(const std::string& line) { ASSERT_EQ(live.server->Execute(line).substr(0, 2), "OK") << line; }
    CLift* Lift(int id) { return static_cast<CLift*>(Team()->FindLift(id)); }
    // Chooses the event entry that starts with the code.
    static void ChooseEvent(SelEvent& d, const wxString& prefix)
    {
        for (unsigned i = 0; i < d.EventBox->GetCount(); ++i)
            if (d.EventBox->GetString(i).StartsWith(prefix))
            {
                d.EventBox->SetSelection(static_cast<int>(i));
                return;
            }
        FAIL() << "no event " << prefix;
    }
    static std::vector<wxString> Texts(SelEvent& d)
    {
        std::vector<wxString> v;
        for (long row = 0; row < d.List->GetItemCount(); ++row)
            v.push_back(d.List->GetItemText(row, 3));
        return v;
    }
    void Select(SelEvent& d)
    {
        wxCommandEvent ev(wxEVT_BUTTON);
        d.OnBnClickedSelect(ev);
    }
};

TEST_F(JournalQuery, OneKindOfRecordOverAPeriodListsExactlyTheServedRecords)
{
    Connect();
    Start();
    // Dispatcher calls (code 148) of lift 1003 within the week, one ten days ago, one of another lift,
    // another kind, an operator note and a record not for listing.
    Serve("record lift=1003 code=148 flags=2 icon=1 ago=7200 text=\"Call A\"");
    Serve("record lift=1003 code=148 flags=6 icon=1 ago=3600 text=\"Call B\"");
    Serve("record lift=1003 code=148 flags=0 icon=1 ago=600 text=\"Call C\"");
    Serve("record lift=1003 code=148 flags=2 icon=1 ago=864000 text=\"Old call\"");
    Serve("record lift=1004 code=148 flags=2 icon=1 ago=600 text=\"Other lift\"");
    Serve("record lift=1003 code=133 flags=2 icon=6 ago=600 text=\"Door\"");
    Serve("record lift=1003 code=148 flags=0x80000002 icon=1 ago=300 text=\"Hidden\"");

    CLift* lift = Lift(1003);
    ASSERT_NE(lift, nullptr);
    SelEvent d(lift, windows->Frame(), Team());
    EXPECT_EQ(d.GetTitle(), toWxString(lift->RAdr()));
    ChooseEvent(d, wxT("148 "));
    Select(d);
    EXPECT_EQ(Texts(d), (std::vector<wxString>{wxT("Call A"), wxT("Call B"), wxT("Call C")}));
    EXPECT_EQ(d.m_Count, 4);  // the hidden record is found but not listed
    EXPECT_TRUE(d.SelectButton->IsEnabled());
    EXPECT_FALSE(d.StopButton->IsEnabled());

    // What went to the server: the week up to the end of today, lift, code, no filter bits.
    const CDispJournal::LogQuery q = live.server->Journal().LogQueries().back();
    EXPECT_EQ(q.m_Lift, 1003);
    EXPECT_EQ(q.m_Code, 148);
    EXPECT_EQ(q.m_Mask, 0);
    EXPECT_EQ(q.m_Value, 0);
    EXPECT_EQ(q.m_Key, 0);
    EXPECT_EQ(q.m_From.GetTime(), (DBTime::CurDate() - DBTimeSpan(7, 0, 0, 0)).GetTime());
    EXPECT_EQ(q.m_To.GetTime(), (DBTime::CurDate() + DBTimeSpan(0, 23, 59, 59)).GetTime());

    // Rows: the picture of a call that appeared, with a key, reset.
    EXPECT_EQ(d.List->GetItemText(0, 2), _W_(42000));
    EXPECT_EQ(d.List->GetItemText(0, 1), toWxString(lift->m_ID));
    // Sorting by the text column, descending input: ascending after a click, and again.
    d.List->SortBy(3);
    EXPECT_EQ(Texts(d).front(), wxT("Call A"));
    d.List->SortBy(0);
    EXPECT_EQ(Texts(d).back(), wxT("Call C"));

    // Operator records that were reset: mask 3, value 1 (an operator's record); all
    // dispatchers: bit 31.
    d.SourceBox->SetSelection(2);
    d.StatusBox->SetSelection(3);
    d.AllBox->SetValue(true);
    Select(d);
    const CDispJournal::LogQuery q2 = live.server->Journal().LogQueries().back();
    EXPECT_EQ(static_cast<uint32_t>(q2.m_Mask), 0x80000003u);
    EXPECT_EQ(static_cast<uint32_t>(q2.m_Value), 0x80000001u);
    EXPECT_EQ(d.List->GetItemCount(), 0);
}

// Each source choice lists what its label says from the server's journal, where an
// operator's record carries flag bit 0 as the operator message writes it (flags 3).
TEST_F(JournalQuery, EachSourceChoiceListsItsOwnRecords)
{
    Connect();
    Start();
    Serve("record lift=1003 code=148 flags=2 icon=1 ago=7200 text=\"Lift appeared\"");
    Serve("record lift=1003 code=148 flags=0 icon=1 ago=3600 text=\"Lift reset\"");
    Serve("record lift=1003 code=44 flags=3 icon=0 ago=1800 text=\"Operator note\"");
    Serve("record lift=1003 code=44 flags=1 icon=0 ago=900 text=\"Operator reset\"");

    SelEvent d(Lift(1003), windows->Frame(), Team());
    const struct
    {
        int source, status;
        std::vector<wxString> listed;
    } cases[] = {
        {0, 0, {wxT("Lift appeared"), wxT("Lift reset"), wxT("Operator note"), wxT("Operator reset")}},
        {1, 0, {wxT("Lift appeared"), wxT("Lift reset")}},
        {2, 0, {wxT("Operator note"), wxT("Operator reset")}},
        {1, 1, {wxT("Lift appeared")}},
        {2, 3, {wxT("Operator reset")}},
    };
    for (const auto& c : cases)
    {
        d.SourceBox->SetSelection(c.source);
        d.StatusBox->SetSelection(c.status);
        Select(d);
        std::vector<wxString> got = Texts(d);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.listed) << "source " << c.source << " status " << c.status;
    }
}

// The server keeps one journal query a session. While a window's query holds it, the
// console's own fetch of what a silence hid leaves it alone (it would replace the window's
// query, whose next records would then be the fetch's) and is asked again later.
TEST_F(JournalQuery, TheConsolesOwnFetchLeavesAWindowsQueryAlone)
{
    Connect();
    Start();
    Serve("record lift=1003 code=148 flags=2 icon=1 ago=60 text=\"One\"");
    auto& session = console->SessionObj();
    const size_t before = live.server->Journal().LogQueries().size();
    const CStalePicture::Moment now = session.Now();
    using std::chrono::seconds;
    session.HoldJournal(true);
    EXPECT_FALSE(session.FetchEvents(now - seconds(120), now));
    EXPECT_EQ(live.server->Journal().LogQueries().size(), before);
    session.HoldJournal(false);
    EXPECT_TRUE(session.FetchEvents(now - seconds(120), now));
    EXPECT_EQ(live.server->Journal().LogQueries().size(), before + 1);

    // A fetch under way gives the query up to a window before its next record, and says it
    // did not end (the span is asked again whole).
    for (int i = 0; i < 300; ++i)
        Serve("record lift=1003 code=148 flags=2 icon=1 ago=30 text=\"Many\"");
    const int served = live.server->CountReceived(CMesDisp::mesGetEventLog);
    bool fetched = true;
    std::thread fetch([&] { fetched = session.FetchEvents(now - seconds(120), now + seconds(60)); });
    ASSERT_TRUE(Until([&] { return live.server->CountReceived(CMesDisp::mesGetEventLog) > served; }));
    session.HoldJournal(true);
    const int atHold = live.server->CountReceived(CMesDisp::mesGetEventLog);
    fetch.join();
    EXPECT_FALSE(fetched);
    EXPECT_LE(live.server->CountReceived(CMesDisp::mesGetEventLog), atHold + 1) << "the record in flight at most";
    EXPECT_LT(live.server->CountReceived(CMesDisp::mesGetEventLog) - served, 300);
    session.HoldJournal(false);
}

TEST_F(JournalQuery, AFailedQueryOrALostRecordSaysSoAndTheDialogStaysUsable)
{
    Connect();
    Start();
    console->SessionObj().SetClock(&fast);
    Serve("record lift=1003 code=148 flags=2 icon=1 ago=60 text=\"One\"");
    Serve("record lift=1003 code=148 flags=2 icon=1 ago=50 text=\"Two\"");
    Serve("record lift=1003 code=148 flags=2 icon=1 ago=40 text=\"Three\"");
    SelEvent d(nullptr, windows->Frame(), Team());
    EXPECT_EQ(d.GetTitle(), _W_(35008));
    ChooseEvent(d, wxT("148 "));

    // The second record never comes: the others are listed and the operator is told.
    Serve("journal miss=2");
    {
        TavrMessageBoxScript boxes;
        Select(d);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.LastText(), wxString::Format(_W_(39001), 1, 3));
    }
    EXPECT_EQ(Texts(d), (std::vector<wxString>{wxT("One"), wxT("Three")}));
    EXPECT_TRUE(d.SelectButton->IsEnabled());

    // The server refuses the query: said so, the previous rows stay.
    Serve("openlog result=1 count=0");
    {
        TavrMessageBoxScript boxes;
        Select(d);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.LastText(), _W_(39000));
    }
    EXPECT_EQ(d.List->GetItemCount(), 2);
    EXPECT_TRUE(d.EventBox->IsEnabled());
    console->SessionObj().SetClock(nullptr);
}

TEST_F(JournalQuery, TheFetchingCanBeStopped)
{
    Connect();
    Start();
    for (int i = 0; i < 40; ++i)
        Serve("record lift=1003 code=148 flags=2 icon=1 ago=" + std::to_string(100 + i) + " text=\"R\"");
    SelEvent d(nullptr, windows->Frame(), Team());
    d.Show();
    // Stopped from inside the fetch, as the operator's click would arrive there.
    bool busy = false;
    int rowsAtStop = -1;
    Later stop(5, [&] {
        busy = d.Busy();
        rowsAtStop = d.List->GetItemCount();
        wxCommandEvent ev(wxEVT_BUTTON);
        d.OnBnClickedStop(ev);
    });
    // The close box during the fetch is refused.
    Later closing(6, [&] {
        wxCloseEvent close(wxEVT_CLOSE_WINDOW);
        close.SetCanVeto(true);
        d.OnClose(close);
        EXPECT_TRUE(close.GetVeto() || !d.Busy());
    });
    Select(d);
    ASSERT_TRUE(busy);
    {
        EXPECT_LT(d.List->GetItemCount(), d.m_Count);
        EXPECT_GE(d.List->GetItemCount(), rowsAtStop);
        EXPECT_EQ(d.Fetched->GetLabel(), wxString::Format(_W_(39002), d.List->GetItemCount(), d.m_Count));
    }
    EXPECT_TRUE(d.SelectButton->IsEnabled());
    d.Hide();
}

// ---- operator messages -------------------------------------------------------------------

TEST_F(JournalQuery, AnOperatorMessageArrivesWithItsFlagsIconAndCode)
{
    Connect();
    Start();
    CLift* lift = Lift(1005);
    ASSERT_NE(lift, nullptr);
    // The dialog the lift's command opens, run modally; reason 5 chosen and saved.
    Later save(50, [&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<COperMsg*>(w); d != nullptr && d->IsModal())
            {
                d->Box->SetSelection(4);
                wxCommandEvent ev(wxEVT_BUTTON);
                d->OnOK(ev);
            }
    });
    const int result = CLiftDialogs::Get().OperMsg(windows->Frame(), lift->m_IdDB);
    EXPECT_EQ(result, wxID_OK);
    ASSERT_TRUE(Until([&] {
        for (const auto& r : live.server->Journal().Records())
            if (r.m_Num == 44)
                return true;
        return false;
    }));
    CDispJournal::Record got;
    for (const auto& r : live.server->Journal().Records())
        if (r.m_Num == 44)
            got = r;
    EXPECT_EQ(got.m_Flags, 3);
    EXPECT_EQ(got.m_Icon, 11);
    EXPECT_EQ(got.m_Lift, 1005);
    EXPECT_EQ(got.m_Text, _S_(35071));
    EXPECT_EQ(got.m_Text.substr(0, 2), DBString(L"5."));
    EXPECT_EQ(got.m_User, "disp");

    // Cancel writes nothing; the frame's command writes a record of no lift.
    const size_t before = live.server->Journal().Records().size();
    Later cancel(50, [&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<COperMsg*>(w); d != nullptr && d->IsModal())
            {
                wxCommandEvent ev(wxEVT_BUTTON);
                d->OnCancel(ev);
            }
    });
    EXPECT_EQ(CLiftDialogs::Get().OperMsg(windows->Frame(), 0), wxID_CANCEL);
    Pump();
    EXPECT_EQ(live.server->Journal().Records().size(), before);
}

TEST_F(JournalQuery, AnUnsentMessageIsToldAboutNotHidden)
{
    Connect();
    Start();
    COperMsg d(windows->Frame(), 0, [](int, int, int, int, const DBString&) { return false; });
    d.Box->SetValue(wxT("Any text"));
    TavrMessageBoxScript boxes;
    wxCommandEvent ev(wxEVT_BUTTON);
    d.OnOK(ev);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), _W_(39005));
    EXPECT_EQ(d.GetReturnCode(), wxID_OK);
}

// ---- drive statistics --------------------------------------------------------------------

class DriveStatistics : public JournalQuery
{
protected:
    // The window over the lift, its start step run.
    std::unique_ptr<CGrafStatictic> Open(CLift* lift)
    {
        auto w = std::make_unique<CGrafStatictic>(lift, windows->Frame());
        w->m_Timer.Stop();
        w->Show();
        wxTimerEvent tick(w->m_Timer);
        w->OnBeginTimer(tick);
        return w;
    }
    std::vector<CDispJournal::StatQuery> Queries() { return live.server->Journal().StatQueries(); }
};

TEST_F(DriveStatistics, TheStartStepChoosesTheBarsAndDayForwardFetchesOnlyTheNewDay)
{
    Connect();
    Start();
    Serve("stat lift=1003 period=3600 last=\"2024-03-12 23:00:00\" days=20");
    CLift* lift = Lift(1003);
    auto w = Open(lift);
    // Hourly records: hourly bars over three days ending on the latest record's day, the
    // number of starts drawn.
    EXPECT_EQ(w->point, 0);
    EXPECT_EQ(w->typGraf, 1);
    EXPECT_EQ(w->timeBegin.GetTime(), DBTime(2024, 3, 10, 0, 0, 0).GetTime());
    EXPECT_EQ(w->timeEnd.GetTime(), DBTime(2024, 3, 12, 23, 59, 59).GetTime());
    ASSERT_EQ(Queries().size(), 1u);
    EXPECT_EQ(w->samples.Size(), 71u);
    // The progress events reached the gauge.
    Pump();
    EXPECT_EQ(w->rangeProgress, 72);
    EXPECT_EQ(w->progress->GetValue(), 72);

    // An earlier period of three days, then a day forward: only the new day is fetched.
    w->TakeParams(DBTime(2024, 3, 2, 0, 0, 0), DBTime(2024, 3, 4, 23, 59, 59), 0, 0);
    ASSERT_EQ(Queries().size(), 2u);
    wxCommandEvent ev(wxEVT_BUTTON);
    w->OnBnClickedNextRecGrafStat(ev);
    ASSERT_EQ(Queries().size(), 3u);
    EXPECT_EQ(Queries().back().m_From.GetTime(), DBTime(2024, 3, 5, 0, 0, 0).GetTime());
    EXPECT_EQ(Queries().back().m_To.GetTime(), DBTime(2024, 3, 5, 23, 59, 59).GetTime());
    EXPECT_EQ(w->timeBegin.GetTime(), DBTime(2024, 3, 3, 0, 0, 0).GetTime());
    // A day back stays inside what was fetched: nothing is asked.
    w->OnBnClickedPrevRecGrafStat(ev);
    EXPECT_EQ(Queries().size(), 3u);
    // A page back fetches the three days before.
    w->OnBnClickedPrevPageGrafStat(ev);
    ASSERT_EQ(Queries().size(), 4u);
    EXPECT_EQ(Queries().back().m_From.GetTime(), DBTime(2024, 2, 28, 0, 0, 0).GetTime());

    // A choice of interval or kind redraws without fetching.
    w->KindChoice->SetSelection(2);
    wxCommandEvent choice(wxEVT_CHOICE);
    w->OnCbnSelchangeTypGraf(choice);
    EXPECT_EQ(w->typGraf, 2);
    EXPECT_EQ(Queries().size(), 4u);

    // The chart draws (into memory here).
    wxBitmap bmp(700, 400);
    wxMemoryDC dc(bmp);
    w->grafStat->OnDraw(dc);
    w->Hide();
}

TEST_F(DriveStatistics, RecordsLostOnTheWayAreAskedForAgain)
{
    Connect();
    Start();
    Serve("stat lift=1004 period=1800 last=\"2024-03-12 23:30:00\" days=5");
    Serve("stat miss=3,10,47");
    auto w = Open(Lift(1004));
    // 30-minute records: 30-minute bars (no entry in the choice) over two days.
    EXPECT_EQ(w->point, 7);
    EXPECT_EQ(w->PointChoice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(w->samples.Size(), 95u);  // 96 records, all of them in the end
    EXPECT_GE(live.server->CountReceived(CMesDisp::mesGetStatist), 4);
    // The kind choice read back keeps the interval the choice cannot show.
    wxCommandEvent choice(wxEVT_CHOICE);
    w->OnCbnSelchangeTypGraf(choice);
    EXPECT_EQ(w->point, 7);
    w->Hide();
}

TEST_F(DriveStatistics, ATimeoutSaysSoAndAStopIsQuiet)
{
    Connect();
    Start();
    console->SessionObj().SetSelectionLimit(1);
    Serve("stat lift=1003 period=3600 last=\"2024-03-12 23:00:00\" days=5");
    Serve("silent types=35");
    {
        TavrMessageBoxScript boxes;
        auto w = Open(Lift(1003));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.LastText().Find(_W_(34117)), wxNOT_FOUND);
        EXPECT_EQ(w->samples.Size(), 0u);
        EXPECT_TRUE(w->Buttons[2]->IsEnabled());
        EXPECT_FALSE(w->Fetching());
        w->Hide();
    }
    console->SessionObj().SetSelectionLimit(15);
    {
        TavrMessageBoxScript boxes;
        auto w = std::make_unique<CGrafStatictic>(Lift(1003), windows->Frame());
        w->m_Timer.Stop();
        Later stop(300, [&] {
            EXPECT_TRUE(w->Fetching());
            EXPECT_FALSE(w->Buttons[2]->IsEnabled());
            wxCommandEvent ev(wxEVT_BUTTON);
            w->OnBnClickedStop(ev);
        });
        const auto started = std::chrono::steady_clock::now();
        wxTimerEvent tick(w->m_Timer);
        w->OnBeginTimer(tick);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_TRUE(w->Buttons[2]->IsEnabled());
    }
    Serve("silent types=");
}

TEST_F(DriveStatistics, NoDataClosesTheWindowAndTheParametersRefuseAnEndBeforeTheStart)
{
    Connect();
    Start();
    Serve("stat lift=1006 period=600 none=1");
    {
        TavrMessageBoxScript boxes;
        auto w = Open(Lift(1006));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.LastText(), _W_(35060));
        EXPECT_FALSE(w->IsShown());
        EXPECT_EQ(Queries().size(), 0u);
    }
    Serve("stat lift=1003 period=900 last=\"2024-03-12 23:45:00\" days=2");
    auto w = Open(Lift(1003));
    EXPECT_EQ(w->point, 9);  // 15 minutes, one day
    CParamGraf p(w.get());
    EXPECT_EQ(p.PointChoice->GetSelection(), wxNOT_FOUND);
    p.timeBegin = DBTime(2024, 3, 12, 0, 0, 0);
    p.TransferDataToWindow();
    p.EndPicker->SetValue(wxDateTime(1, wxDateTime::Mar, 2024));
    {
        TavrMessageBoxScript boxes;
        wxCommandEvent ev(wxEVT_BUTTON);
        p.OnOK(ev);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.LastText(), _W_(35006));
    }
    // The same day is accepted; the interval without an entry is kept.
    p.EndPicker->SetValue(wxDateTime(12, wxDateTime::Mar, 2024));
    wxCommandEvent ev(wxEVT_BUTTON);
    p.OnOK(ev);
    EXPECT_EQ(p.GetReturnCode(), wxID_OK);
    EXPECT_EQ(p.point, 9);
    EXPECT_EQ(p.timeEnd.GetTime(), DBTime(2024, 3, 12, 23, 59, 59).GetTime());
    w->Hide();
}

// ---- the date fields ----------------------------------------------------------------------

// The period's dates read day.month.year in English as in Russian, as the console's lists
// write them; what the dispatcher types or picks in the calendar goes out as the picker's
// event, and a text that is no date gives way to the date it replaced.
TEST(DateField, DayMonthYearInEitherLanguageTypedOrPicked)
{
    frametest::LoadTables();
    for (const bool english : {true, false})
    {
        SCOPED_TRACE(english ? "English" : "Russian");
        g_StringENU = english;
        SelEvent query(nullptr, nullptr, nullptr);
        EXPECT_TRUE(wxRegEx("^[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}$").Matches(query.BeginPicker->Combo()->GetValue()))
            << query.BeginPicker->Combo()->GetValue();
    }
    g_StringENU = true;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "dates");
    auto* picker = new CDatePicker(frame, wxID_ANY, wxDateTime(19, wxDateTime::Dec, 2026));
    frame->Show();
    zandorgui::Pump();
    std::vector<wxDateTime> changes;
    picker->Bind(wxEVT_DATE_CHANGED, [&](wxDateEvent& e) { changes.push_back(e.GetDate()); });
    wxTextCtrl* text = picker->Combo()->GetTextCtrl();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValue(), "19.12.2026");
    EXPECT_GE(picker->GetBestSize().x, picker->Combo()->GetButtonSize().x + text->GetTextExtent("19.12.2026").x);
    auto leave = [&] {
        wxFocusEvent out(wxEVT_KILL_FOCUS, text->GetId());
        out.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(out);
    };

    text->SetValue("1.2.2026");  // as typed
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].IsSameDate(wxDateTime(1, wxDateTime::Feb, 2026)));
    leave();
    EXPECT_EQ(text->GetValue(), "01.02.2026");
    text->SetValue("31.02.20");  // half a date: nothing yet, and given up on leaving
    EXPECT_EQ(changes.size(), 1u);
    leave();
    EXPECT_EQ(text->GetValue(), "01.02.2026");
    EXPECT_TRUE(picker->GetValue().IsSameDate(wxDateTime(1, wxDateTime::Feb, 2026)));

    picker->Picked(wxDateTime(5, wxDateTime::Mar, 2026));  // a day of the calendar
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(text->GetValue(), "05.03.2026");
    picker->SetValue(wxDateTime(7, wxDateTime::Mar, 2026));  // the program's own: no event
    EXPECT_EQ(changes.size(), 2u);

    // The validators take it for a date picker.
    DBTime t(2024, 3, 12, 0, 0, 0);
    picker->SetValidator(DateValidator(&t));
    ASSERT_TRUE(picker->GetValidator()->TransferToWindow());
    EXPECT_EQ(text->GetValue(), "12.03.2024");
    text->SetValue("13.03.2024");
    EXPECT_TRUE(picker->GetValidator()->Validate(frame));
    ASSERT_TRUE(picker->GetValidator()->TransferFromWindow());
    EXPECT_EQ(t.GetTime(), DBTime(2024, 3, 13, 0, 0, 0).GetTime());
    frame->Destroy();
    zandorgui::Pump();
}

// ---- pictures ----------------------------------------------------------------------------


class QueryShots : public DriveStatistics
{
protected:
    void Shots(bool english)
    {
        const char* dir = StartForShots(english);
        if (dir == nullptr)
            GTEST_SKIP() << "JOURNAL_SHOT_DIR not set";
        Serve("records count=60 days=6 seed=7");
        Serve("stat lift=1003 period=3600 days=10");
        const std::string lang = english ? "en" : "ru";
        {
            SelEvent d(nullptr, windows->Frame(), Team());
            d.Show();
            Select(d);
            SaveScreen(&d, std::string(dir) + "/query-" + lang + ".png");
            d.Hide();
        }
        {
            // The chart as it draws itself (an off-screen picture: the screen of a second
            // dialog under Xvfb without a window manager is not reliable).
            auto w = Open(Lift(1003));
            w->SetSize(900, 500);
            EXPECT_GT(w->samples.Size(), 0u);
            const wxSize size = w->grafStat->GetClientSize();
            wxBitmap chart(size);
            {
                wxMemoryDC dc(chart);
                dc.SetBackground(*wxWHITE_BRUSH);
                dc.Clear();
                w->grafStat->OnDraw(dc);
            }
            EXPECT_TRUE(chart.SaveFile(wxString::FromUTF8(std::string(dir) + "/chart-" + lang + ".png"),
                                       wxBITMAP_TYPE_PNG));
            w->Hide();
        }
        g_StringENU = true;
    }
};

TEST_F(QueryShots, English)
{
    Shots(true);
}

TEST_F(QueryShots, Russian)
{
    Shots(false);
}

}  // namespace
