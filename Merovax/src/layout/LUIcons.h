#pragma once
// The 16 x 16 pictures of the unit lists, drawn at start: a green tick (link), a red disc
// (no link), a blue window (an application entry), a yellow plus (added), a pencil (edited)
// and a red cross (marked for deletion); and the bus-network list's no-entry sign.

#include <wx/bitmap.h>

namespace LUIcons {

enum Kind
{
    Link,
    NoLink,
    App,
    Add,
    Edit,
    Delete,
    NoEntry,
};

wxBitmap Make(Kind kind);

}  // namespace LUIcons
