// The rules of the lift control dialog, apart from its windows: which outputs it offers,
// their states, labels and mask bytes, and the intercom point of a chooser item.
#pragma once

#include "TabLift.h"

#include <wx/string.h>

#include <array>
#include <map>

// The rules of the dialog, apart from its windows.
struct CDrivRules
{
    static constexpr int Result = 5101;
    static constexpr int MaskTalk = 8, MaskOut1 = 16, MaskOut2 = 32;
    // Outputs 0 and 1 are the unit's outputs 1 and 2, outputs 2 to 5 its user outputs 1 to 4.
    static constexpr int Outputs = 6;

    // The output's definition number: 1 and 2 the unit's outputs, k + 2 user output k (the
    // definition that offers the row also labels it).
    static int DefNumber(int out) { return out + 1; }
    // Whether the dialog offers the output.
    static bool Offered(int out, int mask, bool suppOpen, const std::map<int, CLiftOut>& defs);
    // The outputs' states: from the unit's output-state byte for a unit that offers
    // reports, from its sensor bits for a V6 unit, else all off.
    static std::array<bool, Outputs> OutStates(bool suppOpen, unsigned char outState, int typDev, const CSostSens& sens);
    // The four mask bytes that switch the output.
    static std::array<unsigned char, 4> MaskBytes(int out);
    // The intercom point of a chooser item: its first three characters as a decimal number.
    static int ChooserPoint(const wxString& item);
    // The label of an output's button or its question: the definition's text, else the
    // monitor's text followed by the definition number.
    static DBString OutText(const std::map<int, CLiftOut>& defs, int out, bool on, bool longText);
};
