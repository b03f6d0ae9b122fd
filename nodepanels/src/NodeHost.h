#pragma once
// What the node panels need of the program that carries them (the server configurator, the
// node tool): the registration of the dialog that takes the management packets, the start
// of a service program for a bus unit, and the lock of the structure that holds the slots.
// The program implements every operation.

#include <mutex>

#include <wx/dialog.h>

struct CToolCmd;

class CNodeHost
{
public:
    virtual ~CNodeHost() = default;

    // Registers the dialog that gets TAVR_ID_MNG_PACK while it is shown; null registers none.
    // False when the program cannot take packets (it has said why).
    virtual bool SetMngPack(wxDialog* dialog) = 0;
    // Starts the program from its argument list; a program that cannot be started is told
    // to the user by the host.
    virtual void StartTool(const CToolCmd& cmd) = 0;
    // The lock that every thread of the program holds while it reads or changes a slot of
    // the structure (a node's answers may be taken on a link thread). The panels hold it
    // around their own slot accesses only, never across a wait or a box: the thread that
    // brings the answers they wait for takes it too.
    virtual std::recursive_mutex& SlotLock() = 0;
};

// Shows a node panel modally, registered with the host while it is shown; the modal result.
int ShowNodePanel(CNodeHost& host, wxDialog& panel);
