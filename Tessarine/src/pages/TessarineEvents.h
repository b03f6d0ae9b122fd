// The program's own command events, made once at program load in this order (the frame
// defines them). The pages post two of them, so they are declared here, under the frame.
#pragma once

#include <wx/event.h>

wxDECLARE_EVENT(MNG_PACK, wxCommandEvent);
wxDECLARE_EVENT(ID_CMD_CONNECT, wxCommandEvent);
wxDECLARE_EVENT(NO_LINK, wxCommandEvent);
wxDECLARE_EVENT(LINK_BACK, wxCommandEvent);
wxDECLARE_EVENT(ID_REFR_DIRECT, wxCommandEvent);
wxDECLARE_EVENT(TAVR_CLR_UTIL, wxCommandEvent);
