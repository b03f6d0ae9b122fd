// The journal's dialogs as the running console opens them for a lift: the journal query,
// the drive-statistics graph and the operator message (the console's dialogs host).
#include "frame/ConsoleDrivHost.h"

#include "cmodel/CloudStrPult.h"
#include "journal/OperMsg.h"
#include "journal/SelEvent.h"
#include "journal/StatWindow.h"
#include "session/ConsoleCore.h"

int CConsoleDrivHost::SelEvent(CLift& lift, wxWindow* parent)
{
    ::SelEvent dialog(&lift, parent, lift.TeamZ());
    return dialog.ShowModal();
}

int CConsoleDrivHost::GrafStatictic(CLift& lift, wxWindow* parent)
{
    CGrafStatictic window(&lift, parent);
    window.ShowModal();
    return 1;
}

int CConsoleDrivHost::OperMsg(wxWindow* parent, int liftId)
{
    COperMsg dialog(parent, liftId, [this](int flags, int icon, int lift, int numMes, const DBString& text) {
        if (m_Console.IsAdmin())
            return false;
        CSostDev cleared;
        cleared.Clear();
        return m_Console.PutLogMes(flags, icon, lift, numMes, text, cleared);
    });
    return dialog.ShowModal();
}
