#pragma once
// The rules of the lift-unit pages as plain functions, so that they are decided and tested
// without a window: the texts, icons, colours and order of the lift-unit list and of the
// bus-network unit list, the entries of their context menus, what a batch takes, the edit
// states, the bus-network filter and the command lines of the service tools.

#include "documents/Units.h"

#include "base/ToolStart.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

namespace LURules {

// Node numbers from this one on name program instances (application entries).
constexpr int s_FirstApp = 10000000;

// "%d.%d.%d" of a version word: series (low byte / 10), major (low byte % 10), minor
// (second byte).
wxString VersText(int vers);
// Within one series: major * 256 + minor.
int VersValue(int vers);
// A device whose version word is w suits an image of series s and version v: the same
// series, and not newer.
bool Suits(int w, int series, int version);

// The model name of a unit type and extension in the display language (cached: the texts
// of the string tables do not change while the program runs).
wxString ModelName(int typ, int ext);

// ---- the lift-unit list

enum Icon : int
{
    iconLink = 0,
    iconNoLink = 1,
    iconApp = 2,
    iconAdd = 3,
    iconEdit = 4,
    iconDelete = 5,
};

bool IsApp(const Unit7& unit);
int UnitIcon(const Unit7& unit);
// Column 6: the IPv4 form "a.b.c.d:port " when the unit's IPv6 address is empty, else the
// IPv6 form.
wxString AddressText(const Unit7& unit);
// The nine column texts of a unit's row; the key name is the one the list stored.
std::vector<wxString> RowTexts(const Unit7& unit);
// The background of a row by Flags; false keeps the list's colours.
bool RowColour(int flags, wxColour& background);

// The sort key of a click on a column header: columns 1..8 their own; column 0 the
// identifier (0) unless the rows already stand in ascending order (then the icon, 1000);
// -1 for a click beside the columns.
int SortKey(int column, bool ascendingIdents);
// Compares two units for the key (negative, 0, positive); the texts of the keys 3, 4 and 6
// come from `texts` (the units' rows' column texts).
int Compare(const Unit7& a, const Unit7& b, int key, const std::vector<wxString>* textsA,
            const std::vector<wxString>* textsB);

// The context menu: command ids in order, 0 a separator; `countText` receives the text of
// the information entry 10114 when the menu has one.
struct CMenuAsk
{
    bool onRow = false;       // a row under the pointer
    int selected = 0;         // rows selected
    const Unit7* unit = nullptr;  // the row's unit (menus A and B)
    bool onlyExisting = true; // no unit has a pending edit
    bool extended = false;    // the configurator's -e mode
    int total = 0;            // units in the list
};
std::vector<int> Menu(const CMenuAsk& ask, wxString& countText);
// "Selected: 3 total: 12" in the display language.
wxString CountText(int selected, int total);

// What Delete does to a unit: nothing, mark it deleted, take it out of the list, or refuse
// because a lift of the loaded structure uses it.
enum class DeleteAction
{
    None,
    Mark,
    Remove,
    InUse,
};
DeleteAction Delete(const Unit7& unit, bool usedByLift);
// Whether Edit opens the dialog for the unit's state.
bool CanEdit(const Unit7& unit);

// ---- batches: node and key text of the selected units in state 0, in row order.
template <class Record>
std::vector<Record> Gather(const std::vector<const Unit7*>& selected)
{
    std::vector<Record> out;
    for (const Unit7* u : selected)
    {
        if (u == nullptr || u->Status != Unit7::stUnchanged)
            continue;
        Record r;
        r.m_Node = u->Ident.GetNode();
        r.m_Key = u->KeyLU.GetString();
        out.push_back(r);
    }
    return out;
}

// ---- the bus-network unit list

// "%5d:%03d:%02d:%02d" of SubNet, UM, Slot, Address.
wxString ZevrAddress(const UnitZevr& unit);
// Column texts: address, model, version, note.
std::vector<wxString> ZevrTexts(const UnitZevr& unit);
int ZevrIcon(const UnitZevr& unit);  // 0 no link, 1 link
int ZevrSortKey(int column, bool ascendingNodes);
int ZevrCompare(const UnitZevr& a, const UnitZevr& b, int key, const std::vector<wxString>* textsA,
                const std::vector<wxString>* textsB);

// The filter of the bus-network list: four prefixes, the note's a substring after "*".
struct CZevrFilter
{
    wxString m_Address, m_Type, m_Version, m_Note;
    bool IsEmpty() const { return m_Address.empty() && m_Type.empty() && m_Version.empty() && m_Note.empty(); }
    bool Passes(const std::vector<wxString>& texts) const;
};

struct CZevrMenuAsk
{
    int selected = 0;
    const UnitZevr* unit = nullptr;  // the unit of the one selected row
    bool filter = false;             // the filter is not empty
    int total = 0;
};
std::vector<int> ZevrMenu(const CZevrMenuAsk& ask, wxString& countText);

// ---- service tools: what each command starts; the unit's key goes in the environment.

// A V7 unit's tool through the server's lift-unit port: Idrellan and Tessarine take -l, -h,
// -i; the others -e, -h, -g. `terminal` (-d for Idrellan, -t for Ambrel) when 0 or more.
CToolCmd UnitTool(const char* program, const std::string& server, int portLU, int node, const CKeySys& key,
                  bool english, int terminal = -1);
// A bus-network unit's tool through the server's driver port: -p for Idrell and Sorvane,
// -v for the others.
CToolCmd ZevrTool(const char* program, const UnitZevr& unit, int portDrv, const std::string& server,
                  bool english);
// The program of a menu command of the lift-unit list (null for none).
const char* UnitToolProgram(int command);
const char* ZevrToolProgram(int command);

}  // namespace LURules
