// The configurator's own event types. Worker threads queue them to a dialog (thread-safe);
// the window thread handles them later.
#pragma once

#include <wx/event.h>

// A packet of the linked V7 unit waits in the application's queue.
wxDECLARE_EVENT(MNG_PACK, wxCommandEvent);
// The linked V7 unit stopped answering.
wxDECLARE_EVENT(NO_LINK, wxCommandEvent);
// The connect page loaded the server's documents: the main dialog adds its pages.
wxDECLARE_EVENT(ID_CONNECT, wxCommandEvent);
// A notification of the SIP test call's link.
wxDECLARE_EVENT(SIP_NOTIFICATION, wxCommandEvent);
// A management packet of the driver channel waits in a subnet's queue; the client data
// is the subnet (CPult). The node panels define it.
#include "NodeEvents.h"
// The bus-link lists and batch operations of the bus-network and lift-unit pages.
wxDECLARE_EVENT(TAVR_SET_MODIFY, wxCommandEvent);
wxDECLARE_EVENT(TAVR_REFRESH, wxCommandEvent);
wxDECLARE_EVENT(TAVR_STATUS, wxCommandEvent);
wxDECLARE_EVENT(TAVR_END_EXECUTE, wxCommandEvent);
wxDECLARE_EVENT(TAVR_AVTO_START, wxCommandEvent);
wxDECLARE_EVENT(TAVR_START_CHARGE_LINK, wxCommandEvent);

// Queues a command event of the type with identifier -1 and the (unowned) client data to the
// handler, from any thread.
void QueueCommand(wxEvtHandler* handler, wxEventType type, void* data = nullptr);
// A firmware batch load has the result of one device (the integer: its index).
wxDECLARE_EVENT(UPLOAD_RESULT, wxCommandEvent);
wxDECLARE_EVENT(UPLOAD_RESULT_ZEVR, wxCommandEvent);
