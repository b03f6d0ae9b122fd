// The connect sheet under Xvfb: the pages driven through their controls and events, the
// connect run against scripted connectors (succeeding, failing, stalled in the login, and
// one that waits for the window thread), message boxes caught by the script.
#include "disp/ConnectCFG.h"
#include "ZandorArgs.h"
#include "ZandorStrings.h"
#include "ZandorThreads.h"
#include "connect/ConnectEnv.h"
#include "connect/ConnectPanel.h"
#include "connect/ConnectSeam.h"
#include "connect/ConnectSheet.h"
#include "connect/ParamConnectPanel.h"
#include "connect/ParamGeneralPanel.h"
#include "connect/TestVoicePanel.h"
#include "support/ZandorTestSupport.h"
#include "ZandorGuiToolkit.h"

#include "base/AppStart.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include "ui/OnOffPassWD.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/editlbox.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace {

using zandorgui::Pump;
using zandorgui::PumpOnce;

// Runs the window thread's events until `done` holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
{
    // The deadline is fixed once, on a clock that changes of the system time don't move. The
    // condition is tested before the clock, so one that already holds returns true with nothing
    // pumped, and one that came true during the last round still counts.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // The events run here, on the test's own thread, so a condition may read controls
        // directly. The 5 ms sleep leaves time to the worker thread; without it the loop would
        // spin on one core until the deadline.
        PumpOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A connector that plays the server session.
class FakeConnector : public IConsoleConnector
{
public:
    // What the next Connect does. A test sets it before it starts the connect, because the worker
    // reads it once on entering Connect.
    enum class typMode
    {
        Succeed,
        Fail,
        Stall,        // waits in the login until cancelled
        AskWindow,    // waits for the window thread (as a question box does), then stalls
    };

    // These are atomic because the worker running Connect and the test's window thread touch them
    // at the same time. The counters are never reset; each test gets a fresh connector with its
    // fixture.
    std::atomic<typMode> Mode{typMode::Fail};
    std::atomic<int> Requests{0};
    std::atomic<int> Connects{0};
    std::atomic<int> Cancels{0};
    std::atomic<bool> Waiting{false};  // inside Connect, waiting
    std::atomic<bool> AskedWindow{false};
    // A plain struct without a lock: the tests read it right after the click that starts a
    // connect, so the request has to be handed over before the click's handler returns.
    ConnectRequest Last;

    // Takes back the cancel of an earlier run; otherwise a second stalled Connect would end at
    // once. It must come before Connect, which doesn't touch the flag itself, so a cancel that
    // arrives between the two calls is kept.
    void SetConnectRequest(const ConnectRequest& request) override
    {
        Last = request;
        ++Requests;
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Cancel = false;
    }

    // Runs on the worker thread and reports through the observer. Only Succeed returns true; a
    // stalled login ends as a failed connect, whether it was cancelled or ran out of time.
    bool Connect(IConnectObserver* observer) override
    {
        ++Connects;
        observer->PostTitle(DBString("127.0.0.1"));
        bool connected = false;
        switch (Mode.load()) {
        case typMode::Succeed:
            connected = true;
            break;
        case typMode::Fail:
            break;
        case typMode::AskWindow: {
            // A promise can only be moved, while the callable handed to the event queue has to be
            // copyable, so the lambda holds it through a shared pointer.
            auto answer = std::make_shared<std::promise<int>>();
            std::future<int> result = answer->get_future();
            wxTheApp->CallAfter([answer] { answer->set_value(1); });
            // Set only after the call has been queued: a test that sees the flag knows that the
            // worker can't go on until the window thread runs its events.
            AskedWindow = true;
            // This wait has no time limit. If the window thread in turn waited for the worker,
            // neither would ever continue.
            result.get();
            // With its answer the worker goes on into the stall. If the cancel came while it was
            // waiting for the answer, m_Cancel is already set and the stall ends immediately.
            [[fallthrough]];
        }
        case typMode::Stall: {
            // The lock is held from here to the end of the stall except while waiting, so a
            // CancelConnect falls either before the wait, where the predicate sees the flag, or
            // into it, where the notification wakes it. None is lost.
            std::unique_lock<std::mutex> lock(m_Lock);
            Waiting = true;
            // The 20 seconds only keep a forgotten cancel from blocking the worker for good. They
            // are longer than the tests' own limits of 3 and 5 seconds, so a cancel that fails to
            // arrive shows up as a failed wait in the test.
            m_Wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_Cancel; });
            Waiting = false;
            break;
        }
        }
        // Posted on every way out, after success as well as after a cancel, so the last title of a
        // run is the plain program name.
        observer->PostTitle(DBString("Zandor"));
        return connected;
    }

    // Only sets the flag and wakes the worker; it doesn't wait for Connect to return. The flag
    // stays set until the next SetConnectRequest.
    void CancelConnect() override
    {
        ++Cancels;
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Cancel = true;
        m_Wake.notify_all();
    }

    DBString ServerAddressText() const override { return DBString("127.0.0.1"); }

private:
    // Guards m_Cancel, which is written by the cancelling thread and read by the stalled worker.
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    bool m_Cancel = false;
};

// A connection list that keeps its reports instead of showing them.
class TestList : public CConnectCFG
{
public:
    // Both overrides record the text and return, so a list that reports a problem can't stop a
    // test with a window.
    void BadPut(const DBString& text) override { Reports.push_back(text.ToStr()); }
    void BadPutErr(const DBString& text, int) override { Reports.push_back(text.ToStr()); }
    std::vector<std::string> Reports;
};

// Each test gets its own list, arguments, pool, connector and home folder, tied together by m_Env.
// A test first fills the list and the arguments, then calls Open, then drives the pages with
// synthetic events and pumps. Only m_Sheet is created later, and it stays null in a test that
// builds its own sheet.
class ConnectSheetGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The string tables are shared by the whole process, so they are reset here and again in
        // TearDown. They have to be filled before a sheet is made, and the tests look up the
        // expected messages in them with _W_.
        zandortest::ResetStringTables();
        CAppStart::FillLibTables();
        Zandor_rc();
        ZandorENU_rc();
        m_List.XMLCreate();
        // The environment holds plain pointers to the fixture's members. Tests may go on changing
        // the list and the arguments through their own names until the sheet is opened.
        m_Env.List = &m_List;
        m_Env.Args = &m_Args;
        m_Env.Pool = &m_Pool;
        m_Env.Connector = &m_Connector;
        m_Env.ListFile = m_Home.Path() + "/ConnectionList.xml";
    }

    void TearDown() override
    {
        // Null when a test ended before Open or built its sheet on the stack.
        if (m_Sheet != nullptr) {
            // A test that failed halfway may leave a worker inside Connect, still reporting to the
            // page. It is cancelled and its end pumped through before the sheet goes; pumping also
            // answers a worker that waits for the window thread.
            if (m_Sheet->PanelConnect()->IsConnecting()) {
                m_Connector.CancelConnect();
                PumpUntil([this] { return !m_Sheet->PanelConnect()->IsConnecting(); });
            }
            // Destroying a top-level window only schedules its deletion, which happens in the
            // following idle time; hence the Pump.
            m_Sheet->Destroy();
            Pump();
        }
        // Stopped before the members go: they are destroyed in reverse order of declaration, so
        // the connector that a worker might still use would otherwise disappear before the pool.
        m_Pool.Stop();
        zandortest::ResetStringTables();
    }

    // Adds an entry whose fields all pass the checks of the server page, so a test can spoil one
    // field and know which message belongs to it. The list owns the entry; the returned pointer is
    // for changing and comparing it.
    CServerCFG* AddEntry(const char* name, int typ, const char* user = "ivan")
    {
        CServerCFG* e = m_List.AddServer();
        e->Name = DBString(name);
        e->TypServer = typ;
        e->Team = DBString("T");
        e->PortServ = 48000;
        e->PortData = 48001;
        e->User = DBString(user);
        e->ListUser = {DBString(user)};
        e->IPorDNS = {DBString("127.0.0.1")};
        // Carries the fields over into the entry's XML element, from which the list file is
        // written.
        e->XMLUpdate();
        return e;
    }

    // Shown without a modal loop, so the test body keeps control and pumps the events itself. When
    // the arguments carry a password, a connect is already running on return.
    void Open()
    {
        m_Sheet = new ConnectSheet(m_Env);
        m_Sheet->Show();
        Pump();
    }

    ConnectPanel* Page0() { return m_Sheet->PanelConnect(); }
    ParamConnectPanel* Page1() { return m_Sheet->PanelParamConnect(); }
    int Current() { return m_Sheet->GetBookCtrl()->GetSelection(); }

    // Hands the event straight to the button's handlers, so whatever they do at once is finished
    // when Click returns. It doesn't look at whether the button is enabled; tests check that
    // separately.
    void Click(wxButton* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    // Setting the selection from code sends no event, so the one a user's choice would cause is
    // made by hand.
    void Choose(wxComboBox* box, int index)
    {
        box->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(index);
        box->GetEventHandler()->ProcessEvent(event);
    }

    // A key-hook event travels up from the given window to its top-level window, so the handler is
    // reached without real keyboard focus. No character is typed into a field by it.
    void Key(wxWindow* window, int code)
    {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    // Texts of the boxes shown so far.
    std::vector<wxString> Boxes() const
    {
        // Copies the texts, so a result taken earlier stays valid after m_Boxes.Clear().
        std::vector<wxString> texts;
        for (const TavrMessageBoxCall& c : m_Boxes.Calls())
            texts.push_back(c.text);
        return texts;
    }

    // The order of these members matters for their destruction: m_Env points to the ones above it
    // and goes before them, and the home folder, where the list file may lie, goes last.
    zandortest::TempHome m_Home;
    TavrMessageBoxScript m_Boxes;
    TestList m_List;
    CZandorArgs m_Args;
    PoolThread m_Pool{"ZandorApp", nullptr};
    FakeConnector m_Connector;
    CConnectEnv m_Env;
    ConnectSheet* m_Sheet = nullptr;
};

// ---------------------------------------------------------------------------------------

TEST_F(ConnectSheetGui, SheetHasItsTitleAndFourPages)
{
    Open();
    EXPECT_EQ(m_Sheet->GetTitle(), wxString::FromUTF8("Zandor - подключение к серверу диспетчеризации"));
    wxBookCtrlBase* book = m_Sheet->GetBookCtrl();
    ASSERT_EQ(book->GetPageCount(), 4u);
    EXPECT_EQ(book->GetPageText(0), wxString::FromUTF8("Подключение"));
    EXPECT_EQ(book->GetPageText(1), wxString::FromUTF8("Параметры сервера"));
    EXPECT_EQ(book->GetPageText(2), wxString::FromUTF8("Звук"));
    EXPECT_EQ(book->GetPageText(3), wxString::FromUTF8("Общие параметры"));
    EXPECT_EQ(Current(), 0);
    // While the connect page is showing it is registered as the active one, the page that a
    // refusal from the session's thread is delivered to.
    EXPECT_EQ(ActiveConnectPanel::Get(), Page0());
}

TEST_F(ConnectSheetGui, EmptyListRefusesTabChangesButAddingAServerOpensTheServerPage)
{
    Open();
    EXPECT_FALSE(Page0()->ConnectButton()->IsEnabled());
    // The refusal is silent: the count of boxes at the end of the test is still 0.
    for (int page : {1, 2, 3}) {
        m_Sheet->SelectPage(page);
        Pump();
        EXPECT_EQ(Current(), 0) << page;
    }
    // Enter does nothing either.
    Key(Page0()->PasswordField(), WXK_RETURN);
    Pump();
    EXPECT_EQ(m_Connector.Requests, 0);
    EXPECT_FALSE(Page0()->IsConnecting());

    // One click does three things: it adds an entry to the list, marks the list as modified and
    // moves to the server page showing that entry.
    Click(Page0()->AddServerButton());
    Pump();
    EXPECT_EQ(Current(), 1);
    ASSERT_EQ(m_List.ServerCount(), 1);
    EXPECT_EQ(Page1()->Server(), m_List.FindServer(0));
    EXPECT_EQ(Page1()->TypeBox()->GetSelection(), 0);
    EXPECT_TRUE(m_Env.ListModified);
    // Leaving page 0 clears the active connect page.
    EXPECT_EQ(ActiveConnectPanel::Get(), nullptr);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(ConnectSheetGui, NewEntryLeftWithoutCompletingIsCorrectedOrDropped)
{
    Open();
    Click(Page0()->AddServerButton());
    Pump();
    ASSERT_EQ(Current(), 1);

    // Yes to the question: the sheet stays for the correction.
    m_Boxes.Answer(wxOK);
    // The script hands out its answers in the order of the boxes: OK goes to the page's own
    // message, YES to the question that follows it.
    m_Boxes.Answer(wxYES);
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_EQ(Current(), 1);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], _W_(30058));
    EXPECT_EQ(Boxes()[1], _W_(33499));
    // Compared under a mask, so further style bits are allowed.
    EXPECT_EQ(m_Boxes.Calls()[1].style & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
    EXPECT_EQ(m_Boxes.Calls()[0].caption, "Zandor");

    // No: the entry that never got a type disappears.
    m_Boxes.Clear();
    // The same two boxes again, but NO gives up the correction: the page may be left, and as the
    // entry was never completed it goes from both the list and the connect page's box.
    m_Boxes.Answer(wxOK);
    m_Boxes.Answer(wxNO);
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(m_List.ServerCount(), 0);
    EXPECT_EQ(Page0()->EntryBox()->GetCount(), 0u);
}

TEST_F(ConnectSheetGui, ServerPageShowsItsMessagesWhenLeft)
{
    AddEntry("Центр", typServerDomain);
    Open();
    m_Sheet->SelectPage(1);
    Pump();
    ASSERT_EQ(Current(), 1);
    ParamConnectPanel* p = Page1();

    // One spoiled field: how to spoil it and the number of the message it should bring.
    struct Case
    {
        const char* what;
        std::function<void()> edit;
        int text;  // 0: no message of the page, only the question
    };
    // Each case breaks a single field of an otherwise valid entry. The port values sit at the
    // edges: 4999 and 65536 are refused, while other tests store 5000 and 5001. An empty port
    // field brings no message of the page, so only the question appears.
    const Case cases[] = {
        {"unit port 4999", [p] { p->PortLU7Field()->ChangeValue("4999"); }, 30062},
        {"unit port 65536", [p] { p->PortLU7Field()->ChangeValue("65536"); }, 30062},
        {"UDP port 4999", [p] { p->PortServField()->ChangeValue("4999"); }, 30059},
        {"TCP port 70000", [p] { p->PortDataField()->ChangeValue("70000"); }, 30060},
        {"no team", [p] { p->TeamField()->ChangeValue(""); }, 30061},
        {"no name", [p] { p->NameField()->ChangeValue(""); }, 30063},
        {"no address", [p] { p->AddressList()->SetStrings(wxArrayString()); }, 30064},
        {"empty port field", [p] { p->PortServField()->ChangeValue(""); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Sheet->SelectPage(0);  // away and back: the page shows the entry again
        Pump();
        m_Sheet->SelectPage(1);
        Pump();
        ASSERT_EQ(Current(), 1);
        m_Boxes.Clear();
        c.edit();
        // The queued answers have to match the boxes one for one. If an OK were queued for the
        // empty port field, the question would receive it instead of YES.
        if (c.text != 0)
            m_Boxes.Answer(wxOK);
        m_Boxes.Answer(wxYES);
        m_Sheet->SelectPage(0);
        Pump();
        EXPECT_EQ(Current(), 1);
        const std::vector<wxString> boxes = Boxes();
        // Two boxes mean message and question; a single one is the question alone, which is why
        // the last box is compared in both cases.
        if (c.text != 0) {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0], _W_(static_cast<unsigned short>(c.text)));
        } else {
            ASSERT_EQ(boxes.size(), 1u);
        }
        EXPECT_EQ(boxes.back(), _W_(33499));
        // Dropping the input with No keeps the stored entry as it was.
        m_Boxes.Clear();
        if (c.text != 0)
            m_Boxes.Answer(wxOK);
        // NO to the question leaves the page and throws the input away. Unlike an entry that was
        // never completed, this one has valid stored values and stays in the list.
        m_Boxes.Answer(wxNO);
        m_Sheet->SelectPage(0);
        Pump();
        EXPECT_EQ(Current(), 0);
        ASSERT_EQ(m_List.ServerCount(), 1);
        EXPECT_EQ(m_List.FindServer(0)->PortServ, 48000);
    }

    // The range of the calls delay is the validator's own message.
    m_Sheet->SelectPage(1);
    Pump();
    m_Boxes.Clear();
    // 31 is one above the allowed 0...30. The validator builds its text from the field's name and
    // the range, so the parts are looked for instead of comparing the whole message.
    p->CallsPendingField()->ChangeValue("31");
    m_Boxes.Answer(wxOK);
    m_Boxes.Answer(wxYES);
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_EQ(Current(), 1);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(Boxes()[0].Contains(_W_(25002))) << Boxes()[0];
    EXPECT_TRUE(Boxes()[0].Contains("0...30")) << Boxes()[0];
    EXPECT_EQ(Boxes()[1], _W_(33499));
}

TEST_F(ConnectSheetGui, CloudTypeShowsTheCloudHostAndNeedsOnlyTheTeam)
{
    // Set before the sheet is opened; choosing the cloud type puts this host into the address list
    // in place of the entry's 127.0.0.1.
    m_Args.CloudHost = "cloud.example.test";
    CServerCFG* e = AddEntry("Облако", typServerDisp);
    Open();
    m_Sheet->SelectPage(1);
    Pump();
    ParamConnectPanel* p = Page1();
    // The value of the type constant is also its index in the box.
    Choose(p->TypeBox(), typServerCloud);
    wxArrayString addresses;
    p->AddressList()->GetStrings(addresses);
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(addresses[0], "cloud.example.test");
    // The host and the ports are fixed for the cloud type, so their fields are locked and only the
    // team is left to fill in.
    EXPECT_FALSE(p->PortServField()->IsEnabled());
    EXPECT_FALSE(p->PortDataField()->IsEnabled());
    EXPECT_FALSE(p->AddressList()->IsEnabled());
    EXPECT_TRUE(p->TeamField()->IsEnabled());

    // Ports are not checked for the cloud; the team is. The cloud host does not resolve
    // here, so the address is put back to one that does before the page is left.
    p->PortServField()->ChangeValue("1");
    p->TeamField()->ChangeValue("");
    m_Boxes.Answer(wxOK);
    m_Boxes.Answer(wxYES);
    m_Sheet->SelectPage(0);
    Pump();
    // Only the first box is compared here: the check of the team comes before anything the
    // unresolvable host might bring.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0], _W_(30061));
    m_Boxes.Clear();
    p->TeamField()->ChangeValue("Org");
    // A disabled control can still be filled from code, which is how the test gets an address that
    // resolves.
    p->AddressList()->SetStrings(wxArrayString(1, "127.0.0.1"));
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    EXPECT_EQ(e->TypServer, typServerCloud);
    EXPECT_EQ(e->Team, DBString("Org"));
    // The locked port field is stored unchecked: 1 would be refused for the other types, as the
    // cases of the server page show for 4999.
    EXPECT_EQ(e->PortServ, 1);
}

TEST_F(ConnectSheetGui, ValidEditsAreStoredAndTheKeyKeptOrReplaced)
{
    CServerCFG* e = AddEntry("Центр", typServerServer);
    e->SystemKey = DBString("abc");
    Open();
    m_Sheet->SelectPage(1);
    Pump();
    ParamConnectPanel* p = Page1();
    // Eight asterisks stand for a key of three characters, so the field gives away neither the key
    // nor its length. Left as it is, the mask means that the stored key is kept.
    EXPECT_EQ(p->KeyField()->GetValue(), "********");
    EXPECT_TRUE(p->PortLU60Field()->IsEnabled());

    p->NameField()->ChangeValue(wxString::FromUTF8("Север"));
    // 0 is accepted for this port although it is below 5000, and 5000 itself is accepted for the
    // next one.
    p->PortLU7Field()->ChangeValue("0");
    p->PortLU60Field()->ChangeValue("5000");
    p->UserField()->ChangeValue("petr");
    // Cleared here so that the flag checked below can only come from leaving the page.
    m_Env.ListModified = false;
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    EXPECT_EQ(e->Name, DBString("Север"));
    EXPECT_EQ(e->PortLU60, 5000);
    EXPECT_EQ(e->User, DBString("petr"));
    EXPECT_EQ(e->SystemKey, DBString("abc"));
    EXPECT_TRUE(m_Env.ListModified);
    // AddEntry fills only IPorDNS; by the time the page has been left, its one host has become one
    // item of Addresses.
    ASSERT_EQ(e->Addresses.size(), 1u);
    // The connect page lists the entry under its new name.
    EXPECT_EQ(Page0()->EntryBox()->GetString(0), wxString::FromUTF8("Север"));
    // The element carries the new values; the file is written only by a connect.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(xmlGetProp(e->m_Node, BAD_CAST "Name"))),
              "Север");
    EXPECT_FALSE(zandortest::FileExists(m_Env.ListFile));

    // Left untouched, nothing counts as changed.
    m_Sheet->SelectPage(1);
    Pump();
    m_Env.ListModified = false;
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_FALSE(m_Env.ListModified);

    m_Sheet->SelectPage(1);
    Pump();
    // An emptied field differs from the untouched mask: it removes the stored key.
    p->KeyField()->ChangeValue("");
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_TRUE(e->SystemKey.empty());
}

TEST_F(ConnectSheetGui, AfterADeleteLaterEditsAreCheckedAndKept)
{
    AddEntry("A", typServerDisp);
    CServerCFG* b = AddEntry("B", typServerDisp);
    // The last-used index decides which entry the sheet opens with, here A.
    m_List.SetLastServerIndex(0);
    Open();
    m_Sheet->SelectPage(1);
    Pump();
    ASSERT_EQ(Page1()->Server(), m_List.FindServer(0));

    // Delete leaves the page without checks, even with invalid input.
    Page1()->PortServField()->ChangeValue("1");
    Click(Page1()->DeleteButton());
    Pump();
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    ASSERT_EQ(m_List.ServerCount(), 1);
    // With A gone, B moves from index 1 to 0, but the entry itself is the same object, so the
    // pointer b stays good.
    EXPECT_EQ(m_List.FindServer(0), b);
    ASSERT_EQ(Page0()->EntryBox()->GetCount(), 1u);
    EXPECT_EQ(Page0()->EntryBox()->GetString(0), "B");
    EXPECT_EQ(Page0()->Server(), b);

    // The next visit is checked again...
    m_Sheet->SelectPage(1);
    Pump();
    ASSERT_EQ(Page1()->Server(), b);
    // Deleting skips the checks for that one departure only. If the skip lasted, 4999 would be
    // stored here without a box.
    Page1()->PortServField()->ChangeValue("4999");
    m_Boxes.Answer(wxOK);
    m_Boxes.Answer(wxYES);
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_EQ(Current(), 1);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], _W_(30059));

    // ...and its valid input is kept.
    m_Boxes.Clear();
    Page1()->PortServField()->ChangeValue("5001");
    Page1()->UserField()->ChangeValue("olga");
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(b->PortServ, 5001);
    EXPECT_EQ(b->User, DBString("olga"));
}

TEST_F(ConnectSheetGui, ConnectHandsTheEntryOverSavesTheListAndEndsTheSheet)
{
    CServerCFG* e = AddEntry("Центр", typServerDomain);
    e->SystemKey = DBString("k1");
    e->PortKelvar = 6001;
    Open();
    EXPECT_EQ(Page0()->UserBox()->GetValue(), "ivan");
    // This yellow marks an entry that has a key; the test that switches entries sees the colour
    // appear together with the key.
    EXPECT_EQ(Page0()->PasswordField()->GetBackgroundColour(), wxColour(255, 255, 128));
    Page0()->UserBox()->ChangeValue("petr");
    Page0()->PasswordField()->ChangeValue("secret");
    m_Connector.Mode = FakeConnector::typMode::Succeed;
    Click(Page0()->ConnectButton());
    // Checked with nothing pumped in between: the request is handed over inside the click's
    // handler, and only Connect itself is left to the worker.
    ASSERT_EQ(m_Connector.Requests, 1);
    const ConnectRequest& r = m_Connector.Last;
    // The request points to the list's own entry, not to a copy.
    EXPECT_EQ(r.Server, e);
    EXPECT_EQ(r.ServerIndex, 0);
    EXPECT_EQ(r.User, DBString("petr"));
    EXPECT_EQ(r.Password, DBString("secret"));
    // The request is put together from several fields of the entry: the key becomes the password
    // prefix, the team the login prefix, and 6001 from PortKelvar becomes PortLU7.
    EXPECT_EQ(r.PasswordPrefix, DBString("k1"));
    EXPECT_EQ(r.LoginPrefix, DBString("T"));
    EXPECT_EQ(r.PortLU7, 6001);
    ASSERT_FALSE(e->Addresses.empty());

    // The new user name went into the entry and the list file before the worker started.
    EXPECT_EQ(e->ListUser.back(), DBString("petr"));
    EXPECT_TRUE(zandortest::FileExists(m_Env.ListFile));
    EXPECT_NE(zandortest::ReadFile(m_Env.ListFile).find("petr"), std::string::npos);
    // Writing the file settles the earlier changes, so the flag is down again.
    EXPECT_FALSE(m_Env.ListModified);

    // The worker's success arrives as an event. As the sheet was shown without a modal loop, its
    // end is seen from its being hidden and from the return code.
    ASSERT_TRUE(PumpUntil([this] { return !m_Sheet->IsShown(); }));
    EXPECT_EQ(m_Sheet->GetReturnCode(), wxID_OK);
    EXPECT_EQ(m_Sheet->GetTitle(), "Zandor");
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(ConnectSheetGui, EmptyUserNameIsRefusedWithItsMessage)
{
    AddEntry("Центр", typServerDisp, "");
    Open();
    Click(Page0()->ConnectButton());
    Pump();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], _W_(30043));
    EXPECT_EQ(m_Boxes.Calls()[0].style & wxICON_EXCLAMATION, wxICON_EXCLAMATION);
    // The check comes before the connector is involved at all: no request, no worker.
    EXPECT_EQ(m_Connector.Requests, 0);
    EXPECT_FALSE(Page0()->IsConnecting());
}

TEST_F(ConnectSheetGui, FailedConnectReturnsToInputKeepingWhatWasTyped)
{
    AddEntry("Центр", typServerDisp);
    Open();
    Page0()->PasswordField()->ChangeValue("secret");
    m_Connector.Mode = FakeConnector::typMode::Fail;
    Key(Page0()->PasswordField(), WXK_RETURN);  // Enter connects
    EXPECT_EQ(m_Connector.Requests, 1);
    ASSERT_TRUE(PumpUntil([this] { return !Page0()->IsConnecting(); }));
    // The button's label tells the two states apart: 35002 while input is possible, 35001 while a
    // connect runs.
    EXPECT_EQ(Page0()->ConnectButton()->GetLabel(), _W_(35002));
    EXPECT_TRUE(Page0()->PasswordField()->IsEnabled());
    EXPECT_EQ(Page0()->PasswordField()->GetValue(), "secret");
    EXPECT_EQ(Page0()->UserBox()->GetValue(), "ivan");
    EXPECT_TRUE(m_Sheet->IsShown());
    // Connecting again with the same name and entry saves nothing.
    EXPECT_FALSE(zandortest::FileExists(m_Env.ListFile));
}

TEST_F(ConnectSheetGui, CancelDuringAStalledLoginReturnsQuickly)
{
    AddEntry("Центр", typServerDisp);
    Open();
    Page0()->PasswordField()->ChangeValue("secret");
    m_Connector.Mode = FakeConnector::typMode::Stall;
    Click(Page0()->ConnectButton());
    // Waits until the worker is really inside the login, so the cancel below meets a running
    // connect and not one about to start.
    ASSERT_TRUE(PumpUntil([this] { return m_Connector.Waiting.load(); }));
    EXPECT_TRUE(Page0()->IsConnecting());
    EXPECT_EQ(Page0()->ConnectButton()->GetLabel(), _W_(35001));
    EXPECT_TRUE(Page0()->ConnectButton()->IsEnabled());
    EXPECT_FALSE(Page0()->PasswordField()->IsEnabled());
    EXPECT_FALSE(Page0()->AddServerButton()->IsEnabled());

    // The spinner runs in the title.
    ASSERT_TRUE(PumpUntil([this] { return Page0()->SpinnerCount() >= 2; }));
    EXPECT_TRUE(m_Sheet->GetTitle().StartsWith("127.0.0.1"));

    // While connecting the page cannot be left, the sheet cannot be closed, and Enter
    // does nothing.
    m_Sheet->SelectPage(3);
    Pump();
    EXPECT_EQ(Current(), 0);
    m_Sheet->Close();
    Pump();
    EXPECT_TRUE(m_Sheet->IsShown());
    Key(Page0()->PasswordField(), WXK_RETURN);
    EXPECT_EQ(m_Connector.Requests, 1);

    const auto begin = std::chrono::steady_clock::now();
    // The same button cancels while a connect runs. The time is taken around the handler alone,
    // without pumping, so it must return without waiting for the worker.
    Click(Page0()->ConnectButton());
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(m_Connector.Cancels, 1);
    // The return to input is a later event, sent when Connect has ended. The limit of 3 seconds is
    // well below the connector's own 20, so only a cancel that got through can pass.
    ASSERT_TRUE(PumpUntil([this] { return !Page0()->IsConnecting(); }, 3000));
    EXPECT_EQ(Page0()->PasswordField()->GetValue(), "secret");
    EXPECT_EQ(Page0()->UserBox()->GetValue(), "ivan");
    EXPECT_EQ(Page0()->EntryBox()->GetSelection(), 0);
    EXPECT_TRUE(m_Sheet->IsShown());
    EXPECT_NE(m_Sheet->GetReturnCode(), wxID_OK);

    // Now the sheet closes, without a connection.
    m_Sheet->Close();
    Pump();
    EXPECT_FALSE(m_Sheet->IsShown());
}

TEST_F(ConnectSheetGui, CancelNeverWaitsForAWorkerThatWaitsForTheWindowThread)
{
    AddEntry("Центр", typServerDisp);
    Open();
    m_Connector.Mode = FakeConnector::typMode::AskWindow;
    Click(Page0()->ConnectButton());
    // The worker now waits for this thread; nothing is pumped before the cancel.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Plain sleeping on purpose: PumpUntil would run the queued answer and release the worker, and
    // the situation under test would be gone.
    while (!m_Connector.AskedWindow && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(m_Connector.AskedWindow);

    const auto begin = std::chrono::steady_clock::now();
    Click(Page0()->ConnectButton());
    // A handler that waited for the worker would hang here for good, because the worker needs this
    // same thread to run its events.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
    // Between the cancel and the worker's end the button is locked, so a second click can neither
    // cancel twice nor start another connect.
    EXPECT_FALSE(Page0()->ConnectButton()->IsEnabled());
    // Pumping runs the queued answer; the worker then enters the stall, finds the cancel already
    // noted and returns false.
    ASSERT_TRUE(PumpUntil([this] { return !Page0()->IsConnecting(); }, 3000));
    EXPECT_TRUE(Page0()->ConnectButton()->IsEnabled());
}

TEST_F(ConnectSheetGui, RefusalCancelsTheConnectAndAStaleOneStartsNothing)
{
    AddEntry("Центр", typServerDisp);
    Open();
    m_Connector.Mode = FakeConnector::typMode::Stall;
    Click(Page0()->ConnectButton());
    ASSERT_TRUE(PumpUntil([this] { return m_Connector.Waiting.load(); }));

    // The session's receive thread tells the active page.
    std::thread receiver([] { EXPECT_TRUE(ActiveConnectPanel::PostRefused()); });
    receiver.join();
    ASSERT_TRUE(PumpUntil([this] { return !Page0()->IsConnecting(); }, 3000));
    // The refusal reaches the connector as exactly one cancel, as if the user had pressed the
    // button.
    EXPECT_EQ(m_Connector.Cancels, 1);

    // This refusal finds no connect running. It must not act like a press of the button, which
    // would now start a connect; the request count staying at 1 proves that.
    std::thread late([] { ActiveConnectPanel::PostRefused(); });
    late.join();
    Pump();
    EXPECT_FALSE(Page0()->IsConnecting());
    EXPECT_EQ(m_Connector.Requests, 1);
}

TEST_F(ConnectSheetGui, PasswordOnTheCommandLineConnectsAtOnce)
{
    AddEntry("Центр", typServerDisp);
    AddEntry("Резерв", typServerDisp, "olga");
    m_Args.Connection = DBString("Резерв");
    m_Args.Password = DBString("pw");
    m_Args.PasswordGiven = true;
    m_Connector.Mode = FakeConnector::typMode::Succeed;

    // Lives on the stack and runs modally, as m_Sheet stays null and TearDown leaves it alone. The
    // connect has already been started when the constructor returns.
    ConnectSheet sheet(m_Env);
    EXPECT_TRUE(sheet.PanelConnect()->IsConnecting());
    wxTimer watchdog;
    // Turns a connect that never ends into a failed test: after 10 seconds the modal loop ends
    // with wxID_ABORT instead of wxID_OK. EndModal is only allowed while the sheet is modal, hence
    // the check.
    watchdog.Bind(wxEVT_TIMER, [&sheet](wxTimerEvent&) {
        if (sheet.IsModal())
            sheet.EndModal(wxID_ABORT);
    });
    watchdog.StartOnce(10000);
    EXPECT_EQ(sheet.ShowModal(), wxID_OK);
    watchdog.Stop();
    // The name on the command line selects the second entry, not the first, and the user name is
    // taken from that entry.
    EXPECT_EQ(m_Connector.Last.ConnectionName, DBString("Резерв"));
    EXPECT_EQ(m_Connector.Last.User, DBString("olga"));
    EXPECT_EQ(m_Connector.Last.Password, DBString("pw"));
}

TEST_F(ConnectSheetGui, WithAPasswordGivenEveryReturnToTheConnectPageTriesAgain)
{
    AddEntry("Центр", typServerDisp);
    m_Args.Connection = DBString("nowhere");  // falls back to the last-used entry
    m_Args.Password = DBString("pw");
    m_Args.PasswordGiven = true;
    m_Connector.Mode = FakeConnector::typMode::Fail;
    Open();
    EXPECT_EQ(m_Connector.Requests, 1);
    ASSERT_TRUE(PumpUntil([this] { return !Page0()->IsConnecting(); }));
    m_Sheet->SelectPage(3);
    Pump();
    ASSERT_EQ(Current(), 3);
    m_Sheet->SelectPage(0);
    Pump();
    // The second request comes from showing the page again, without any click.
    EXPECT_EQ(m_Connector.Requests, 2);
    EXPECT_EQ(m_Connector.Last.ConnectionName, DBString("Центр"));
    // The second connect is also waited for, so the test doesn't end with a worker still running.
    ASSERT_TRUE(PumpUntil([this] { return !Page0()->IsConnecting(); }));
}

// A password from the environment or the restart is never shown by the eye; what the user
// types over it is.
TEST_F(ConnectSheetGui, TheEyeNeverShowsAGivenPasswordOnlyOneTypedThere)
{
    AddEntry("Центр", typServerDisp);
    m_Args.Password = DBString("Pass-12");
    m_Args.PasswordGiven = true;
    m_Connector.Mode = FakeConnector::typMode::Fail;
    Open();
    ASSERT_TRUE(PumpUntil([this] { return !Page0()->IsConnecting(); }));
    COnOffPassWD* eye = nullptr;
    // The eye is found by its type among the page's direct children.
    for (wxWindow* w : Page0()->GetChildren())
        if (auto* e = dynamic_cast<COnOffPassWD*>(w); e != nullptr)
            eye = e;
    ASSERT_NE(eye, nullptr);
    wxTextCtrl* field = Page0()->PasswordField();
    auto clickEye = [eye] {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(eye);
        eye->GetEventHandler()->ProcessEvent(down);
    };
    ASSERT_EQ(field->GetValue(), "Pass-12");
    clickEye();
    // The password style on the field means that its text is hidden. The click was received but
    // changed nothing, since the text is still the given one.
    EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD)) << "the eye showed the password from the environment";

    // The user types over it: the given password goes, and what is typed shows.
    wxKeyEvent key(wxEVT_CHAR);
    // The event carries the key both as a code and as a character, as a real one does.
    key.m_keyCode = 'm';
    key.m_uniChar = 'm';
    key.SetEventObject(field);
    field->ProcessWindowEvent(key);
    // The handler has emptied the field. The synthetic event itself types no letter, so the new
    // text is put in separately below.
    EXPECT_EQ(field->GetValue().Find("Pass"), wxNOT_FOUND);
    field->ChangeValue("mine");
    clickEye();
    EXPECT_FALSE(field->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(field->GetValue(), "mine");

    // Back on the page, it holds the given password again, hidden however it was left.
    m_Sheet->SelectPage(3);
    Pump();
    m_Sheet->SelectPage(0);
    Pump();
    // Coming back has also started another connect with the given password; it must be over before
    // the eye is tried again.
    ASSERT_TRUE(PumpUntil([this] { return !Page0()->IsConnecting(); }));
    EXPECT_EQ(field->GetValue(), "Pass-12");
    EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD));
    clickEye();
    EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD));
}

// Typed over a password the console was given, with the real pointer and keyboard as the X
// server delivers them: the first keys are what the field holds afterwards, however the field
// was reached. (The field is emptied on the user's first edit; an edit that came as a change
// alone, without its key, as an input method hands keys over, used to be emptied with it.)
TEST_F(ConnectSheetGui, TheFirstKeysTypedOverAGivenPasswordAreWhatTheFieldHolds)
{
    // On the shared display of the window tests another test's window may take the keys: this
    // runs on a screen of its own (Zandor_pointer_tests).
    if (std::getenv("TAVR_OWN_SCREEN") == nullptr)
        GTEST_SKIP() << "needs an X screen of its own";
    AddEntry("Центр", typServerDisp);
    m_Args.Password = DBString("Pass-12");
    m_Args.PasswordGiven = true;
    m_Connector.Mode = FakeConnector::typMode::Fail;
    Open();
    wxTextCtrl* field = Page0()->PasswordField();
    // Returns once xdotool has finished, but the keys and clicks then still wait in the X queue
    // until events are pumped. The exit code is ignored: a command that failed shows up as a wait
    // that runs out.
    auto x = [](const std::string& command) {
        [[maybe_unused]] const int rc = std::system(("xdotool " + command).c_str());
    };
    // Clicks the middle of the control in screen coordinates: a control at x 100 with width 50 is
    // clicked at x 125. --sync waits for the pointer to arrive before the click is sent.
    auto press = [&](wxWindow* w) {
        const wxRect r = w->GetScreenRect();
        x("mousemove --sync " + std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2) +
          " click 1");
    };
    // How the field gets the focus, the xdotool command that types into it, and the exact text
    // expected afterwards.
    struct Case
    {
        const char* how;
        std::function<void()> reach;  // the field gets the focus
        const char* keys;             // then typed
        const char* holds;
    };
    // The third case shows that the first edit clears the whole given password: Backspace and q
    // leave "q", not "Pass-1q".
    const Case cases[] = {
        {"clicked", [&] { press(field); }, "type --delay 60 abc", "abc"},
        // Tab until the field has the focus (the user box's own button may take a stop).
        {"by Tab from the user name",
         [&] {
             press(Page0()->UserBox());
             // At most four Tabs, each sent only after the focus has failed to arrive for half a
             // second. If it never does, the check after reach() reports it.
             for (int k = 0; k < 4 && !PumpUntil([&] { return field->HasFocus(); }, 500); ++k)
                 x("key Tab");
         },
         "type --delay 60 xyz", "xyz"},
        {"clicked, then End and Backspace", [&] { press(field); }, "key End BackSpace q", "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Back on the page: the given password again, and the connect that fails with it.
        m_Sheet->SelectPage(3);
        Pump();
        m_Sheet->SelectPage(0);
        // The field is disabled during the connect and couldn't take the focus, so both conditions
        // are needed before the case starts.
        ASSERT_TRUE(PumpUntil([this] { return !Page0()->IsConnecting() && Page0()->PasswordField()->IsEnabled(); }));
        ASSERT_EQ(field->GetValue(), "Pass-12");
        c.reach();
        ASSERT_TRUE(PumpUntil([&] { return field->HasFocus(); })) << "the field did not get the focus";
        x(c.keys);
        // The keys arrive one by one while events are pumped, so the text is waited for instead of
        // read once; on failure the message shows what the field really held.
        EXPECT_TRUE(PumpUntil([&] { return field->GetValue() == c.holds; })) << field->GetValue();
    }
}

TEST_F(ConnectSheetGui, ChoosingAnotherEntryShowsItsUsersAndMarksTheList)
{
    AddEntry("A", typServerDisp, "ivan");
    CServerCFG* b = AddEntry("B", typServerDisp, "olga");
    b->ListUser = {DBString("olga"), DBString("anna")};
    b->SystemKey = DBString("k");
    m_List.SetLastServerIndex(0);
    Open();
    // The entry shown first has no key, so its field is not yellow; the colour below comes from
    // B's key.
    EXPECT_NE(Page0()->PasswordField()->GetBackgroundColour(), wxColour(255, 255, 128));
    Page0()->PasswordField()->ChangeValue("secret");
    Choose(Page0()->EntryBox(), 1);
    EXPECT_EQ(Page0()->Server(), b);
    EXPECT_EQ(Page0()->UserBox()->GetValue(), "olga");
    ASSERT_EQ(Page0()->UserBox()->GetCount(), 2u);
    EXPECT_EQ(Page0()->UserBox()->GetString(1), "anna");
    // The password typed for A survives the change of entry, while the user name and its list are
    // replaced by B's.
    EXPECT_EQ(Page0()->PasswordField()->GetValue(), "secret");
    EXPECT_EQ(Page0()->PasswordField()->GetBackgroundColour(), wxColour(255, 255, 128));
    // The choice is recorded in the list as its last-used entry, and that alone counts as a
    // modification.
    EXPECT_EQ(m_List.LastServer(), b);
    EXPECT_TRUE(m_Env.ListModified);
}

TEST_F(ConnectSheetGui, GeneralPageStoresReasonsAndMapOnlyWhenChanged)
{
    AddEntry("Центр", typServerDisp);
    m_List.ReasonLTC = {DBString("Ремонт"), DBString("Осмотр")};
    m_List.ReasonsServing = {DBString("Авария")};
    Open();
    m_Sheet->SelectPage(3);
    Pump();
    ParamGeneralPanel* g = m_Sheet->PanelParamGeneral();
    // Google is the choice shown when the list doesn't ask for the other map.
    EXPECT_TRUE(g->GoogleButton()->GetValue());
    wxArrayString voice;
    g->VoiceReasons()->GetStrings(voice);
    ASSERT_EQ(voice.size(), 2u);
    EXPECT_EQ(voice[1], wxString::FromUTF8("Осмотр"));

    // Untouched: no change.
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_FALSE(m_Env.ListModified);

    // Reordered: a change.
    m_Sheet->SelectPage(3);
    Pump();
    wxArrayString swapped;
    // The same two reasons in reverse order: the comparison with the stored list respects the
    // order, so this is a change although nothing was added or removed.
    swapped.Add(voice[1]);
    swapped.Add(voice[0]);
    g->VoiceReasons()->SetStrings(swapped);
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_TRUE(m_Env.ListModified);
    EXPECT_EQ(m_List.ReasonLTC[0], DBString("Осмотр"));

    // A reason with the list separator is refused with a message; the page stays.
    m_Env.ListModified = false;
    m_Sheet->SelectPage(3);
    Pump();
    g->ServiceReasons()->SetStrings(wxArrayString(1, "a;b"));
    m_Sheet->SelectPage(0);
    Pump();
    EXPECT_EQ(Current(), 3);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Boxes()[0].Contains("a;b"));
    // Nothing of the refused input has reached the list, and the flag stays down.
    EXPECT_EQ(m_List.ReasonsServing, std::vector<DBString>{DBString("Авария")});
    EXPECT_FALSE(m_Env.ListModified);
    // A comma is allowed in a reason, so this is one reason and not two. It is stored only by the
    // SaveAll at the end.
    g->ServiceReasons()->SetStrings(wxArrayString(1, "a, b"));

    // The map choice takes effect at once; choosing the selected one changes nothing.
    wxCommandEvent google(wxEVT_RADIOBUTTON, g->GoogleButton()->GetId());
    g->GoogleButton()->GetEventHandler()->ProcessEvent(google);
    EXPECT_FALSE(m_Env.ListModified);
    // Setting the button from code sends no event, so the choice is announced by hand in the next
    // lines.
    g->YandexButton()->SetValue(true);
    wxCommandEvent yandex(wxEVT_RADIOBUTTON, g->YandexButton()->GetId());
    g->YandexButton()->GetEventHandler()->ProcessEvent(yandex);
    // Already stored while the page is still open, unlike the reasons, which wait until the page
    // is left or everything is saved.
    EXPECT_TRUE(m_List.UseYandexMap);
    EXPECT_TRUE(m_Env.ListModified);

    // Saves without a change of page: the corrected reason reaches the list although page 3 is
    // still showing.
    EXPECT_TRUE(m_Sheet->SaveAll());
    EXPECT_EQ(m_List.ReasonsServing, std::vector<DBString>{DBString("a, b")});
}

}  // namespace

