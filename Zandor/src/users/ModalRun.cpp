#include "users/ModalRun.h"

#include "ui/WxText.h"

#include <wx/app.h>
#include <wx/dialog.h>

namespace users {

namespace {

CModalScript* g_Script = nullptr;

}  // namespace

typSaveAnswer CloseEditor(wxDialog& dialog, wxCloseEvent& event, bool changed, int noSave)
{
    return TavrSaveOnClose(dialog, event, changed, _W_(30099), wxT("Zandor"), noSave);
}

int RunModal(wxDialog& dialog)
{
    if (g_Script != nullptr)
        return g_Script->Run(dialog);
    return dialog.ShowModal();
}

CModalScript::CModalScript(std::vector<Step> steps) : m_Steps(steps.begin(), steps.end()), m_Previous(g_Script)
{
    g_Script = this;
}

CModalScript::~CModalScript()
{
    g_Script = m_Previous;
}

void CModalScript::Add(Step step)
{
    m_Steps.push_back(std::move(step));
}

int CModalScript::Run(wxDialog& dialog)
{
    m_Titles.push_back(dialog.GetTitle());
    Step step;
    if (!m_Steps.empty())
    {
        step = std::move(m_Steps.front());
        m_Steps.pop_front();
    }
    wxDialog* d = &dialog;
    wxTheApp->CallAfter([this, d, step] {
        if (step)
            step(*d);
        // A step that left its dialog open would leave the test waiting for a person.
        if (d->IsModal())
        {
            ++m_Abandoned;
            d->EndModal(s_IdAbandoned);
        }
    });
    return dialog.ShowModal();
}

}  // namespace users
