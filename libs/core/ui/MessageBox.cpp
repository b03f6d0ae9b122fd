#include "ui/MessageBox.h"

#include "text/StringTable.h"
#include "ui/ModalWindows.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/generic/msgdlgg.h>
#include <wx/settings.h>
#include <wx/thread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <set>
#include <utility>

TavrButtonLabels TavrMessageBoxButtons()
{
    // Without the library's tables (a part used alone) the toolkit's labels stay.
    const auto text = [](unsigned short id) {
        const wxString t = _W_(id);
        return t.EndsWith(wxString::Format("%u", id)) && (t.StartsWith("RUS") || t.StartsWith("ENU")) ? wxString() : t;
    };
    return {text(25123), text(25124), text(25125), text(25126)};
}

namespace {

std::mutex g_scriptLock;
TavrMessageBoxScript* g_script = nullptr;

int ClosingAnswer(long style)
{
    if (style & wxCANCEL)
        return wxCANCEL;
    if (style & wxYES_NO)
        return wxNO;
    return wxOK;
}

// A box with nothing to choose: the caller needs no answer.
bool IsNotice(long style) { return (style & (wxYES_NO | wxCANCEL)) == 0; }

// One worker's question on its way to the window thread and back.
struct Question
{
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    int answer = wxCANCEL;

    // The first answer counts: the box's, or Cancel when the job or the program ends first.
    bool Give(int a)
    {
        {
            std::lock_guard guard(lock);
            if (answered)
                return false;
            answered = true;
            answer = a;
        }
        done.notify_all();
        return true;
    }
    bool IsAnswered()
    {
        std::lock_guard guard(lock);
        return answered;
    }
    bool AnsweredWithin(std::chrono::milliseconds ms)
    {
        std::unique_lock guard(lock);
        return done.wait_for(guard, ms, [this] { return answered; });
    }
};

std::mutex g_waitLock;
std::set<std::shared_ptr<Question>> g_waiting;

thread_local TavrJobQuestions* t_job = nullptr;

// Posts `show` to the window thread and waits on the calling thread for its answer.
// `show` runs on the window thread, and only while the question is still open; a box
// already on screen when the question is taken back stays until it is closed, and its
// answer is dropped.
int AskAndWait(std::function<int()> show)
{
    wxAppConsole* app = wxTheApp;
    if (!app || TavrJobQuestions::Cancelled())
        return wxCANCEL;
    auto q = std::make_shared<Question>();
    {
        std::lock_guard guard(g_waitLock);
        g_waiting.insert(q);
    }
    app->CallAfter([q, show = std::move(show)] {
        if (q->IsAnswered())
            return;  // taken back before the window thread came to it
        q->Give(show());
    });
    // The job's own cancel is looked at between short waits, outside the question's lock.
    while (!q->AnsweredWithin(std::chrono::milliseconds(20)))
        if (TavrJobQuestions::Cancelled())
            q->Give(wxCANCEL);
    {
        std::lock_guard guard(g_waitLock);
        g_waiting.erase(q);
    }
    std::lock_guard guard(q->lock);
    return q->answer;
}

} // namespace

void TavrMessageBoxCancelAll()
{
    std::set<std::shared_ptr<Question>> waiting;
    {
        std::lock_guard guard(g_waitLock);
        waiting = g_waiting;
    }
    for (const auto& q : waiting)
        q->Give(wxCANCEL);
}

std::size_t TavrMessageBoxWaiting()
{
    std::lock_guard guard(g_waitLock);
    return g_waiting.size();
}

TavrJobQuestions::TavrJobQuestions(std::function<bool()> cancelled) : m_Cancelled(std::move(cancelled)), m_Outer(t_job)
{
    t_job = this;
}

TavrJobQuestions::~TavrJobQuestions() { t_job = m_Outer; }

bool TavrJobQuestions::Cancelled()
{
    for (const TavrJobQuestions* j = t_job; j; j = j->m_Outer)
        if (j->m_Cancelled && j->m_Cancelled())
            return true;
    return false;
}

TavrMessageBoxScript::TavrMessageBoxScript(std::vector<int> answers) : m_answers(answers.begin(), answers.end())
{
    std::lock_guard<std::mutex> guard(g_scriptLock);
    m_previous = g_script;
    g_script = this;
}

TavrMessageBoxScript::~TavrMessageBoxScript()
{
    std::lock_guard<std::mutex> guard(g_scriptLock);
    if (g_script == this) {
        g_script = m_previous;
    } else {
        // Destroyed out of order: unlink it from the chain.
        for (TavrMessageBoxScript* s = g_script; s; s = s->m_previous) {
            if (s->m_previous == this) {
                s->m_previous = m_previous;
                break;
            }
        }
    }
}

void TavrMessageBoxScript::Answer(int answer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers.push_back(answer);
}

std::vector<TavrMessageBoxCall> TavrMessageBoxScript::Calls() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

std::size_t TavrMessageBoxScript::Count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls.size();
}

wxString TavrMessageBoxScript::LastText() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls.empty() ? wxString() : m_calls.back().text;
}

void TavrMessageBoxScript::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
}

void TavrMessageBoxScript::WhileNextOpen(std::function<void()> whileOpen)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_whileOpen = std::move(whileOpen);
}

std::function<void()> TavrMessageBoxScript::TakeWhileOpen()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_whileOpen, {});
}

int TavrMessageBoxScript::Take(const wxString& text, const wxString& caption, long style)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back({text, caption, style});
    if (m_answers.empty())
        return ClosingAnswer(style);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

namespace {

// The script's answer, when a script is installed. A script answers on the window
// thread only, as a person would.
bool Scripted(const wxString& text, const wxString& caption, long style, int& answer)
{
    std::function<void()> whileOpen;
    {
        std::lock_guard<std::mutex> guard(g_scriptLock);
        if (!g_script || !wxIsMainThread())
            return false;
        answer = g_script->Take(text, caption, style);
        whileOpen = g_script->TakeWhileOpen();
    }
    // Outside the locks: it may ask for boxes of its own, as the window's handlers may
    // while a real box is open.
    if (whileOpen)
        whileOpen();
    return true;
}

int ShowLabelled(const wxString& text, const wxString& caption, long style, wxWindow* parent, const wxString& yes,
                 const wxString& no, const wxString& cancel);

// A box on the window thread (a posted one meets the script as it stands then), its
// buttons in the program's language.
int Show(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    int answer = 0;
    if (Scripted(text, caption, style, answer))
        return answer;
    return ShowLabelled(text, caption, style, parent, {}, {}, {});
}

} // namespace

int TavrMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    if (wxIsMainThread())
        return Show(text, caption, style, parent);
    if (IsNotice(style)) {
        TavrMessageBoxAsync(text, caption, style, nullptr);
        return wxOK;
    }
    // Copies: wx strings must not be shared between threads. No parent: the window may
    // be gone by the time the window thread comes to the box.
    const wxString t(text.wc_str()), c(caption.wc_str());
    return AskAndWait([t, c, style] { return Show(t, c, style, nullptr); });
}

void TavrMessageBoxAsync(const wxString& text, const wxString& caption, long style,
                         std::function<void(int)> answered)
{
    if (wxIsMainThread()) {
        const int answer = Show(text, caption, style, nullptr);
        if (answered)
            answered(answer);
        return;
    }
    wxAppConsole* app = wxTheApp;
    if (!app) {
        if (answered)
            answered(ClosingAnswer(style));
        return;
    }
    // Copies: wx strings must not be shared between threads.
    const wxString t(text.wc_str()), c(caption.wc_str());
    app->CallAfter([t, c, style, answered = std::move(answered)] {
        const int a = Show(t, c, style, nullptr);
        if (answered)
            answered(a);
    });
}

void TavrLogBoxes::Show(const wxString& text, long icon, const wxString& caption)
{
    {
        std::lock_guard guard(g_scriptLock);
        if (wxTheApp == nullptr && g_script == nullptr)
            return;
    }
    const std::wstring shown(text.wc_str());
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard guard(m_Lock);
        if (shown == m_Last && now - m_LastAt < std::chrono::minutes(5))
            return;
    }
    std::function<void()> closed = m_Latch.Take();
    if (!closed)
        return;
    {
        std::lock_guard guard(m_Lock);
        m_Last = shown;
        m_LastAt = now;
    }
    const wxString title = !caption.empty() ? caption : wxTheApp != nullptr ? wxTheApp->GetAppDisplayName() : wxString();
    TavrMessageBoxAsync(text, title, wxOK | wxCENTRE | icon, [closed](int) { closed(); });
}

void TavrLogBoxes::Good()
{
    std::lock_guard guard(m_Lock);
    m_Last.clear();
}

namespace {

template <class Box>
int AskBox(Box& box, long style, const wxString& yes, const wxString& no, const wxString& cancel)
{
    const TavrButtonLabels ours = TavrMessageBoxButtons();
    using Label = wxMessageDialogBase::ButtonLabel;
    const auto label = [](const wxString& given, const wxString& own, int stock) {
        return !given.empty() ? Label(given) : !own.empty() ? Label(own) : Label(stock);
    };
    const Label y = label(yes, ours.yes, wxID_YES);
    const Label n = label(no, ours.no, wxID_NO);
    const Label c = label(cancel, ours.cancel, wxID_CANCEL);
    const Label ok = label({}, ours.ok, wxID_OK);
    if ((style & wxYES_NO) && (style & wxCANCEL))
        box.SetYesNoCancelLabels(y, n, c);
    else if (style & wxYES_NO)
        box.SetYesNoLabels(y, n);
    else if (style & wxCANCEL)
        box.SetOKCancelLabels(ok, c);
    else
        box.SetOKLabel(ok);
    switch (box.ShowModal()) {
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_OK: return wxOK;
    default: return wxCANCEL;
    }
}

// The window a box stands over. While a modal window is open (the topmost one, when they
// are nested) that is the modal window, whatever parent its caller named or left out: a box
// over the main window gives the focus back to the main window when it closes, and without a
// window manager the dialog then stays modal behind it, so that the main window ignores every
// click. Else the caller's parent, or the main window. The toolkit takes none of its own
// message boxes as a parent: over one of them the box is given the modal window below it,
// and the watch of modal windows makes it the transient of the box on top.
wxWindow* BoxParent(wxWindow* given)
{
    const std::vector<wxTopLevelWindow*> open = TavrModalWindows::Open();
    for (auto i = open.rbegin(); i != open.rend(); ++i) {
        wxTopLevelWindow* modal = *i;
        // A window of the dialog's own (a child window it opened) keeps its box.
        for (wxWindow* w = given; w != nullptr; w = w->GetParent())
            if (w == modal)
                return given;
        if (modal->IsShownOnScreen())
            return modal;
    }
    if (given)
        return given;
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; top && top->IsShown())
        return top;
    return nullptr;
}

// A box without a parent is the toolkit's generic one, which lays its text out on one line
// however long: a start-up refusal would run off the screen, with its end (the command to
// run) cut off. Its text is broken into lines of a readable width that also leaves room on
// the screen for the icon and the margins.
wxString BoxText(wxWindow* box, const wxString& text)
{
    const wxRect area = WorkAreaOf(box);
    const int width = std::min(box->FromDIP(480), area.width - box->FromDIP(160));
    if (width <= 0)
        return text;
    // The box has no widget before it is shown: its text is measured on the screen in the
    // font its lines will have.
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return WrappedText(dc, text, width);
}

int ShowLabelled(const wxString& text, const wxString& caption, long style, wxWindow* parent, const wxString& yes,
                 const wxString& no, const wxString& cancel)
{
    // wxMessageBox's own defaults: a box without a button style has OK, and is centred.
    if ((style & (wxOK | wxYES_NO | wxCANCEL)) == 0)
        style |= wxOK;
    style |= wxCENTRE;
    // A box given no title of its own carries its program's name, as the program's other
    // boxes do: the desktop's box leaves the toolkit's default caption out, and the box
    // stood there with an empty title.
    const wxString title = (caption.empty() || caption == wxMessageBoxCaptionStr) && wxTheApp != nullptr
                               ? wxTheApp->GetAppDisplayName()
                               : caption;
    TavrModalWindows::Install();
    parent = BoxParent(parent);
    if (parent) {
        wxMessageDialog box(parent, text, title, style);
        StandardDialogFit fit(parent);
        return AskBox(box, style, yes, no, cancel);
    }
    // No window yet (a start-up error): the desktop's own box would open in a corner of
    // the screen; this one centres itself on it as it is made, when it is shown (before that
    // there is no window to move).
    wxGenericMessageDialog box(nullptr, text, title, style);
    box.SetMessage(BoxText(&box, text));
    return AskBox(box, style, yes, no, cancel);
}

}  // namespace

int TavrMessageBoxLabels(const wxString& text, const wxString& caption, long style, wxWindow* parent,
                         const wxString& yes, const wxString& no, const wxString& cancel)
{
    int answer = 0;
    if (wxIsMainThread())
        return Scripted(text, caption, style, answer) ? answer
                                                      : ShowLabelled(text, caption, style, parent, yes, no, cancel);
    // From another thread the box is posted without a parent (which may be gone by then).
    const wxString t(text.wc_str()), c(caption.wc_str()), y(yes.wc_str()), n(no.wc_str()), k(cancel.wc_str());
    auto show = [t, c, style, y, n, k] {
        int scripted = 0;
        return Scripted(t, c, style, scripted) ? scripted : ShowLabelled(t, c, style, nullptr, y, n, k);
    };
    if (!IsNotice(style))
        return AskAndWait(show);
    if (wxAppConsole* app = wxTheApp)
        app->CallAfter([show] { show(); });
    return wxOK;
}
