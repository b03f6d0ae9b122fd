#pragma once
// Small bus structures of the bus-network editor's tests, and a text form of a structure
// (every subnet, unit, slot and external link with what the editor keeps of them) so a
// model can be compared with the document it wrote.

#include "network/DispCfg.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

namespace drvtest {

// Subnet 1 "North": the console in unit 0 (slot 8) with a bus controller, a software
// Ethernet ZOD (slot 5) linked to unit 3 slot 7, a ZOD line (slot 3) to unit 4 slot 1;
// unit 3 a monoblock. Subnet 2 "South" with its console only.
inline const char* Doc()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Disp Number=\"1\" Name=\"Drv\" Port=\"ttyUSB1\" VolumIn=\"5\" VolumOut=\"9\" DevSerial=\"ttyUSB0;ttyUSB1\">"
           "<Pult Number=\"1\" Name=\"North\" Default=\"1\" CommN=\"ttyUSB0\" Speed=\"19200\" IMI=\"1\" "
           "IntervTstR=\"45\">"
           "<Um Number=\"0\" Note=\"Server\">"
           "<Slot Number=\"8\" TypSlot=\"4\"/>"
           "<Slot Number=\"2\" TypSlot=\"1\"/>"
           "<Slot Number=\"5\" TypSlot=\"12\" Program=\"1\"><TabLinkNet><LinkNet UM=\"3\" Slot=\"7\"/></TabLinkNet>"
           "<TabLinkVUV/></Slot>"
           "<Slot Number=\"3\" TypSlot=\"2\" LinkUM=\"4\" LinkSlot=\"1\"/>"
           "</Um>"
           "<Um Number=\"3\" Mono=\"1\"><Slot Number=\"6\" TypSlot=\"1\"/><Slot Number=\"7\" TypSlot=\"13\"/></Um>"
           "<Um Number=\"4\" Note=\"Yard\"><Slot Number=\"1\" TypSlot=\"3\"/></Um>"
           "</Pult>"
           "<Pult Number=\"2\" Name=\"South\"><Um Number=\"1\"><Slot Number=\"9\" TypSlot=\"4\"/></Um></Pult>"
           "</Disp>";
}

// Loads a document as the driver page does.
inline void Load(CDispCfg& d, const char* text)
{
    d.XMLLoadStr(text);
    d.AddParam(false);
    d.XMLPostLoad();
    d.SetLink();
    d.AddParam(false);
    d.ClearModify();
}

// One line per node, subnets, units and slots in number order.
inline std::string Shape(const CDisp& d)
{
    std::map<int, std::string> pults;
    for (const auto& p : d.m_TabPult)
    {
        std::ostringstream o;
        o << "P" << p->m_Number << " '" << p->m_Name.ToStr() << "' def=" << p->m_Default;
        if (const CMParPult* b = CDispCfg::Par(p.get()))
            o << " imi=" << b->IMI << " port=" << b->CommN.ToStr() << " speed=" << b->Speed << " poll=" << b->IntervTstR;
        o << "\n";
        std::map<int, std::string> units;
        for (const auto& u : p->m_TabUM)
        {
            std::ostringstream uo;
            uo << " U" << u->m_Number << " '" << u->m_Note.ToStr() << "'";
            if (const CMParUM* b = CDispCfg::Par(u.get()))
                uo << " mono=" << b->Mono;
            uo << "\n";
            std::map<int, std::string> slots;
            for (const auto& s : u->m_TabSlot)
            {
                std::ostringstream so;
                so << "  S" << s->m_Number << " t" << s->m_TypSlot << " prog=" << s->m_Program;
                if (s->IsLine())
                    so << " to " << s->m_LinkUM << ":" << s->m_LinkSlot;
                if (s->m_pPartner && s->m_pPartner->m_pUM)
                    so << " partner " << s->m_pPartner->m_pUM->m_Number << ":" << s->m_pPartner->m_Number;
                so << "\n";
                for (const auto& l : s->m_TabLinkNet)
                    so << "   L " << l->m_UM << ":" << l->m_Slot << "\n";
                slots[s->m_Number] = so.str();
            }
            for (auto& [n, t] : slots)
                uo << t;
            units[u->m_Number] = uo.str();
        }
        for (auto& [n, t] : units)
            o << t;
        pults[p->m_Number] = o.str();
    }
    std::string out;
    for (auto& [n, t] : pults)
        out += t;
    return out;
}

// The shape of the structure that the model's document describes, read afresh.
inline std::string DocShape(CDispCfg& d)
{
    std::string text;
    d.XMLSaveStr(text);
    CDispCfg fresh;
    Load(fresh, text.c_str());
    return Shape(fresh);
}

}  // namespace drvtest
