// Every modal dialog of the users window runs through RunModal. In the console it is the
// dialog's own ShowModal. A test drives the real dialogs through a CModalScript: while one
// exists, each dialog that runs takes the script's next step inside its own modal loop
// (set controls, click, close), so every dialog and every nested dialog is the real one.
#pragma once

#include "ui/SaveOnClose.h"

#include <wx/string.h>

#include <deque>
#include <functional>
#include <vector>

class wxCloseEvent;
class wxDialog;

namespace users {

using ::typSaveAnswer;
using ::saveStay;
using ::saveNo;
using ::saveYes;
// The console's close of a save-on-close editor (TavrSaveOnClose): "Save ?" when there is a
// change to lose.
typSaveAnswer CloseEditor(wxDialog& dialog, wxCloseEvent& event, bool changed, int noSave);

// The result a scripted dialog ends with when its step left it open.
constexpr int s_IdAbandoned = -2;

int RunModal(wxDialog& dialog);

class CModalScript
{
public:
    using Step = std::function<void(wxDialog&)>;

    explicit CModalScript(std::vector<Step> steps = {});
    ~CModalScript();
    CModalScript(const CModalScript&) = delete;
    CModalScript& operator=(const CModalScript&) = delete;

    void Add(Step step);
    // The titles of the dialogs run so far, in order, and how many were left open.
    std::vector<wxString> Titles() const { return m_Titles; }
    int Abandoned() const { return m_Abandoned; }

    // Used by RunModal.
    int Run(wxDialog& dialog);

private:
    std::deque<Step> m_Steps;
    std::vector<wxString> m_Titles;
    int m_Abandoned = 0;
    CModalScript* m_Previous = nullptr;
};

}  // namespace users
