#include "frame/LostConnection.h"

#include "dialogs/DialReconnect.h"
#include "dialogs/ReconnectHostCore.h"
#include "session/ConsoleCore.h"

bool ShowLostConnection(CConsoleCore& console, int reason, wxWindow* parent, CSoundThread* sound)
{
    DBString text;
    if (!console.OnClrConnect(reason, text))
        return false;
    CReconnectHostCore host(console.Core(), console, sound);
    CDialReconnect dialog(text.c_str(), parent, host);
    if (ReconnectSeam::Shown)
        dialog.CallAfter([&dialog] { ReconnectSeam::Shown(dialog); });
    // The countdown, Connect and a close restart the console and Cancel ends it: in the
    // running console the modal run does not come back. Where it does (a restart that
    // stands in for the process), the console is the one after the restart: its own loss
    // opens the dialog again.
    dialog.ShowModal();
    console.ReconnectEnded();
    return true;
}
