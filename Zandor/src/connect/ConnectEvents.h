// The console's events of the connect sheet, posted from the connect worker and the
// session to the connect page.
#pragma once

#include <wx/event.h>

// The worker's result: the event's integer is 1 when connected, 0 otherwise.
wxDECLARE_EVENT(TAVR_PANEL_CONNECT, wxCommandEvent);
// A new title for the connect sheet, in the event's string.
wxDECLARE_EVENT(TAVR_TITLE_CONNECT, wxCommandEvent);
// The server refused the connect.
wxDECLARE_EVENT(TAVR_CONNECT, wxCommandEvent);
