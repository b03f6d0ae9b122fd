#pragma once
// The common ground of the node dialogs: the slot they work on, the drain of the answers
// (TAVR_ID_MNG_PACK, see NodeExchange.h) handing every message of the slot to Handle, and
// the confirmation of writes before the node is restarted or success is shown. The slot
// belongs to the host's structure: the dialog reads and writes it under the host's slot lock.

#include "WriteCheck.h"

#include <functional>
#include <mutex>

#include <wx/dialog.h>

class CMes;
class CNodeHost;
class CSlot;

class CNodeDialog : public wxDialog
{
public:
    CNodeDialog(wxWindow* parent, CSlot* slot, const wxString& title, CNodeHost& host);

    CSlot* m_pSlot;
    CWriteCheck m_Check;

    // Sends what is queued in the slot's packet acknowledged, waits until the node has
    // confirmed every write expected in m_Check (answers keep being handled meanwhile), and
    // says which writes it did not confirm (text 25118 when a restart was to follow, 25119
    // otherwise). True when everything was confirmed. With `read`, where every write has a
    // name: the box also says that part may have reached the node and which the node did
    // confirm, and offers a Read (`read` runs when it is chosen).
    bool SendAndConfirm(bool restartFollows, const std::function<void()>& read = {});
    // The restart command on its own, without acknowledgement.
    void Restart();

    // How long a node has to confirm its writes.
    static int s_ConfirmMs;

protected:
    // A message whose origin is the dialog's slot.
    virtual void Handle(const CMes& m) = 0;
    void OnMngPack(wxCommandEvent& event);
    // The slot's device-type name and " (v%02d.%02d)" of its firmware version.
    wxString TypeTitle() const;
    // Held around every read and write of the slot, and released before anything that
    // dispatches events (a wait, a box): the answers waited for are taken under it too.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> LockSlot() const;

    CNodeHost& m_Host;
};
