// The question an editor that saves on close asks when a person closes it with changes
// ("save before closing?", Yes, No and Cancel), one for the editors of every program.
#pragma once

#include <wx/string.h>

class wxCloseEvent;
class wxDialog;

// What closing such an editor comes to: stay open (Cancel: the close is vetoed), end without
// saving (No), or save (Yes: the caller saves and ends the dialog as its save decides).
enum typSaveAnswer : int
{
    saveStay = 0,
    saveNo = 1,
    saveYes = 2,
};

// Without a change, or when the close cannot be refused (the program ends), nothing is asked
// and a modal dialog ends with `noSave`. Otherwise `question` is asked over the dialog in a
// box titled `caption`: Cancel vetoes the close, No ends the dialog with `noSave`, Yes is
// left to the caller.
typSaveAnswer TavrSaveOnClose(wxDialog& dialog, wxCloseEvent& event, bool changed, const wxString& question,
                              const wxString& caption, int noSave);
