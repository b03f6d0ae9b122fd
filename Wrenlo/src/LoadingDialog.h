// The modal dialog between connecting and the editor frame: it reads the unit's device
// parameters and its 32 parameter words with their defaults, shows the progress, and ends
// with wxID_OK (5100) when every word is in. Any other end makes start-up give up.
#pragma once

#include "WordExchange.h"

#include "link/PellmarPult.h"

#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <chrono>

class LoadingDialog : public wxDialog
{
public:
    // The load gave up and said why (in a box): nothing more is to be shown of it.
    bool Told() const { return m_Told; }
    static constexpr int s_IdTimer = 500;
    static constexpr int s_IdShowTimer = 501;  // the wait line's second
    // The period of the repeat timer; tests shorten it.
    static int s_TickMs;

    LoadingDialog(wxWindow* parent, const wxString& caption, CPellmarPult& pult, words::WordMap& values,
                  words::WordMap& defaults);

    // The steps; the timer and the link's events call them, tests may too.
    void OnStartLoading();
    void OnTimerTick();
    void DrainBus();
    void DrainV7();
    void NoLink();
    void MngMsg(const CMes& mes);

    int Gauge() const { return m_gauge->GetValue(); }
    // What the load waits for, since when and how long without an answer.
    wxString WaitText() const { return m_wait->GetLabel(); }
    // The line itself: the words in so far (below 0: the device parameters are awaited), the
    // time the wait began, and the milliseconds of silence since then on the monotonic clock
    // (the whole seconds are told; under one second nothing is told of the silence).
    static wxString WaitLine(int words, const wxDateTime& since, long long silentMs);

private:
    void Apply(const words::CWordLoader::Step& step);
    void SendRequest(int ask);
    // Gives up: the links stopped when asked, the text in the error log and in a box (the
    // log's own box with `boxOfLog`, else one shown here at once), the dialog ended without OK.
    void GiveUp(unsigned short text, bool stopLink, bool boxOfLog);
    // The peer ended the link: the error log says who, and the load ends without OK.
    void Closed();
    void ShowWait();

    CPellmarPult& m_Pult;
    words::CWordLoader m_Loader;
    wxGauge* m_gauge = nullptr;
    wxStaticText* m_wait = nullptr;
    // When the load last heard from the unit (or began): the wall clock dates it, the
    // monotonic one measures the silence.
    wxDateTime m_since;
    std::chrono::steady_clock::time_point m_heard = std::chrono::steady_clock::now();
    wxTimer m_timer;
    wxTimer m_showTimer;
    bool m_Ended = false;
    bool m_Told = false;  // the failure has been shown to the person
};
