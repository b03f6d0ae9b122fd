/*
 * Shows a job's progress in a box built lazily by Update, once the delay has passed or at once if
 * asked. Calls before that only keep the newest text for the box to open with. The ending flag,
 * shared by all jobs, is tested first and makes Update return false.
 */
#include "TabviewProgress.h"

#include <wx/progdlg.h>

#include <algorithm>

namespace {

constexpr int kSteps = 1000;

}  // namespace

const char* const TabviewProgress::s_Cancel = "Отмена";
std::chrono::milliseconds TabviewProgress::s_BoxAfter{1000};
std::function<void(wxProgressDialog&)> TabviewProgress::s_OnBox;
bool TabviewProgress::s_Ending = false;
int TabviewProgress::s_Running = 0;

TabviewProgress::TabviewProgress(wxWindow* parent, const wxString& text, bool atOnce)
    : m_Parent(parent), m_Text(text), m_AtOnce(atOnce), m_Start(std::chrono::steady_clock::now())
{
    ++s_Running;
}

TabviewProgress::~TabviewProgress()
{
    --s_Running;
}

bool TabviewProgress::Update(long long done, long long total, const wxString& text)
{
    if (s_Ending)
        return false;
    if (!text.empty())
        m_Text = text;
    if (!m_Box) {
        if (!m_AtOnce && std::chrono::steady_clock::now() - m_Start < s_BoxAfter)
            return true;
        m_Box = std::make_unique<wxProgressDialog>("Tabview", m_Text, kSteps, m_Parent,
                                                   wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
        // The toolkit would label the button in the locale's language.
        if (wxWindow* cancel = m_Box->FindWindow(wxID_CANCEL))
            cancel->SetLabel(wxString::FromUTF8(s_Cancel));
    }
    bool go = true;
    // The value stays below kSteps because an auto-hide box closes at its maximum: 3 of 4 gives
    // 750, 4 of 4 gives 1000, cut to 999.
    if (total > 0)
        go = m_Box->Update(static_cast<int>(std::clamp<long long>(done * kSteps / total, 0, kSteps - 1)), text);
    else
        go = m_Box->Pulse(text);
    if (s_OnBox) {
        s_OnBox(*m_Box);
        // The hook may have pressed Cancel after go was set, so the box is asked again.
        go = go && !m_Box->WasCancelled();
    }
    return go;
}
