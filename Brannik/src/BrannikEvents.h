#pragma once
// The node tool's own event types: rebuild the device tree, remove closed relay links, and
// tell the open node panel that packets wait for it (TAVR_ID_MNG_PACK, the node panels').

#include "NodeEvents.h"

#include <wx/event.h>

wxDECLARE_EVENT(UPDATE_UI, wxCommandEvent);
wxDECLARE_EVENT(TAVR_CLR_UTIL, wxCommandEvent);
// A node stopped answering or is heard again: its address (GetInt), whether it is silent
// (GetExtraLong) and the words that name it (GetString).
wxDECLARE_EVENT(NODE_SILENCE, wxThreadEvent);
