/*
 * Gives each event type declared in the header its one definition, which assigns its id at run
 * time.
 */
#include "KordaleEvents.h"

wxDEFINE_EVENT(ID_INVALIDATE, wxCommandEvent);
wxDEFINE_EVENT(ID_RESIZE, wxCommandEvent);
wxDEFINE_EVENT(ID_DRAW_LIFT, wxCommandEvent);
wxDEFINE_EVENT(ID_DRAW_CALLCOMM, wxCommandEvent);
wxDEFINE_EVENT(ID_DRAW_MODE, wxCommandEvent);
wxDEFINE_EVENT(ID_START_KORDALE, wxCommandEvent);
wxDEFINE_EVENT(TAVR_LIFT_DEL, wxCommandEvent);
