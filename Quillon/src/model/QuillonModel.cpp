#include "model/QuillonModel.h"

#include "QuillonHost.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "text/StringTable.h"

#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

#include <array>

using namespace TAVRCloud;

// ---------------------------------------------------------------------------------------
// Team

Team::Team(CNodeB* parent) : CTeamB(parent) {}

Team::~Team() = default;

CPunctB* Team::CreatePunct()
{
    return new ::DispPunct(this);
}

void Team::SetCurrentPult()
{
    for (CNodeTreeB* n : m_Child)
        if (static_cast<CPunctB*>(n)->SpeakGDP != 0) {
            m_CurPunct = static_cast<DispPunct*>(n);
            return;
        }
    if (m_CurPunct == nullptr && !m_Child.empty())
        m_CurPunct = static_cast<DispPunct*>(m_Child.front());
}

std::string Team::FilenameStruct() const
{
    QuillonHost& core = QuillonHost::Get();
    DBString name = core.SQLServer();
    name += L"_";
    name += core.Workstation();
    name += L"_Quillon";
    return QuillonHost::StructPath(name);
}

bool Team::XMLSave()
{
    QuillonHost& core = QuillonHost::Get();
    try {
        const std::string path = FilenameStruct();
        int error = 0;
        if (!XMLFile(path.c_str(), &error)) {
            core.ErrorLog().PutErr(SaveFailureText(path, error).c_str(), 0, true);
            return false;
        }
        ClearModify();
        return true;
    } catch (const ErrorXML& e) {
        core.ErrorLog().PutErr(e.m_Text.c_str(), e.m_Code, true);
    } catch (...) {
        core.ErrorLog().PutErr(_S_(3192).c_str(), 0, true);
    }
    return false;
}

bool Team::XMLLoad(const char* path)
{
    QuillonHost& core = QuillonHost::Get();
    try {
        core.LoadStructure(path);
        return true;
    } catch (const ErrorXML& e) {
        core.ErrorLog().PutErr((e.m_Text + L" " + DBString(path)).c_str(), e.m_Code, false);
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Control room, street, house

DispPunct::~DispPunct() = default;

CStreetB* DispPunct::CreateStreet()
{
    return new ::Street(this);
}

namespace {

template <class F>
void ForEachLift(const CPunctB& punct, F f)
{
    for (CNodeTreeB* s : punct.m_Child)
        for (CNodeTreeB* h : s->m_Child)
            for (CNodeTreeB* l : h->m_Child)
                if (f(static_cast<Lift*>(l)))
                    return;
}

}  // namespace

int DispPunct::TotalLift() const
{
    int n = 0;
    ForEachLift(*this, [&n](Lift*) {
        ++n;
        return false;
    });
    return n;
}

CSlot* DispPunct::FindSlot(int subnet, int um, int slot) const
{
    CSlot* found = nullptr;
    ForEachLift(*this, [&](Lift* l) {
        if (l->m_SubNet == subnet && l->m_UM == um && l->m_Slot == slot) {
            found = l->m_pSlot;
            return true;
        }
        return false;
    });
    return found;
}

void DispPunct::ClearFlagInRpt(uint32_t bits)
{
    ForEachLift(*this, [bits](Lift* l) {
        l->m_FlagInRpt &= ~static_cast<uint64_t>(bits);
        return false;
    });
}

Street::~Street() = default;

CHomeB* Street::CreateHome()
{
    return new ::House(this);
}

House::~House() = default;

CLiftB* House::CreateLift()
{
    return new ::Lift(this);
}

// ---------------------------------------------------------------------------------------
// Lift

Lift::Lift(CHomeB* house) : CLiftB(house)
{
    std::memset(m_SostDZ.m_Data, 0xFF, sizeof m_SostDZ.m_Data);
    m_SostSens.setBit(11);
    const DBTime notYet(1990, 1, 1, 0, 0, 0);
    m_TimeErr = notYet;
    m_RunTime1 = notYet;
    m_Time1 = notYet;
    m_Time2 = notYet;
    m_InsContr = 1;
}

Lift::Lift(const Lift& other) : CLiftB(other), m_FlagInRpt(other.m_FlagInRpt) {}

Lift::~Lift() = default;

DBString Lift::OutsideAdr() const
{
    DBString s;
    if (m_IDPro > 0)
        return s.Format(L"%d", m_IDPro);
    const CUM* um = m_pSlot != nullptr ? m_pSlot->m_pUM : nullptr;
    const CPult* pult = um != nullptr ? um->m_pPult : nullptr;
    const int node = pult != nullptr ? pult->m_Number : 0;
    const int unit = um != nullptr ? um->m_Number : 0;
    const int slot = m_pSlot != nullptr ? m_pSlot->m_Number : 0;
    if (m_Addr == 32)
        return s.Format(L"%d:%d:%d", node, unit, slot);
    return s.Format(L"%d:%d:%d:%d", node, unit, slot, m_Addr);
}

DBString Lift::RAdr() const
{
    return Home() != nullptr ? CLiftB::RAdr() : OutsideAdr();
}

DBString Lift::Adr() const
{
    return Home() != nullptr ? CLiftB::Adr() : OutsideAdr();
}

DBString Lift::NetAddr() const
{
    DBString s;
    if (m_Ident.GetBigNode() > 0)
        return s.Format(L" (ID:%lld)", m_Ident.GetBigNode());
    if (m_IDPro > 0)
        return s.Format(L" (Index:%d)", m_IDPro);
    if (m_SubNet != 0 || m_UM != 0 || m_Slot != 0 || m_Addr != 0)
        return s.Format(L" (%d:%d:%d:%d)", m_SubNet, m_UM, m_Slot, m_Addr);
    return s;
}

DBString Lift::AdrTree() const
{
    DBString s = m_Name;
    s += L" - ";
    s += m_ID;
    s += NetAddr();
    return s;
}

// ---------------------------------------------------------------------------------------
// State pictures: a lift car in the picture's colour with the mark of its state.

namespace {

constexpr int kSets = 2, kIcons = 13, kStates = 3, kSize = 32;
std::array<wxBitmap, kSets * kIcons * kStates>& Icons()
{
    static std::array<wxBitmap, kSets * kIcons * kStates> table;
    return table;
}

wxColour Tint(int state)
{
    switch (state) {
    case Lift::sostRed: return wxColour(214, 40, 40);
    case Lift::sostYellow: return wxColour(236, 184, 20);
    default: return wxColour(46, 160, 67);
    }
}

// One picture: the shaft frame, the car in the colour, and a mark that tells the icon
// numbers apart (the emergency stop of set 1 differs from the plain stop).
wxBitmap Draw(int set, int icon, int state)
{
    wxBitmap bmp(kSize, kSize, 24);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxColour c = icon == 0 ? wxColour(46, 160, 67) : Tint(state);
    dc.SetPen(wxPen(wxColour(60, 60, 60), 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(1, 1, kSize - 2, kSize - 2);
    dc.SetBrush(wxBrush(c));
    dc.DrawRectangle(7, 6, kSize - 14, kSize - 12);
    dc.SetPen(wxPen(*wxWHITE, 2));
    dc.SetBrush(*wxWHITE_BRUSH);
    const int m = kSize / 2;
    switch (icon) {
    case 1:  // call: a bell
        dc.DrawCircle(m, m - 1, 5);
        dc.DrawLine(m, m + 4, m, m + 7);
        break;
    case 2:  // fire
        dc.DrawLine(m - 4, m + 6, m, m - 7);
        dc.DrawLine(m, m - 7, m + 4, m + 6);
        break;
    case 3:  // machine room
        dc.DrawRectangle(m - 5, m - 5, 10, 10);
        break;
    case 4:  // shaft
        dc.DrawLine(m - 5, m - 7, m - 5, m + 7);
        dc.DrawLine(m + 5, m - 7, m + 5, m + 7);
        break;
    case 5:  // stop key
        dc.DrawCircle(m, m, 3);
        dc.DrawLine(m + 2, m, m + 7, m);
        break;
    case 6:  // door open
        dc.DrawLine(m - 6, m, m - 1, m);
        dc.DrawLine(m + 1, m, m + 6, m);
        break;
    case 7:  // switched off
        dc.DrawLine(m - 6, m - 6, m + 6, m + 6);
        dc.DrawLine(m - 6, m + 6, m + 6, m - 6);
        break;
    case 8:  // stop; set 1: emergency stop
        if (set == 1) {
            dc.DrawLine(m, m - 7, m, m + 2);
            dc.DrawCircle(m, m + 6, 1);
        } else {
            dc.DrawRectangle(m - 4, m - 4, 8, 8);
        }
        break;
    case 9:  // unit fault
        dc.DrawLine(m - 6, m + 6, m + 6, m - 6);
        break;
    case 10:  // no link
        dc.DrawLine(m - 7, m, m - 2, m);
        dc.DrawLine(m + 2, m, m + 7, m);
        break;
    case 11:  // the lift's own controller fault
        dc.DrawCircle(m, m, 6);
        break;
    case 12:  // power
        dc.DrawLine(m + 3, m - 7, m - 3, m);
        dc.DrawLine(m - 3, m, m + 3, m);
        dc.DrawLine(m + 3, m, m - 3, m + 7);
        break;
    default:
        break;
    }
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

}  // namespace

int Lift::LoadIcon()
{
    for (int set = 0; set < kSets; ++set)
        for (int icon = 0; icon < kIcons; ++icon)
            for (int state = 0; state < kStates; ++state) {
                // Set 1 swaps the first two colours of the call picture.
                const int shown = set == 1 && icon == 1 && state < 2 ? 1 - state : state;
                Icons()[static_cast<size_t>((set * kIcons + icon) * kStates + state)] = Draw(set, icon, shown);
            }
    return 1;
}

wxBitmap Lift::GetIcon(int set, int icon, int state)
{
    if (static_cast<unsigned>(set) >= kSets || static_cast<unsigned>(icon) >= kIcons ||
        static_cast<unsigned>(state) >= kStates)
        set = icon = state = 0;
    return Icons()[static_cast<size_t>((set * kIcons + icon) * kStates + state)];
}
