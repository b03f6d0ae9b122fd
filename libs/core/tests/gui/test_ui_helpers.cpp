// The password eye, the string conversions and _W_, and the message-box seam.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "gui/WxTestApp.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/OnOffPassWD.h"
#include "ui/PropertySheetPanel.h"
#include "ui/WxText.h"

namespace {

class PassWDTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "password");
        m_guard = std::make_unique<tavrtest::WindowGuard>(m_frame);
        m_panel = new wxPanel(m_frame);
        m_entry = new wxTextCtrl(m_panel, wxID_ANY, "secret", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        m_eye = new COnOffPassWD(m_panel, m_entry);
        m_eye->SetBackgroundColour(*wxWHITE);
        m_eye->SetForegroundColour(*wxBLACK);
    }

    void Click()
    {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(m_eye);
        down.SetId(m_eye->GetId());
        m_eye->GetEventHandler()->ProcessEvent(down);
    }

    // Draws the eye into a bitmap of its size, first filled with red.
    wxImage Draw()
    {
        const wxSize size = m_eye->GetClientSize();
        wxBitmap bmp(size.x, size.y, 24);
        {
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxRED_BRUSH);
            dc.Clear();
            m_eye->OnDraw(dc);
        }
        return bmp.ConvertToImage();
    }

    static bool Dark(const wxImage& img, int x, int y)
    {
        return img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 200;
    }
    static bool White(const wxImage& img, int x, int y)
    {
        return img.GetRed(x, y) > 240 && img.GetGreen(x, y) > 240 && img.GetBlue(x, y) > 240;
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    wxTextCtrl* m_entry = nullptr;
    COnOffPassWD* m_eye = nullptr;

private:
    std::unique_ptr<tavrtest::WindowGuard> m_guard;
};

} // namespace

TEST_F(PassWDTest, TwoClicksRestoreThePasswordStyle)
{
    EXPECT_EQ(m_eye->GetSize(), wxSize(48, 32));
    ASSERT_TRUE(m_entry->HasFlag(wxTE_PASSWORD));
    Click();
    EXPECT_FALSE(m_entry->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(m_entry->GetValue(), "secret");
    Click();
    EXPECT_TRUE(m_entry->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(m_entry->GetValue(), "secret");

    // Starting from a visible entry it comes back visible.
    auto* plain = new wxTextCtrl(m_panel, wxID_ANY, "open");
    auto* eye = new COnOffPassWD(m_panel, plain);
    for (int i = 0; i < 2; ++i) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(eye);
        eye->GetEventHandler()->ProcessEvent(down);
        EXPECT_EQ(plain->HasFlag(wxTE_PASSWORD), i == 0);
    }
}

TEST_F(PassWDTest, EyeIsStruckThroughOnlyWhileTheTextIsVisible)
{
    // (35, 12) lies on the stroke from (2, 23) to (46, 8) and inside the eye;
    // (18, 16) is on the left of the pupil ring, (24, 16) its centre.
    wxImage hidden = Draw();
    EXPECT_FALSE(Dark(hidden, 35, 12));
    EXPECT_TRUE(Dark(hidden, 18, 16));
    EXPECT_TRUE(White(hidden, 24, 16));
    EXPECT_TRUE(Dark(hidden, 24, 8)); // top of the eye
    EXPECT_TRUE(Dark(hidden, 2, 16)); // left end of the eye

    Click();
    wxImage shown = Draw();
    EXPECT_TRUE(Dark(shown, 35, 12));
    EXPECT_TRUE(Dark(shown, 18, 16));
}

// A password the program was given is never shown by the eye; the user's first edit
// replaces it, and what they type then shows.
TEST_F(PassWDTest, AGivenPasswordIsNeverShownUntilTheUserReplacesIt)
{
    auto key = [this](int code, int unicode, bool ctrl = false) {
        wxKeyEvent e(wxEVT_CHAR);
        e.m_keyCode = code;
        e.m_uniChar = unicode;
        e.SetControlDown(ctrl);
        e.SetEventObject(m_entry);
        m_entry->ProcessWindowEvent(e);
    };
    struct Case
    {
        const char* edit;
        std::function<void()> act;
        bool replaces;
        const char* left = nullptr;  // what the entry holds then, when it is told
    };
    const Case cases[] = {
        {"a letter", [&] { key('x', 'x'); }, true},
        {"Backspace", [&] { key(WXK_BACK, WXK_BACK); }, true},
        {"Delete", [&] { key(WXK_DELETE, WXK_DELETE); }, true},
        {"a paste",
         [&] {
             wxClipboardTextEvent e(wxEVT_TEXT_PASTE, m_entry->GetId());
             e.SetEventObject(m_entry);
             m_entry->ProcessWindowEvent(e);
         },
         true},
        // An input method hands the keys over after the key itself was handled: the change
        // comes without a key, and what it put in stays (it used to go with the given text:
        // the user's first key was lost).
        {"a change no key told", [&] { m_entry->SetValue("secretX"); }, true, "X"},
        {"a change inside no key told", [&] { m_entry->SetValue("secXYret"); }, true, "XY"},
        {"a deletion no key told", [&] { m_entry->SetValue("secre"); }, true, ""},
        {"Tab", [&] { key(WXK_TAB, WXK_TAB); }, false},
        {"Enter", [&] { key(WXK_RETURN, WXK_RETURN); }, false},
        {"Ctrl+A", [&] { key('A', 1, true); }, false},
        {"the same text set again", [&] { m_entry->SetValue("secret"); }, false},
    };
    for (const Case& c : cases)
    {
        m_entry->ChangeValue("secret");
        // Shown before it was given: giving it hides it again.
        m_eye->SetGiven(false);
        if (m_entry->HasFlag(wxTE_PASSWORD))
            Click();
        ASSERT_FALSE(m_entry->HasFlag(wxTE_PASSWORD));
        m_eye->SetGiven(true);
        EXPECT_TRUE(m_entry->HasFlag(wxTE_PASSWORD)) << c.edit;
        Click();
        EXPECT_TRUE(m_entry->HasFlag(wxTE_PASSWORD)) << c.edit << ": the eye showed a given password";
        EXPECT_FALSE(Dark(Draw(), 35, 12)) << c.edit << ": drawn as showing";

        c.act();
        EXPECT_EQ(m_eye->IsGiven(), !c.replaces) << c.edit;
        if (c.left != nullptr) {
            EXPECT_EQ(m_entry->GetValue(), c.left) << c.edit;
        }
        Click();
        if (c.replaces)
        {
            EXPECT_FALSE(m_entry->HasFlag(wxTE_PASSWORD)) << c.edit << ": what is typed now shows";
            EXPECT_EQ(m_entry->GetValue().Find("secret"), wxNOT_FOUND) << c.edit;
        }
        else
            EXPECT_TRUE(m_entry->HasFlag(wxTE_PASSWORD)) << c.edit;
    }
}

TEST_F(PassWDTest, DisabledEyeDrawsOnlyItsBackground)
{
    m_eye->Disable();
    wxImage img = Draw();
    // Everything is covered by the background (the antialiased outline may
    // leave a trace of the red fill in the outermost corner pixels).
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            ASSERT_TRUE(img.GetRed(x, y) > 240 && img.GetGreen(x, y) > 220 && img.GetBlue(x, y) > 220)
                << x << "," << y;
}

TEST_F(PassWDTest, LargerEyeKeepsTheSamePupil)
{
    m_eye->SetSize(100, 60);
    // Eye (2, 8, 96, 44), centre (50, 30): the pupil ring runs from 44 to 56.
    wxImage img = Draw();
    EXPECT_TRUE(Dark(img, 44, 30));
    EXPECT_TRUE(Dark(img, 56, 30));
    EXPECT_TRUE(White(img, 50, 30));
    EXPECT_TRUE(White(img, 40, 30));
    EXPECT_TRUE(White(img, 60, 30));
    EXPECT_TRUE(Dark(img, 50, 8));
    EXPECT_TRUE(Dark(img, 2, 30));
}

namespace {
class Page : public PropertySheetPanel
{
public:
    using PropertySheetPanel::PropertySheetPanel;
    void SetActive() override { ++active; }
    bool KillActive() override { return allowLeave; }
    int active = 0;
    bool allowLeave = false;
};
} // namespace

TEST(PropertySheetPanelTest, PageStylesAndOperations)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sheet");
    tavrtest::WindowGuard guard(frame);
    auto* page = new Page(frame);
    EXPECT_EQ(page->GetParent(), frame);
    EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL));
    PropertySheetPanel* base = page;
    base->SetActive();
    EXPECT_EQ(page->active, 1);
    EXPECT_FALSE(base->KillActive());
}

TEST(WxTextTest, ConversionsKeepEveryCharacter)
{
    const DBString text(L"Лифт \U0001F600 №5\t\"q\"");
    const wxString w = toWxString(text);
    EXPECT_EQ(w.length(), text.length());
    EXPECT_EQ(toDBString(w), text);
    EXPECT_TRUE(toWxString(DBString()).empty());
    EXPECT_TRUE(toDBString(wxString()).empty());

    EXPECT_EQ(IPtoWxString(0), "0.0.0.0");
    EXPECT_EQ(IPtoWxString(-1), "255.255.255.255");
    EXPECT_EQ(IPtoWxString(0x0100007F), "127.0.0.1");
    EXPECT_EQ(IPtoWxString(static_cast<int>(0xC0A8010Au)), "10.1.168.192");
}

// Lines no wider than asked, in the window's font: broken between words, and a word longer
// than a line (a path) after its slashes, else between its characters; nothing is lost.
TEST(WxTextTest, WrappedLinesAreNoWiderThanAskedAndKeepEveryCharacter)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "wrap");
    const int width = frame->GetTextExtent("mmmmmmmmmmmmmmmmmmmm").x;  // 20 wide letters
    const struct
    {
        const char* what;
        wxString text;
        bool breaksAtSlash;
    } cases[] = {
        {"words", "a text of many short words that does not fit on one line of twenty letters", false},
        {"a path", "refused: /home/dispatcher/TAVR/bin/firmware/unit-of-the-extended-line.b05", true},
        {"a word without a slash", "refused: " + wxString('w', 80), false},
        {"the text's own breaks", "one\ntwo", false},
    };
    // Every character but the blanks that became breaks.
    auto bare = [](wxString t) {
        t.Replace(" ", "");
        t.Replace("\n", "");
        return t;
    };
    for (const auto& c : cases) {
        const wxString wrapped = WrappedText(frame, c.text, width);
        for (const wxString& line : wxSplit(wrapped, '\n', '\0'))
            EXPECT_LE(frame->GetTextExtent(line).x, width) << c.what << ": '" << line.utf8_string() << "'";
        EXPECT_EQ(bare(wrapped), bare(c.text)) << c.what;
        EXPECT_EQ(wrapped.Contains("/\n"), c.breaksAtSlash) << c.what << ": " << wrapped.utf8_string();
    }
    frame->Destroy();
}

TEST(WxTextTest, WAndSGiveTheSameCharactersForEveryRow)
{
    std::map<int, std::string> rus, enu;
    rus.swap(g_StringLocale);
    enu.swap(g_StringLocaleENU);
    const bool flag = g_StringENU;
    TAVRLib_rc();
    TAVRDbLib_rc();
    TAVRUiLib_rc();
    TAVRLibENU_rc();
    TAVRDbLibENU_rc();
    TAVRUiLibENU_rc();
    for (bool english : {false, true}) {
        g_StringENU = english;
        for (const auto& [id, text] : g_StringLocale) {
            const auto n = static_cast<unsigned short>(id);
            ASSERT_EQ(toDBString(_W_(n)), _S_(n)) << id;
        }
        EXPECT_EQ(_W_(41091), english ? "ENU41091" : "RUS41091");
    }
    g_StringENU = false;
    EXPECT_EQ(_W_(41172), wxString::FromUTF8("Вызов диспетчера"));
    rus.swap(g_StringLocale);
    enu.swap(g_StringLocaleENU);
    g_StringENU = flag;
}

TEST(MessageBoxSeamTest, ScriptedAnswersAndRecordedTexts)
{
    TavrMessageBoxScript script({wxYES, wxNO});
    EXPECT_EQ(TavrMessageBox("Save ?", "Zandor", wxYES_NO | wxCANCEL | wxICON_QUESTION), wxYES);
    EXPECT_EQ(TavrMessageBox("Again ?", "Zandor", wxYES_NO), wxNO);
    // Once the script is used up, each box gets the answer of closing it.
    EXPECT_EQ(TavrMessageBox("third", "c", wxYES_NO | wxCANCEL), wxCANCEL);
    EXPECT_EQ(TavrMessageBox("fourth", "c", wxYES_NO), wxNO);
    EXPECT_EQ(TavrMessageBox("fifth"), wxOK);
    script.Answer(wxCANCEL);
    EXPECT_EQ(TavrMessageBox("sixth", "c", wxOK | wxCANCEL), wxCANCEL);

    const auto calls = script.Calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].text, "Save ?");
    EXPECT_EQ(calls[0].caption, "Zandor");
    EXPECT_EQ(calls[0].style, wxYES_NO | wxCANCEL | wxICON_QUESTION);
    EXPECT_EQ(calls[4].caption, wxString(wxMessageBoxCaptionStr));
    EXPECT_EQ(calls[4].style, wxOK | wxCENTRE);
    EXPECT_EQ(script.LastText(), "sixth");
}

TEST(MessageBoxSeamTest, NestedScripts)
{
    TavrMessageBoxScript outer({wxOK});
    {
        TavrMessageBoxScript inner({wxNO});
        EXPECT_EQ(TavrMessageBox("inner", "w", wxYES_NO), wxNO);
        EXPECT_EQ(inner.Count(), 1u);
    }
    EXPECT_EQ(outer.Count(), 0u);
    EXPECT_EQ(TavrMessageBox("outer", "c", wxOK), wxOK);
    EXPECT_EQ(outer.Count(), 1u);
}

namespace {

// Pumps the window thread until `done` holds or `ms` have passed.
template <class F> bool PumpUntil(F done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        tavrtest::PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Waits, with the window thread's events left alone, for `n` workers to wait for a box.
bool WaitingWorkers(std::size_t n)
{
    for (int i = 0; i < 2000 && TavrMessageBoxWaiting() != n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return TavrMessageBoxWaiting() == n;
}

// A worker thread that asks one box and keeps its answer.
class Asker
{
public:
    template <class F> explicit Asker(F ask)
        : m_thread([this, ask] {
              m_answer = ask();
              m_done = true;
          })
    {
    }
    ~Asker()
    {
        TavrMessageBoxCancelAll();  // a failed check must not leave the worker held
        m_thread.join();
    }
    bool Done() const { return m_done; }
    int Answer() const { return m_answer; }

private:
    std::atomic<int> m_answer{0};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

TEST(MessageBoxSeamTest, WorkerQuestionWaitsForTheWindowThreadsAnswer)
{
    struct Case
    {
        long style;
        int given;
        bool labelled;
    };
    const Case cases[] = {
        {wxYES_NO | wxICON_QUESTION, wxYES, false},
        {wxYES_NO, wxNO, false},
        {wxYES_NO | wxCANCEL, wxCANCEL, false},
        {wxOK | wxCANCEL, wxOK, false},
        {wxYES_NO | wxCANCEL, wxNO, true},
        {wxYES_NO, wxYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " answer " << c.given << " labelled " << c.labelled);
        TavrMessageBoxScript script({c.given});
        Asker worker([&] {
            return c.labelled ? TavrMessageBoxLabels("load anyway ?", "w", c.style, nullptr, "Da", "Net", "")
                              : TavrMessageBox("load anyway ?", "w", c.style);
        });
        // The worker is held until the window thread takes the box: no answer of its own.
        ASSERT_TRUE(WaitingWorkers(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(worker.Done()) << "answered without the window thread";
        EXPECT_EQ(script.Count(), 0u);
        ASSERT_TRUE(PumpUntil([&] { return worker.Done(); }));
        EXPECT_EQ(worker.Answer(), c.given);
        ASSERT_EQ(script.Count(), 1u);
        EXPECT_EQ(script.LastText(), "load anyway ?");
        EXPECT_EQ(TavrMessageBoxWaiting(), 0u);
    }
}

TEST(MessageBoxSeamTest, WorkerNoticeIsPostedWithoutWaiting)
{
    TavrMessageBoxScript script;
    int plain = 0, labelled = 0;
    std::thread receiver([&] {
        plain = TavrMessageBox("lost link", "w", wxOK | wxICON_ERROR);
        labelled = TavrMessageBoxLabels("no answer", "w", wxOK, nullptr, "", "", "");
    });
    receiver.join();
    EXPECT_EQ(plain, wxOK);
    EXPECT_EQ(labelled, wxOK);
    EXPECT_EQ(script.Count(), 0u);
    EXPECT_EQ(TavrMessageBoxWaiting(), 0u);

    // The window thread shows them in the order posted.
    ASSERT_TRUE(PumpUntil([&] { return script.Count() == 2; }));
    const auto calls = script.Calls();
    EXPECT_EQ(calls[0].text, "lost link");
    EXPECT_EQ(calls[1].text, "no answer");
}

TEST(MessageBoxSeamTest, AsyncQuestionIsAnsweredOnTheWindowThread)
{
    TavrMessageBoxScript script({wxYES});
    std::atomic<int> answer{0};
    std::atomic<bool> onWindowThread{false};
    std::thread asker([&] {
        TavrMessageBoxAsync("load again ?", "w", wxYES_NO, [&](int a) {
            onWindowThread = wxIsMainThread();
            answer = a;
        });
    });
    asker.join();
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(PumpUntil([&] { return answer != 0; }));
    EXPECT_EQ(answer, wxYES);
    EXPECT_TRUE(onWindowThread);
}

TEST(MessageBoxSeamTest, CancelledJobOrClosingProgramReleasesTheWorker)
{
    using Clock = std::chrono::steady_clock;
    // The job is cancelled while its question waits for the window thread, which is busy
    // elsewhere: the worker comes back with Cancel and the box is never shown.
    {
        TavrMessageBoxScript script({wxYES});
        std::atomic<bool> stop{false};
        Asker worker([&] {
            TavrJobQuestions job([&] { return stop.load(); });
            return TavrMessageBox("keep the address ?", "w", wxYES_NO | wxCANCEL);
        });
        ASSERT_TRUE(WaitingWorkers(1));
        const auto t0 = Clock::now();
        stop = true;
        while (!worker.Done() && Clock::now() - t0 < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(worker.Done());
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500));
        EXPECT_EQ(worker.Answer(), wxCANCEL);
        tavrtest::PumpEvents();
        EXPECT_EQ(script.Count(), 0u) << "a box of a cancelled job was shown";
    }
    // A job already cancelled does not ask.
    {
        TavrMessageBoxScript script;
        Asker worker([] {
            TavrJobQuestions job([] { return true; });
            return TavrMessageBox("again ?", "w", wxYES_NO);
        });
        ASSERT_TRUE(PumpUntil([&] { return worker.Done(); }, 2000));
        EXPECT_EQ(worker.Answer(), wxCANCEL);
        tavrtest::PumpEvents();
        EXPECT_EQ(script.Count(), 0u);
    }
    // The window closing answers every waiting question with Cancel.
    {
        TavrMessageBoxScript script;
        Asker a([] { return TavrMessageBox("one ?", "w", wxYES_NO); });
        Asker b([] { return TavrMessageBoxLabels("two ?", "w", wxYES_NO, nullptr, "", "", ""); });
        ASSERT_TRUE(WaitingWorkers(2));
        TavrMessageBoxCancelAll();
        ASSERT_TRUE(PumpUntil([&] { return a.Done() && b.Done(); }, 2000));
        EXPECT_EQ(a.Answer(), wxCANCEL);
        EXPECT_EQ(b.Answer(), wxCANCEL);
        tavrtest::PumpEvents();
        EXPECT_EQ(script.Count(), 0u);
        EXPECT_EQ(TavrMessageBoxWaiting(), 0u);
    }
}

TEST(MessageBoxSeamTest, LogBoxesOneAtATimeARunOnceAWorkersLineOnTheWindowThread)
{
    TavrMessageBoxScript script;
    TavrLogBoxes boxes;

    // A worker's line is posted: the worker goes on, the window thread shows it, titled with
    // the program's name and with the icon of its kind.
    std::atomic<bool> shownOnWindowThread{false};
    script.WhileNextOpen([&] { shownOnWindowThread = wxIsMainThread(); });
    std::thread worker([&] { boxes.Show("link lost", wxICON_ERROR); });
    worker.join();
    EXPECT_EQ(script.Count(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return script.Count() == 1; }));
    EXPECT_TRUE(shownOnWindowThread);
    TavrMessageBoxCall box = script.Calls()[0];
    EXPECT_EQ(box.text, "link lost");
    EXPECT_EQ(box.caption, wxTheApp->GetAppDisplayName());
    EXPECT_FALSE(box.caption.empty());
    EXPECT_TRUE(box.style & wxICON_ERROR);
    EXPECT_EQ(box.style & (wxYES_NO | wxCANCEL), 0);

    // A run of one failure is one box, from the window thread or a worker.
    boxes.Show("link lost", wxICON_ERROR);
    std::thread again([&] { boxes.Show("link lost", wxICON_ERROR); });
    again.join();
    tavrtest::PumpEvents();
    EXPECT_EQ(script.Count(), 1u);

    // While a box is open the next text stays in the log only: boxes are not stacked.
    script.WhileNextOpen([&] {
        boxes.Show("second failure", wxICON_ERROR);
        std::thread other([&] { boxes.Show("third failure", wxICON_ERROR); });
        other.join();
    });
    boxes.Show("started", wxICON_INFORMATION);
    tavrtest::PumpEvents();
    ASSERT_EQ(script.Count(), 2u);
    EXPECT_EQ(script.LastText(), "started");
    EXPECT_TRUE(script.Calls()[1].style & wxICON_INFORMATION);
    EXPECT_EQ(boxes.Held(), 2u);

    // Once it is closed the next one shows; after Good the same text is news again.
    boxes.Show("link lost", wxICON_ERROR);
    EXPECT_EQ(script.Count(), 3u);
    boxes.Show("link lost", wxICON_ERROR);
    EXPECT_EQ(script.Count(), 3u);
    boxes.Good();
    boxes.Show("link lost", wxICON_ERROR);
    EXPECT_EQ(script.Count(), 4u);
}
