// The monitor's own event types. Links and the lift table queue them to the main frame
// (and the lift's news to its open control dialog), so that windows are only touched on
// the window thread, in the order the events were queued.
#pragma once

#include <wx/event.h>

// The lifts' rules name these in their lists of redraws (CLiftState::Changes), in the order
// they are queued.

// Repaint the whole display.
wxDECLARE_EVENT(ID_INVALIDATE, wxCommandEvent);
// The set of lifts, their floors or their state changed: fit the frame to the lifts.
wxDECLARE_EVENT(ID_RESIZE, wxCommandEvent);
// A lift's cabin, calls and commands, or mode changed; the event's integer is its index.
wxDECLARE_EVENT(ID_DRAW_LIFT, wxCommandEvent);
wxDECLARE_EVENT(ID_DRAW_CALLCOMM, wxCommandEvent);
wxDECLARE_EVENT(ID_DRAW_MODE, wxCommandEvent);
// The frame's first event: it adds the launched lift.
wxDECLARE_EVENT(ID_START_KORDALE, wxCommandEvent);
// A lift's link ended: remove the lift. The event's extra long integer is the lift's
// serial (a serial never names another lift later, a pointer might).
wxDECLARE_EVENT(TAVR_LIFT_DEL, wxCommandEvent);
