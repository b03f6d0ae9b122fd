#include "NodeExchange.h"

#include "bus/Disp.h"
#include "bus/Slot.h"

#include <vector>

void DrainMngPack(CSlot* slot, std::recursive_mutex& slotLock, const std::function<void(const CMes&)>& handle)
{
    CPult* pult = nullptr;
    CDisp* disp = nullptr;
    int own = 0, unit = 0, number = 0;
    {
        std::lock_guard lock(slotLock);
        pult = slot != nullptr ? slot->Pult() : nullptr;
        disp = pult != nullptr ? pult->m_pDisp : nullptr;
        if (disp == nullptr || slot->m_pUM == nullptr)
            return;
        own = pult->m_Slot & 15;
        unit = slot->m_pUM->m_Number;
        number = slot->m_Number;
    }
    for (;;)
    {
        // One packet at a time, its messages handled before the next is taken.
        std::vector<CMes> mine;
        {
            std::lock_guard lock(slotLock);
            CPackMes packet;
            if (!disp->Get(pult, packet))
                return;
            packet.UnPack();
            if (packet.GetOrig() == own || (packet.GetDest() != own && packet.GetDest() != 15))
                continue;
            if (!disp->Mng(pult, packet))
                continue;
            packet.BegGet();
            CMes m;
            while (packet.GetMes(m))
                if (m.m_OrigUM == unit && m.m_OrigSlot == number)
                    mine.push_back(m);
        }
        for (const CMes& m : mine)
            handle(m);
    }
}

bool IsRestartAlert(const CMes& m)
{
    return m.m_Typ == CMes::mesAlert && m.m_AlertCod == 1 && m.m_AlertVal == 9;
}
