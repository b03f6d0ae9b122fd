// Feeds a saved copy of a bus controller's memory (an analog NVRAM file) to the
// configurator's copy view: the file is loaded into the image (only a file of at least
// 2048 bytes is taken), and the far slot's Ethernet dialog then reads the copy as it reads
// a live controller (every group of its list, each word, the Ethernet state). The copy
// answers each request within the image with what the file holds; nothing was written, so
// the copy stores back the file's first 2048 bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "network/DispAdrEth.h"
#include "EthRules.h"
#include "MerovaxFuzz.h"

#include "bus/Link.h"
#include "bus/PackMes.h"
#include "bus/Slot.h"
#include "bus/UM.h"

namespace {

void Read(CSlot& far, int address, int count)
{
    far.AddMes(32, CMes(far.m_pUM->m_Number, far.m_Number, 0, 8, CMes::jobRead, address, count, nullptr));
}

// One answer: what the copy says it holds is what the file holds.
void Check(const CMes& m, const uint8_t* file)
{
    if (m.m_Typ == CMes::mesNVRAMRez)
    {
        int a = 0, n = 0;
        unsigned char d[100];
        if (m.GetNVRAM(a, n, d, sizeof d) != 0)
            return;
        if (a < 0 || n < 0 || a + n > CAnalogNVRAM::Size || !std::equal(d, d + n, file + a))
            std::abort();
    }
    else if (m.m_Typ == CMes::mesNVRAMWord)
    {
        int word = 0;
        unsigned short value = 0;
        if (!m.GetNVRAM(word, value) || word < 0 || word > 63 ||
            value != (file[2 * word] | file[2 * word + 1] << 8))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    static const std::string copy = tavrfuzz::OwnHome() + "/copy.N59";
    static const std::string stored = tavrfuzz::OwnHome() + "/stored.N59";
    if (!tavrfuzz::WriteInput(copy, data, size))
        std::abort();
    // No console: what the image cannot load is not shown.
    CDispAdrEthNVRAM driver(nullptr, nullptr, nullptr);
    driver.m_FileName = copy;
    if (!driver.m_NVRAM.Load(copy))
    {
        if (size >= static_cast<size_t>(CAnalogNVRAM::Size))
            std::abort();
        return 0;
    }
    CSlot& far = *driver.FarSlot();
    far.m_TypDev = 59;
    Read(far, CEthRules::AddrSound, 4);
    Read(far, CEthRules::AddrTiming, 10);
    for (int i = 0; i <= CEthRules::Links; ++i)
        Read(far, CEthRules::RecordAddress(i), CLinkVUV::RecordLen);
    far.Put();
    Read(far, CEthRules::AddrAlt0, CLinkVUV::AltLen);
    Read(far, CEthRules::AddrKey, 4);
    for (int a = CEthRules::AddrAltLinks; a <= CEthRules::AddrAltLast; a += 32)
        Read(far, a, 32);
    Read(far, CEthRules::AddrMode, 1);
    Read(far, CEthRules::AddrLogin, 32);
    Read(far, CEthRules::AddrPassword, 32);
    far.Put();
    for (int w = 0; w < 64; ++w)
        far.AddMes(60, CMes::mesNVRAMAsk, static_cast<unsigned char>(w));
    far.Put();
    const unsigned char five = CMes::serv5;
    far.AddMes(32, CMes::serv5, &five, 0);
    far.Put();

    CPackMes p;
    while (driver.Get(nullptr, p))
    {
        p.BegGet();
        CMes m;
        while (p.GetMes(m))
            Check(m, data);
    }
    if (!driver.m_NVRAM.Save(stored))
        std::abort();
    std::FILE* f = std::fopen(stored.c_str(), "rbe");
    std::vector<uint8_t> back(CAnalogNVRAM::Size + 1);
    const size_t n = f != nullptr ? std::fread(back.data(), 1, back.size(), f) : 0;
    if (f != nullptr)
        std::fclose(f);
    if (n != static_cast<size_t>(CAnalogNVRAM::Size) || !std::equal(back.begin(), back.begin() + n, data))
        std::abort();
    return 0;
}
