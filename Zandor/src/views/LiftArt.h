// Our own artwork of the lift pictures: every picture of the status views (state icons of
// lifts and escalators in their plain, red and yellow forms, the motion pictures, the
// intercom pictures and the maker's mark) drawn in code at the exact size asked for, so
// that small cells stay sharp. Pictures carry an alpha channel; the plain form has a
// transparent background.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

class LiftArt
{
public:
    // The picture of that id (views::PicId and friends) at w x h pixels.
    static wxBitmap Make(int id, int w, int h);
    // The picture of that name at w x h pixels (an unknown name draws a question mark).
    static wxBitmap MakeNamed(const char* name, int w, int h);
    // A picture drawn once on white and once on black: where the two differ the ground
    // shows through, so the result has that transparency.
    static wxBitmap FromGrounds(const wxImage& onWhite, const wxImage& onBlack);
};
