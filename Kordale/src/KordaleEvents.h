// The command events the monitor's lifts queue to the main frame (and to an open lift
// control dialog) to have them redrawn. Ids only: the rules that pick them are plain code.
#pragma once

enum KordaleEventId : int
{
    ID_INVALIDATE = 6101,     // repaint everything, no layout change
    ID_RESIZE = 6102,         // lay the lifts out again and repaint
    ID_DRAW_LIFT = 6103,      // the lift's cabin, doors, motion or load (integer: the lift's index)
    ID_DRAW_CALLCOMM = 6104,  // the lift's calls and cabin commands (integer: the lift's index)
    ID_DRAW_MODE = 6105,      // the lift's operating mode (integer: the lift's index)
    TAVR_UPDATE_DATE = 6106,  // to the lift control dialog: the lift's state changed
};
