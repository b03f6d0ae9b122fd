#pragma once
// Small builders of bus structures for the bus-structure tests.

#include <memory>

#include "BusNode.h"
#include "bus/Disp.h"

namespace busstruct {

inline CPult* AddPult(CDisp& d, int number)
{
    auto p = std::make_unique<CPult>(number);
    p->m_pDisp = &d;
    CPult* r = p.get();
    d.m_TabPult.Insert(p);
    return r;
}

inline CSlot* AddSlot(CPult* p, int unit, int slot, CSlot::typSlot type)
{
    CUM* u = p->m_TabUM.FindUMIns(unit);
    if (CSlot* s = u->m_TabSlot.FindBlok(slot))
    {
        s->m_TypSlot = type;
        return s;
    }
    auto s = std::make_unique<CSlot>(slot, u, type, nullptr);
    CSlot* r = s.get();
    u->m_TabSlot.Insert(s);
    return r;
}

// Own unit 1 (console slot 0), its network slot 5 -> unit 2 slot 6, unit 2's network
// slot 5 -> unit 3 slot 6, unit 3 holding a bus controller in slot 2.
inline CPult* TwoHops(CDisp& d)
{
    CPult* p = AddPult(d, 1);
    AddSlot(p, 1, 0, CSlot::slotDisp);
    AddSlot(p, 1, 5, CSlot::slotNet5)->m_TabLinkNet.Insert(2, 6, nullptr, nullptr);
    AddSlot(p, 2, 5, CSlot::slotNet5)->m_TabLinkNet.Insert(3, 6, nullptr, nullptr);
    AddSlot(p, 3, 2, CSlot::slotCLB);
    p->m_TabUM.SetLink();
    return p;
}

}  // namespace busstruct
