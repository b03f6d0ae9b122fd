// The pictures of the lift control dialog and the player, drawn in code: the cabin states
// (the index the sensor codes give), the talk/listen indicator (speaker, microphone, green
// microphone), map, camera, information, more actions, the output lamps, play and stop;
// the lift pictures come from the views' artwork.
#pragma once

#include "cmodel/CloudStrPult.h"

#include <wx/bitmap.h>

#include <string>

class DialogArt
{
public:
    // The picture of that name at w x h pixels on the dialog's background.
    static wxBitmap Make(const char* name, int w = 32, int h = 32);
    // The same picture on a transparent ground (for toolbars).
    static wxBitmap MakeClear(const char* name, int w = 32, int h = 32);
    // The cabin-state picture of an index 0..32.
    static wxBitmap Cabin(int index, int w = 32, int h = 32);

    static int CabinCount() { return CLift::s_TotStatusCabin; }
    static const char* CabinName(int index)
    {
        return CLift::s_NameStatusCabin[index >= 0 && index < CabinCount() ? index : 2];
    }
    static int CabinIndex(const std::string& name);
};
