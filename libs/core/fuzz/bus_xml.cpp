// Feeds outside text to the bus-structure document loader (the server sends this text),
// then exercises what a program does with a loaded structure: links, walks, polls and
// writing the document back. Nothing may crash, hang or leak; a text that is not XML is
// refused with ErrorXML.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/ErrorXML.h"
#include "bus/Disp.h"

namespace {

class FuzzDisp : public CDisp
{
public:
    size_t m_Packets = 0;
    void Put(CPult*, CPackMes& packet) override
    {
        if (packet.m_Len < 1 || packet.m_Len > CPackMes::MaxLen)
            std::abort();
        ++m_Packets;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzDisp d;
    try
    {
        d.XMLLoadStr(text.c_str());
    }
    catch (ErrorXML&)
    {
        return 0;
    }
    d.SetLink();
    for (auto& p : d.m_TabPult)
    {
        p->ReLink();
        p->m_TabUM.FindLostUM();
        for (auto& u : p->m_TabUM)
        {
            p->m_TabUM.RootSlot(u->m_Number);
            for (auto& s : u->m_TabSlot)
            {
                s->AddMes(1, CMes::mesStatePoll, static_cast<unsigned char>(0));
                s->Put();
                s->Ggs(static_cast<CMes::askFromMain>(1), 1, 0, 0, 0, 0, -1, 0);
            }
        }
        p->m_TabUM.GetSost();
        p->m_TabUM.RenameUM(1, 2);
    }
    d.m_TabPult.ReOrder();
    std::string out;
    d.XMLSaveStr(out);
    // What was written reads back.
    FuzzDisp again;
    again.XMLLoadStr(out.c_str());
    if (again.m_TabPult.size() != d.m_TabPult.size())
        std::abort();
    return 0;
}
