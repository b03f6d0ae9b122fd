// Program events of the main frame: the application rebuilds the frame on
// TAVR_CREATE_FRAME; the frame re-applies its saved placement on TAVR_SIZE_FRAME.
#pragma once

#include <wx/event.h>

wxDECLARE_EVENT(TAVR_CREATE_FRAME, wxCommandEvent);
wxDECLARE_EVENT(TAVR_SIZE_FRAME, wxCommandEvent);
