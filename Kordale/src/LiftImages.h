// The monitor's lift pictures: 38 state pictures of the cabin in its shaft (doors, motion,
// load, no power, no information, no link) and 16 mode pictures with a bell for a call to
// the dispatcher. They are drawn here at their source size (64 pixels for the state
// pictures, 48 for the mode pictures, 32 for the bell and the small door pictures) and
// scaled once per size into two picture lists that every paint copies from.
#pragma once

#include <memory>

#include <wx/imaglist.h>
#include <wx/icon.h>
#include <wx/image.h>

class CLiftImages
{
public:
    static constexpr int States = 38;
    static constexpr int Modes = 16;

    // Builds both lists anew: state pictures `sizeSost` square, mode pictures and the
    // bell `sizeMode` square. The list positions are the picture numbers, the bell after
    // the 16 mode pictures.
    void Create(int sizeSost, int sizeMode);

    wxGenericImageList* ImgSost() const { return m_Sost.get(); }
    wxGenericImageList* ImgMode() const { return m_Mode.get(); }
    int IndxSost[States] = {};
    int IndxMode[Modes] = {};
    int IndxAsk = -1;

    // The pictures at their source size.
    static wxImage StateSource(int n);
    static wxImage ModeSource(int n);
    static wxImage BellSource();
    // The program's icon: open doors with a passenger.
    static wxIcon ProgramIcon();

private:
    std::unique_ptr<wxGenericImageList> m_Sost, m_Mode;
};
