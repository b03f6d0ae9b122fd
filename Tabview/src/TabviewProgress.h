// The viewer's one progress box: how far a long job (a load, a save, the layout of a
// preview's pages) has come, told once the job has taken a while, with Cancel. The box holds
// the viewer's other windows disabled while it runs; the window library's watch of modal
// windows keeps it above the window it stands over under a window manager (a frame mapped
// after it, a viewer just started).
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <wx/string.h>

class wxProgressDialog;
class wxWindow;

class TabviewProgress
{
public:
    // The box, when it comes, stands over `parent` and says `text`; `atOnce`: it comes at
    // the first Update, for a job whose length nobody can tell beforehand.
    TabviewProgress(wxWindow* parent, const wxString& text, bool atOnce = false);
    ~TabviewProgress();
    TabviewProgress(const TabviewProgress&) = delete;
    TabviewProgress& operator=(const TabviewProgress&) = delete;

    // `done` of `total` so far (a total of 0: how far is not known, the box pulses); `text`,
    // when not empty, says it anew. False once the user has cancelled.
    bool Update(long long done, long long total, const wxString& text = {});

    // The box's texts in the viewer's language (Russian, whatever the system's locale).
    static const char* const s_Cancel;
    // Seams of the tests: how long a job runs before its box shows, and a look at the box each
    // time it has been told how far the job has come (the window tests press its Cancel with
    // the pointer there).
    static std::chrono::milliseconds s_BoxAfter;
    static std::function<void(wxProgressDialog& box)> s_OnBox;
    // The viewer is ending: every job gives up at its next step.
    static bool s_Ending;
    // The jobs running now (each with its box or before it).
    static int Running() { return s_Running; }

private:
    static int s_Running;
    wxWindow* m_Parent;
    wxString m_Text;
    bool m_AtOnce;
    std::chrono::steady_clock::time_point m_Start;
    std::unique_ptr<wxProgressDialog> m_Box;
};
