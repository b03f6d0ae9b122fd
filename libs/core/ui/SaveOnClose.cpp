#include "ui/SaveOnClose.h"

#include "ui/MessageBox.h"

#include <wx/dialog.h>
#include <wx/event.h>

typSaveAnswer TavrSaveOnClose(wxDialog& dialog, wxCloseEvent& event, bool changed, const wxString& question,
                              const wxString& caption, int noSave)
{
    int answer = wxNO;
    if (event.CanVeto() && changed)
        answer = TavrMessageBox(question, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION, &dialog);
    if (answer == wxYES)
        return saveYes;
    if (answer == wxNO)
    {
        // A dialog shown without a modal loop of its own is left to its caller.
        if (dialog.IsModal())
            dialog.EndModal(noSave);
        return saveNo;
    }
    // Cancel, or the box taken down unanswered (the program ending its boxes).
    event.Veto();
    return saveStay;
}
