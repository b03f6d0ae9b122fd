#pragma once
// A bus structure for the panels' tests: subnet 1 whose console sits in unit 0, slot 8, with
// scripted bus nodes behind a loop-back driver. The driver keeps the structure current with
// the structure's own rule, the configurator's driver's (configuration answers and
// controller states go into their slots: CPult::TakeNodeAnswers), and a host of the tests' own registers one panel and tells it of every answer.

#include "BusNode.h"
#include "NodeEvents.h"
#include "NodeHost.h"

#include "base/ToolStart.h"
#include "bus/Disp.h"

#include <memory>
#include <vector>

#include <wx/dialog.h>

namespace nodetest {

class CTestDisp : public CBusLoopDisp
{
public:
    wxEvtHandler* m_pDialog = nullptr;
    // A link that breaks in the middle of a write: once armed (>= 0), this many more
    // acknowledged packets reach the node and the rest are lost on the way (counted).
    int m_PassPuts = -1;
    int m_LostPuts = 0;

    void Put(CPult* pult, CPackMes& packet) override
    {
        if (m_PassPuts == 0)
        {
            ++m_LostPuts;
            return;
        }
        if (m_PassPuts > 0)
            --m_PassPuts;
        CBusLoopDisp::Put(pult, packet);
        Tell(pult);
    }
    void PutNoIdent(CPult* pult, CPackMes& packet) override
    {
        CBusLoopDisp::PutNoIdent(pult, packet);
        Tell(pult);
    }
    // The structure takes the answers the way the configurator's driver has it take them.
    bool Mng(CPult* pult, CPackMes& packet) override
    {
        pult->TakeNodeAnswers(packet);
        return true;
    }
    // Answers that arrive by themselves (a restart alert, a unit's state).
    void Inject(int subnet, const CPackMes& packet)
    {
        m_Inbox.emplace_back(subnet, packet);
        Tell(FindPult(subnet));
    }
    void Tell(CPult* pult)
    {
        if (m_pDialog != nullptr && !m_Inbox.empty())
        {
            wxCommandEvent* e = new wxCommandEvent(TAVR_ID_MNG_PACK, -1);
            e->SetClientData(pult);
            wxQueueEvent(m_pDialog, e);
        }
    }
};

class CTestHost : public CNodeHost
{
public:
    explicit CTestHost(CTestDisp& disp) : m_Disp(disp) {}
    bool SetMngPack(wxDialog* dialog) override
    {
        m_Disp.m_pDialog = dialog != nullptr ? dialog->GetEventHandler() : nullptr;
        m_Registered.push_back(dialog != nullptr);
        return true;
    }
    void StartTool(const CToolCmd& cmd) override { m_Tools.push_back(cmd); }
    std::recursive_mutex& SlotLock() override { return m_SlotLock; }

    CTestDisp& m_Disp;
    std::recursive_mutex m_SlotLock;
    std::vector<bool> m_Registered;
    std::vector<CToolCmd> m_Tools;
};

// Subnet 1, console 0:8, the node behind it.
struct CNodeBus
{
    CTestDisp m_Disp;
    CBusNode m_Node;
    CTestHost m_Host{m_Disp};
    CPult* m_pPult = nullptr;

    CNodeBus()
    {
        auto p = std::make_unique<CPult>(1);
        p->m_pDisp = &m_Disp;
        p->m_UM = 0;
        p->m_Slot = 8;
        p->m_Route = false;
        m_pPult = p.get();
        m_Disp.m_TabPult.Insert(p);
        m_Disp.m_Nodes[1] = &m_Node;
        Slot(0, 8, CSlot::slotDisp);
    }
    CSlot* Slot(int unit, int slot, CSlot::typSlot type = CSlot::slotCLB)
    {
        CUM* u = m_pPult->m_TabUM.FindUMIns(unit);
        if (CSlot* s = u->m_TabSlot.FindBlok(slot))
            return s;
        auto s = std::make_unique<CSlot>(slot, u, type, nullptr);
        CSlot* r = s.get();
        u->m_TabSlot.Insert(s);
        r->SetAddr();
        return r;
    }
    // A packet from unit:slot to the console with these messages.
    CPackMes From(int unit, int slot, const std::vector<CMes>& messages) const
    {
        (void)unit;
        CPackMes p(slot & 15, 8, 0);
        for (const CMes& m : messages)
            p.AddMes(m);
        p.CalcCrc();
        return p;
    }
    // The messages the node took for unit:slot, in order.
    std::vector<CMes> TakenBy(int unit, int slot) const
    {
        std::vector<CMes> out;
        for (const CMes& m : m_Node.m_Received)
            if (m.m_DestUM == unit && m.m_DestSlot == slot)
                out.push_back(m);
        return out;
    }
};

}  // namespace nodetest
