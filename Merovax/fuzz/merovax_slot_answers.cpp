// Feeds a bus node's answers to the node panels of the configurator, as a panel takes them
// from its slot: a run of records (FuzzRecords.h), each a bus packet that the driver channel
// put into the subnet's inbox. The panels' drain skips what the console sent itself or what
// is addressed to another console, runs the driver's management step (configuration
// answers and controller states into their slots), and hands every message of the panel's
// slot on. Each message is then taken as every panel takes it: the write confirmations, the
// slot's memory words and their dump, the administering console, the device type and
// versions with what they allow, the controller's and the CEU's words, the units' states
// and lamps of the bus panel, the memory jobs of the Ethernet dialog and its state and
// statistics answers.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "ClbRules.h"
#include "CellRules.h"
#include "network/DispCfg.h"
#include "EthRules.h"
#include "MerovaxFuzz.h"
#include "NodeExchange.h"
#include "SlotRules.h"
#include "WriteCheck.h"

#include "bus/Dev.h"
#include "bus/Link.h"
#include "bus/PackMes.h"
#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "fuzz/FuzzRecords.h"

namespace {

constexpr int kUnit = 1;
constexpr int kSlot = 5;

// Subnet 1 with its console in unit 0 slot 8, and the bus controller in unit 1 slot 5 with
// lift units at four addresses of its bus.
const char kStructure[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Disp Number=\"1\" Name=\"Drv\"><Pult Number=\"1\" Name=\"North\">"
    "<Um Number=\"0\"><Slot Number=\"8\" TypSlot=\"4\"/></Um><Um Number=\"1\"><Slot Number=\"5\" TypSlot=\"1\">"
    "<TabDev><Dev Address=\"1\"/><Dev Address=\"2\"/><Dev Address=\"7\"/><Dev Address=\"31\"/></TabDev>"
    "</Slot></Um></Pult></Disp>";

struct Bus
{
    Bus()
    {
        disp.XMLLoadStr(kStructure);
        disp.AddParam(false);
        disp.XMLPostLoad();
        disp.SetLink();
        pult = disp.FindPult(1);
        slot = pult != nullptr ? pult->m_TabUM.FindBlok(kUnit, kSlot) : nullptr;
        if (slot == nullptr || CDispCfg::Inbox(pult) == nullptr)
            std::abort();
    }
    CDispCfg disp;
    CPult* pult = nullptr;
    CSlot* slot = nullptr;
    std::recursive_mutex lock;
};

void Take(CSlot& slot, CWriteCheck& check, CClbRules::Values& clb, CEthRules::Settings& eth, const CMes& m)
{
    check.Take(m);
    if (m.m_Typ == CMes::mesNVRAMWord)
    {
        int word = 0;
        unsigned short value = 0;
        if (!m.GetNVRAM(word, value))
            return;
        slot.m_NvRam.SetWord(word, value);
        CClbRules::Take(clb, word, value);
        (void)CClbRules::CeuUnit(value);
        (void)CClbRules::CeuSlot(value);
        (void)CSlotRules::Dump(slot.m_NvRam);
    }
    else if (m.m_Typ == CMes::mesConfigReply)
    {
        int unit = 0, number = 0;
        const unsigned char a[2] = {static_cast<unsigned char>(m[0]), static_cast<unsigned char>(m[1])};
        CMes::GetAdr(a, unit, number);
        (void)CSlotRules::Rule(slot.m_TypDev, slot.m_VersMajor, slot.m_VersMinor);
        (void)CClbRules::Restrict(slot.m_TypDev, slot.m_VersMajor, slot.m_VersMinor);
        (void)CSlot::nameTypDev(slot.m_TypDev);
    }
    else if (m.m_Typ == CMes::mesState)
    {
        CDev* d = slot.m_TabDev.FindDev(m.m_Dev);
        if (d == nullptr)
            return;
        d->m_Sost = m.m_Sost;
        d->m_Sost.Normaliz();
        for (int a = 1; a <= 31; ++a)
            (void)(CCellRules::Present(slot, a) && CCellRules::Alarm(slot, a) && CCellRules::Good(slot, a));
    }
    else if (m.m_Typ == CMes::mesNVRAMRez)
    {
        int a = 0, n = 0;
        unsigned char d[100];
        if (m.GetNVRAM(a, n, d, sizeof d) != 0)
            return;
        if (a == CEthRules::AddrSound && n >= 4)
            CEthRules::TakeSound(eth, d);
        else if (a == CEthRules::AddrTiming && n >= 10)
            CEthRules::TakeTiming(eth, d);
        else if (a == CEthRules::AddrLogin || a == CEthRules::AddrPassword)
            (void)CEthRules::TextOf(d, n);
        else if (a == CEthRules::AddrMode && n >= 1)
            (void)CEthRules::AddrModeOf(d[0]);
        else if (a >= CEthRules::AddrRecords && a - CEthRules::AddrRecords <= 543 && n >= CLinkVUV::RecordLen)
        {
            const int record = (a - CEthRules::AddrRecords) / CLinkVUV::RecordLen;
            CLinkVUV link(record, nullptr);
            link.SetRecord(d);
            (void)CEthRules::RowOf(link, record);
        }
    }
    else if (m.m_Typ == CMes::mesServiceReply)
    {
        std::array<unsigned char, 33> s{};
        CEthRules::Stat stat;
        if (CEthRules::StatusOf(m, s))
            (void)CEthRules::Texts(s);
        else if (CEthRules::StatOf(m, stat))
        {
            if (stat.link < 1 || stat.link > CEthRules::Links)
                std::abort();
            (void)CSlot::nameTypDev(stat.typDev);
        }
    }
    else if (IsRestartAlert(m))
        (void)CSlotRules::Dump(slot.m_NvRam);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    static Bus bus;
    CSlot& slot = *bus.slot;
    slot.m_NvRam.Clear();
    slot.m_TypDev = -1;
    // The writes of a save of every panel, waiting for their confirmation.
    CWriteCheck check;
    for (int w : {8, 13, 16, 17, 25})
        check.ExpectWord(w, static_cast<unsigned short>(w * 0x101));
    check.ExpectJob(CEthRules::AddrLogin, 32);
    check.ExpectJob(CEthRules::AddrRecords, CLinkVUV::RecordLen);
    CClbRules::Values clb;
    CEthRules::Settings eth;
    InpMesQueue& inbox = *CDispCfg::Inbox(bus.pult);
    tavrfuzz::ForEachRecord(data, size, [&](int, const uint8_t* bytes, size_t n) {
        CPackMes packet(static_cast<int>(std::min<size_t>(n, 255)), bytes, 255);
        inbox.Put(packet);
    });
    DrainMngPack(&slot, bus.lock, [&](const CMes& m) {
        if (m.m_OrigUM != kUnit || m.m_OrigSlot != kSlot)
            std::abort();
        Take(slot, check, clb, eth, m);
    });
    (void)check.Confirmed();
    (void)check.Missing();
    return 0;
}
