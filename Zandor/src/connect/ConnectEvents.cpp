#include "ConnectEvents.h"

wxDEFINE_EVENT(TAVR_PANEL_CONNECT, wxCommandEvent);
wxDEFINE_EVENT(TAVR_TITLE_CONNECT, wxCommandEvent);
wxDEFINE_EVENT(TAVR_CONNECT, wxCommandEvent);
