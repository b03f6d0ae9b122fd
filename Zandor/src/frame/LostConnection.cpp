#include "frame/LostConnection.h"

#include "frame/FramePanels.h"
#include "session/ConsoleCore.h"
#include "ui/MessageBox.h"

bool ShowLostConnection(CConsoleCore& console, int reason, wxWindow* parent)
{
    DBString text;
    if (!console.OnClrConnect(reason, text))
        return false;
    // The reconnect dialog with its countdown and restart is not in this build: the
    // operator learns why the link went and leaves through "Exit".
    TavrMessageBox(wxString(text.c_str()) + "\n\n" + NotAvailableText("Reconnect dialog"), "Zandor",
                   wxOK | wxICON_EXCLAMATION | wxCENTRE, parent);
    return true;
}
