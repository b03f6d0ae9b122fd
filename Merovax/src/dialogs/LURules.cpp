#include "dialogs/LURules.h"

#include "strings/LURes.h"
#include "host/AppHost.h"

#include "base/Utils.h"
#include "bus/Dev.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <tuple>

namespace LURules {

wxString VersText(int vers)
{
    const int low = vers & 0xFF;
    return wxString::Format("%d.%d.%d", low / 10, low % 10, (vers >> 8) & 0xFF);
}

int VersValue(int vers)
{
    return ((vers & 0xFF) % 10) * 256 + ((vers >> 8) & 0xFF);
}

bool Suits(int w, int series, int version)
{
    return (w & 0xFF) / 10 == series && VersValue(w) <= version;
}

wxString ModelName(int typ, int ext)
{
    static std::mutex mutex;
    static std::map<std::tuple<bool, int, int>, wxString> names;
    const auto key = std::make_tuple(g_StringENU, typ, ext);
    std::lock_guard lk(mutex);
    auto it = names.find(key);
    if (it != names.end())
        return it->second;
    CDev dev(!g_StringENU);
    dev.m_Typ = typ;
    dev.m_SubTyp = ext;
    // A terminal device's kind is its extension here.
    dev.m_TermCode = ext;
    const wxString name = toWxString(dev.TypLB());
    names.emplace(key, name);
    return name;
}

// ---- the lift-unit list ------------------------------------------------------------------

bool IsApp(const Unit7& u)
{
    return u.Ident.GetNode() >= s_FirstApp;
}

int UnitIcon(const Unit7& u)
{
    switch (u.Status)
    {
    case Unit7::stChanged:
        return iconEdit;
    case Unit7::stNew:
        return iconAdd;
    case Unit7::stDelete:
        return iconDelete;
    case Unit7::stUnchanged:
        if (IsApp(u))
            return iconApp;
        return (u.Flags & 0x2) != 0 ? iconNoLink : iconLink;
    default:
        return iconLink;
    }
}

wxString AddressText(const Unit7& u)
{
    if (isNulIPv6(u.IPv6))
        return CAppHost::ToStr(u.IPAddr, u.UDPPort);
    return wxString::FromUTF8(IPv6PortToStr(u.IPv6, u.UDPPort));
}

std::vector<wxString> RowTexts(const Unit7& u)
{
    return {wxString::Format("%d", u.Ident.GetNode()),
            toWxString(u.Note),
            toWxString(u.m_KeyName),
            ModelName(u.TypDev, u.TypExt),
            VersText(u.VersSoft),
            toWxString(u.InstalPlace),
            AddressText(u),
            toWxString(u.DataSet.DatTimString()),
            toWxString(u.DataLast.DatTimString())};
}

bool RowColour(int flags, wxColour& bg)
{
    const bool opc = (flags & 0x8) != 0;
    if ((flags & 0x4) != 0)
        bg = opc ? wxColour(0, 255, 192) : wxColour(192, 255, 255);
    else if ((flags & 0x8000) != 0)
        bg = opc ? wxColour(0, 192, 255) : wxColour(192, 192, 255);
    else if (opc)
        bg = wxColour(192, 255, 192);
    else
        return false;
    return true;
}

int SortKey(int column, bool ascendingIdents)
{
    if (column < 0)
        return -1;
    if (column == 0)
        return ascendingIdents ? 1000 : 0;
    return column;
}

namespace {

template <class T>
int Cmp(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CmpText(const wxString& a, const wxString& b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CmpText(const DBString& a, const DBString& b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

const wxString& TextOf(const std::vector<wxString>* texts, std::size_t column, wxString& scratch,
                       const std::function<wxString()>& make)
{
    if (texts != nullptr && column < texts->size())
        return (*texts)[column];
    scratch = make();
    return scratch;
}

}  // namespace

int Compare(const Unit7& a, const Unit7& b, int key, const std::vector<wxString>* ta,
            const std::vector<wxString>* tb)
{
    wxString sa, sb;
    switch (key)
    {
    case 0:
        return Cmp(a.Ident.GetNode(), b.Ident.GetNode());
    case 1:
        return CmpText(a.Note, b.Note);
    case 2:
        return CmpText(a.m_KeyName, b.m_KeyName);
    case 3:
        return CmpText(TextOf(ta, 3, sa, [&] { return ModelName(a.TypDev, a.TypExt); }),
                       TextOf(tb, 3, sb, [&] { return ModelName(b.TypDev, b.TypExt); }));
    case 4:
        return CmpText(TextOf(ta, 4, sa, [&] { return VersText(a.VersSoft); }),
                       TextOf(tb, 4, sb, [&] { return VersText(b.VersSoft); }));
    case 5:
        return CmpText(a.InstalPlace, b.InstalPlace);
    case 6:
        return CmpText(TextOf(ta, 6, sa, [&] { return AddressText(a); }),
                       TextOf(tb, 6, sb, [&] { return AddressText(b); }));
    case 7:
        return Cmp(a.DataSet, b.DataSet);
    case 8:
        return Cmp(a.DataLast, b.DataLast);
    case 1000: {
        const int c = Cmp(UnitIcon(a), UnitIcon(b));
        return c != 0 ? c : Cmp(a.Ident.GetNode(), b.Ident.GetNode());
    }
    default:
        return 0;
    }
}

wxString CountText(int selected, int total)
{
    return _W_(IDL_SELECTED) + wxString::Format(" %d ", selected) + _W_(IDL_TOTAL) + wxString::Format(" %d", total);
}

std::vector<int> Menu(const CMenuAsk& ask, wxString& countText)
{
    countText.clear();
    std::vector<int> m;
    const auto tail = [&] {
        if (ask.onlyExisting)
            m.push_back(IDL_REFRESH);
        else
            m.push_back(IDL_APPLY);
    };
    if (ask.onRow && ask.selected >= 2)
    {
        if (ask.extended)
            m.insert(m.end(), {IDL_INS_LINKS, IDL_UPD_LINKS, IDL_INS_UPD_LINKS, IDL_DEL_LINKS, 0, IDL_MQTTS, IDL_KEYS, 0});
        m.push_back(IDL_SELECTED);
        countText = CountText(ask.selected, ask.total);
        return m;
    }
    if (!ask.onRow || ask.unit == nullptr || IsApp(*ask.unit))
    {
        m.insert(m.end(), {IDL_ADD, 0});
        tail();
        return m;
    }
    const Unit7& u = *ask.unit;
    switch (u.Status)
    {
    case Unit7::stUnchanged:
        m.insert(m.end(), {IDL_CFG, IDL_PELLICK, IDL_VASSEN, IDL_WRENLO, IDL_HOLLISK, IDL_KORDALE, IDL_RESTART,
                           IDL_BATTERY, IDL_FIRMWARE});
        if ((u.Flags & 0x2) == 0)
            m.push_back(IDL_BATCH_FIRMWARE);
        if (!u.m_Terms.empty())
            m.push_back(IDL_TERMS);
        m.insert(m.end(), {0, IDL_ADD, IDL_EDIT, IDL_DELETE});
        if (ask.extended)
            m.insert(m.end(), {0, IDL_INS_LINK, IDL_UPD_LINK, IDL_INS_UPD_LINK, IDL_DEL_LINK, 0, IDL_MQTT, IDL_KEY});
        break;
    case Unit7::stDelete:
        m.insert(m.end(), {IDL_ADD, IDL_UNDO_DELETE});
        break;
    case Unit7::stChanged:
    case Unit7::stNew:
        m.insert(m.end(), {IDL_ADD, IDL_EDIT, IDL_DELETE});
        break;
    default:
        break;
    }
    m.push_back(0);
    if (ask.onlyExisting)
        m.insert(m.end(), {IDL_SELECT_ALL, 0, IDL_REFRESH});
    else
        m.push_back(IDL_APPLY);
    return m;
}

DeleteAction Delete(const Unit7& u, bool usedByLift)
{
    switch (u.Status)
    {
    case Unit7::stUnchanged:
    case Unit7::stChanged:
        return usedByLift ? DeleteAction::InUse : DeleteAction::Mark;
    case Unit7::stNew:
        return DeleteAction::Remove;
    default:
        return DeleteAction::None;
    }
}

bool CanEdit(const Unit7& u)
{
    return u.Status == Unit7::stUnchanged || u.Status == Unit7::stChanged || u.Status == Unit7::stNew;
}

// ---- the bus-network unit list -----------------------------------------------------------

wxString ZevrAddress(const UnitZevr& u)
{
    return wxString::Format("%5d:%03d:%02d:%02d", u.SubNet, u.UM, u.Slot, u.Address);
}

std::vector<wxString> ZevrTexts(const UnitZevr& u)
{
    return {ZevrAddress(u), ModelName(u.TypDev, u.TypExt), VersText(u.VersSoft), toWxString(u.Note)};
}

int ZevrIcon(const UnitZevr& u)
{
    return (u.Flags & 0x2) != 0 ? 0 : 1;
}

int ZevrSortKey(int column, bool ascendingNodes)
{
    if (column < 0)
        return -1;
    if (column == 0)
        return ascendingNodes ? 1000 : 0;
    return column;
}

int ZevrCompare(const UnitZevr& a, const UnitZevr& b, int key, const std::vector<wxString>* ta,
                const std::vector<wxString>* tb)
{
    wxString sa, sb;
    switch (key)
    {
    case 0:
        return Cmp(a.Ident.GetBigNode(), b.Ident.GetBigNode());
    case 1:
        return CmpText(TextOf(ta, 1, sa, [&] { return ModelName(a.TypDev, a.TypExt); }),
                       TextOf(tb, 1, sb, [&] { return ModelName(b.TypDev, b.TypExt); }));
    case 2:
        return CmpText(TextOf(ta, 2, sa, [&] { return VersText(a.VersSoft); }),
                       TextOf(tb, 2, sb, [&] { return VersText(b.VersSoft); }));
    case 3:
        return CmpText(a.Note, b.Note);
    case 1000: {
        const int c = Cmp(ZevrIcon(a), ZevrIcon(b));
        return c != 0 ? c : Cmp(a.Ident.GetBigNode(), b.Ident.GetBigNode());
    }
    default:
        return 0;
    }
}

bool CZevrFilter::Passes(const std::vector<wxString>& t) const
{
    if (!m_Address.empty() && !t[0].StartsWith(m_Address))
        return false;
    if (!m_Type.empty() && !t[1].StartsWith(m_Type))
        return false;
    if (!m_Version.empty() && !t[2].StartsWith(m_Version))
        return false;
    if (m_Note.empty())
        return true;
    if (m_Note[0] == '*')
        return t[3].find(m_Note.Mid(1)) != wxString::npos;
    return t[3].StartsWith(m_Note);
}

std::vector<int> ZevrMenu(const CZevrMenuAsk& ask, wxString& countText)
{
    countText.clear();
    std::vector<int> m;
    if (ask.selected == 0)
    {
        if (ask.total > 0 && ask.filter)
            m.insert(m.end(), {IDL_UPDATE_FILTER, IDL_DELETE_FILTER, 0});
        m.push_back(IDL_REFRESH);
        return m;
    }
    if (ask.selected == 1)
    {
        if (ask.unit == nullptr || (ask.unit->Flags & 0x2) != 0)
            return {IDL_REFRESH};
        m = {IDL_NVRAM, IDL_TOOL, IDL_DOVRIN, IDL_WRENLO, IDL_KORDALE, 0, IDL_FIRMWARE, IDL_BATCH_FIRMWARE, 0,
             IDL_CREATE_FILTER};
        if (ask.filter)
            m.insert(m.end(), {IDL_UPDATE_FILTER, IDL_DELETE_FILTER});
        m.insert(m.end(), {0, IDL_REFRESH});
        return m;
    }
    countText = CountText(ask.selected, ask.total);
    return {IDL_SELECTED, 0, IDL_REFRESH};
}

// ---- tools -------------------------------------------------------------------------------

CToolCmd UnitTool(const char* program, const std::string& server, int portLU, int node, const CKeySys& key,
                  bool english, int terminal)
{
    CToolCmd c;
    c.program = program;
    if (english)
        c.args.push_back("enu");
    const bool byL = std::strcmp(program, "Idrellan") == 0 || std::strcmp(program, "Tessarine") == 0;
    c.args.push_back((byL ? "-l" : "-e") + server);
    c.args.push_back("-h" + std::to_string(portLU));
    c.args.push_back((byL ? "-i" : "-g") + std::to_string(node));
    if (terminal >= 0)
        c.args.push_back((byL ? "-d" : "-t") + std::to_string(terminal));
    // The key is read from the environment first; on a command line every local user would
    // see it.
    c.env.emplace_back(CToolStart::s_EnvUnitKey, key.GetString().ToStr());
    return c;
}

CToolCmd ZevrTool(const char* program, const UnitZevr& u, int portDrv, const std::string& server, bool english)
{
    CToolCmd c;
    c.program = program;
    if (english)
        c.args.push_back("enu");
    c.args.push_back("-n" + std::to_string(u.SubNet));
    c.args.push_back("-u" + std::to_string(u.UM));
    c.args.push_back("-s" + std::to_string(u.Slot));
    c.args.push_back("-a" + std::to_string(u.Address));
    const bool byP = std::strcmp(program, "Idrell") == 0 || std::strcmp(program, "Sorvane") == 0;
    c.args.push_back((byP ? "-p" : "-v") + std::to_string(portDrv));
    c.args.push_back("-q" + server);
    return c;
}

const char* UnitToolProgram(int command)
{
    switch (command)
    {
    case IDL_FIRMWARE: return "Idrellan";
    case IDL_BATTERY: return "Ambrel";
    case IDL_PELLICK: return "Pellick";
    case IDL_SORVANE: return "Sorvane";
    case IDL_KORDALE: return "Kordale";
    case IDL_VASSEN: return "Vassen";
    case IDL_CFG: return "Tessarine";
    case IDL_WRENLO: return "Wrenlo";
    case IDL_HOLLISK: return "Hollisk";
    default: return nullptr;
    }
}

const char* ZevrToolProgram(int command)
{
    switch (command)
    {
    case IDL_FIRMWARE: return "Idrell";
    case IDL_WRENLO: return "Wrenlo";
    case IDL_KORDALE: return "Kordale";
    case IDL_NVRAM: return "Sorvane";
    case IDL_TOOL: return "Pellick";
    case IDL_DOVRIN: return "Vassen";
    default: return nullptr;
    }
}

}  // namespace LURules
