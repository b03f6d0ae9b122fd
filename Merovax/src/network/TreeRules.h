#pragma once
// The rules of the device tree that need no window: the text and icon of each node's item,
// the text form of a node's position (its path), the items of each context menu, and the
// command lines of the service tools started on a slot. The tree control calls these; the
// tests check them directly.

#include "network/DispCfg.h"

#include "base/ToolStart.h"

#include <string>
#include <vector>

#include <wx/string.h>

// Icon indexes of the tree's image list.
enum : int
{
    ICON_SUBNET = 0,
    ICON_SUBNET_DEFAULT = 1,
    ICON_SUBNET_GDP = 2,
    ICON_DISP = 3,
    ICON_UM = 4,
    ICON_UM_ROOT = 6,
    ICON_MONO = 8,
    ICON_CLB = 10,
    ICON_CLB_SOFT = 11,
    ICON_LINK_NET = 16,
    ICON_OTHER = 29,
    ICON_CEU = 32,
    ICON_COUNT = 33,
};

struct CTreeLabel
{
    wxString text;
    int icon = 0;
};

// The texts of the items, looked up once for a whole build of the tree.
struct CTreeTexts
{
    CTreeTexts();
    const wxString& Get(unsigned short id) const;

private:
    std::vector<std::pair<unsigned short, wxString>> m_Texts;
};

class CTreeRules
{
public:
    static CTreeLabel Label(const CPult& pult);
    // `console`: the subnet's console unit (ConsoleUnit), found once per subnet.
    static CTreeLabel Label(const CUM& um, const CUM* console, const CTreeTexts& texts);
    static CTreeLabel Label(const CUM& um) { return Label(um, um.m_pPult ? ConsoleUnit(*um.m_pPult) : nullptr, CTreeTexts()); }
    static CTreeLabel Label(const CSlot& slot, const CTreeTexts& texts);
    static CTreeLabel Label(const CSlot& slot) { return Label(slot, CTreeTexts()); }
    static CTreeLabel Label(const CLinkNet& link, const CTreeTexts& texts);
    static CTreeLabel Label(const CLinkNet& link) { return Label(link, CTreeTexts()); }
    // The unit holding the subnet's console slot (first slot of type 4 in unit and slot
    // order), without touching the structure; null when there is none.
    static const CUM* ConsoleUnit(const CPult& pult);

    // "subnet", "subnet,unit", "subnet,unit,slot" or, for an external link,
    // "subnet,unit,slot,target unit,target slot"; empty for anything else.
    static wxString Path(int kind, const void* node);
    // The node a path names (a device for four numbers); null when none. `kind` gets the
    // node kind (CDispCfg::typNode; 0 for a device or nothing).
    static void* Find(const CDisp& disp, const wxString& path, int* kind = nullptr);

    // Everything a slot menu depends on.
    struct SlotFacts
    {
        int type = 0;
        int number = 0;
        bool mono = false;    // the slot's unit is a monoblock
        bool soft = false;    // the SOFTWARE mark
        bool local = false;   // the slot lies in the console's unit
        bool direct = false;  // the direct-editing switch (-e)
    };
    static SlotFacts Facts(const CSlot& slot, bool direct);
    // Menu items in order; 0 stands for a separator.
    static std::vector<int> MenuEmpty(bool modified);
    static std::vector<int> MenuPult(bool modified);
    static std::vector<int> MenuUM(bool mono);
    static std::vector<int> MenuLink();
    static std::vector<int> MenuSlot(const SlotFacts& f);
    // The command a double click on a slot runs; 0 for none.
    static int DoubleClick(const SlotFacts& f);

    // A service tool on a node: bare name, "enu" first with the English texts, then -n, -u,
    // -s, -p and -q glued to their values.
    static CToolCmd Tool(const char* program, int subnet, int unit, int slot, int port, const std::string& address,
                         bool english);
};
