// The one place where the system shows a message box and waits for the answer.
//
// Every program and library part calls TavrMessageBox instead of wxMessageBox.
// From the window thread it shows the box at once. Any other thread never shows a
// box itself: the box is handed to the window thread.
//  - A notice (a box with only an OK button) is posted and the caller goes on at once:
//    a receiving thread stuck in a box would stop the link it serves.
//  - A question (Yes/No, OK/Cancel, ...) asked by a worker in the middle of a job is
//    posted, and the worker waits on its own thread for the answer the window thread's
//    box gives. Cancelling the job (TavrJobQuestions), or the window or the application
//    going away (TavrMessageBoxCancelAll), answers wxCANCEL and releases it at once.
//    A receiving thread never asks: it posts a notice instead.
// TavrMessageBoxAsync asks without waiting and is told the answer on the window thread.
//
// Tests script the answers with a TavrMessageBoxScript: while one exists no box is
// shown; each box is recorded and answered from the script on the window thread, so a
// worker's question goes through the same hand-over as in the running program.
#pragma once

#include "base/BoxLatch.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/msgdlg.h>
#include <wx/string.h>

class wxWindow;

// Shows `text` in a message box and returns the answer as wxMessageBox does
// (wxOK, wxYES, wxNO or wxCANCEL). Called from another thread than the window
// thread it posts the box (without a parent: the window may be gone by then); a
// notice returns wxOK at once, a question waits for the window thread's answer (or
// wxCANCEL when the job is cancelled or the application ends first).
int TavrMessageBox(const wxString& text, const wxString& caption = wxMessageBoxCaptionStr,
                   long style = wxOK | wxCENTRE, wxWindow* parent = nullptr);

// The buttons of our boxes in the program's language (the library's texts), whatever the
// desktop's language is: every box of TavrMessageBox carries them.
struct TavrButtonLabels
{
    wxString yes, no, cancel, ok;
};
TavrButtonLabels TavrMessageBoxButtons();

// The same with the buttons labelled by the caller's own texts (Yes, No, Cancel; empty
// texts keep the labels of TavrMessageBoxButtons). From another thread it is posted and waited for like TavrMessageBox's.
int TavrMessageBoxLabels(const wxString& text, const wxString& caption, long style, wxWindow* parent,
                         const wxString& yes, const wxString& no, const wxString& cancel);

// Asks from any thread without waiting: the box is shown on the window thread and
// `answered` runs there with the answer. From the window thread it runs at once.
// Without an application it is told the answer of closing the box.
void TavrMessageBoxAsync(const wxString& text, const wxString& caption, long style,
                         std::function<void(int)> answered);

// The boxes of a program's log (its error log, a line written "with display"): each a
// notice titled with the program's name, its icon by kind (wxICON_ERROR,
// wxICON_INFORMATION, ...), shown by TavrMessageBox on the window thread; from another
// thread it is posted and the caller goes on. One at a time: while one is open a next text
// is in the log only (CBoxLatch). A run of one failure is one box: the last text shown is
// not shown again within 5 minutes (the error logs' repeat interval), unless Good says the
// failure is over first. Without an application (a part run alone) only a test's script
// sees the boxes.
class TavrLogBoxes
{
public:
    // `caption`: the program's name; empty, the application's display name.
    void Show(const wxString& text, long icon, const wxString& caption = {});
    // What the last box told is over (a save went through): the same text is news again.
    void Good();
    // Texts not shown because a box was still open.
    std::uint64_t Held() const { return m_Latch.Held(); }

private:
    CBoxLatch m_Latch;
    std::mutex m_Lock;
    std::wstring m_Last;
    std::chrono::steady_clock::time_point m_LastAt;
};

// Answers wxCANCEL to every question a worker waits for now, shown or not yet shown,
// and releases the workers. The window thread calls it before it waits for its
// workers to end (a window closing, the application ending): a worker held in a
// question would never end otherwise.
void TavrMessageBoxCancelAll();

// Number of workers waiting for an answer now.
std::size_t TavrMessageBoxWaiting();

// A job's hold on its questions. While one lives on a worker thread, a question that
// thread asks is answered wxCANCEL as soon as `cancelled` returns true (looked at every
// few milliseconds while the worker waits), so a cancelled job never stays in a box.
// Scopes nest on one thread: any of them cancelled cancels the question.
class TavrJobQuestions
{
public:
    explicit TavrJobQuestions(std::function<bool()> cancelled);
    ~TavrJobQuestions();
    TavrJobQuestions(const TavrJobQuestions&) = delete;
    TavrJobQuestions& operator=(const TavrJobQuestions&) = delete;

    // True when this thread's job has been cancelled.
    static bool Cancelled();

private:
    std::function<bool()> m_Cancelled;
    TavrJobQuestions* m_Outer = nullptr;
};

// One recorded message box.
struct TavrMessageBoxCall
{
    wxString text;
    wxString caption;
    long style = 0;
};

// Test hook. While an object lives, no box is shown: a box on the window thread is
// recorded and gets the next queued answer, or, when none is queued, the answer of
// closing it (wxCANCEL with a Cancel button, else wxNO with Yes/No, else wxOK).
// A box from another thread is posted as in the running program and met by the
// script when the window thread takes it: a test whose worker asks pumps the window
// thread's events while it waits. Scripts nest: the newest one answers.
class TavrMessageBoxScript
{
public:
    explicit TavrMessageBoxScript(std::vector<int> answers = {});
    ~TavrMessageBoxScript();
    TavrMessageBoxScript(const TavrMessageBoxScript&) = delete;
    TavrMessageBoxScript& operator=(const TavrMessageBoxScript&) = delete;

    // Queues one more answer.
    void Answer(int answer);
    // Every box asked for so far, oldest first.
    std::vector<TavrMessageBoxCall> Calls() const;
    std::size_t Count() const;
    // Text of the newest box, empty when there was none.
    wxString LastText() const;
    void Clear();
    // Runs `whileOpen` once, on the window thread, while the next box is "open": after it
    // is recorded and before its answer returns, as the window's handlers run while a
    // person reads a real box (a timer ticks, a link reports).
    void WhileNextOpen(std::function<void()> whileOpen);

    // Used by TavrMessageBox on the window thread.
    int Take(const wxString& text, const wxString& caption, long style);
    std::function<void()> TakeWhileOpen();

private:
    mutable std::mutex m_lock;
    std::function<void()> m_whileOpen;
    std::deque<int> m_answers;
    std::vector<TavrMessageBoxCall> m_calls;
    TavrMessageBoxScript* m_previous = nullptr;
};
