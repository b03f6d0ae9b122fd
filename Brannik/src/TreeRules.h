#pragma once
// The rules of the node tool's device tree that need no window: the label and picture of
// each item, the items of a slot's menu and what a double click on a slot opens.

#include <vector>

#include <wx/string.h>

class CPult;
class CUM;
class CSlot;

struct CBranLabel
{
    wxString text;
    int image = 0;
    bool shown = true;  // false: the slot gets no item
};

class CBranTreeRules
{
public:
    // The subnet's item; finding its console slot clears the software flag of the other
    // slots of the console's unit.
    static CBranLabel Label(CPult& pult);
    static CBranLabel Label(const CUM& um, bool mono);
    static CBranLabel Label(const CSlot& slot);
    // The slot menu by device-type code (-1 not reported yet); the ids are the items' texts.
    static std::vector<int> Menu(int typDev);
    // The menu command a double click on a slot of this kind runs; 0 for none.
    static int DoubleClick(int kind);
};
