// Feeds a datagram from the starter's relay port (its check sum filled in) to the tools' relay
// handler, as the relay receiver hands it on once it came from the relay peer: a Disp packet
// whose messages may end the link, carry a local-bus packet of a lift (taken only for the
// tool's own lift) or a voice block of the intercom. The tool then drains its bus queue both
// ways a tool does. Voice blocks handed to the intercom never exceed one payload.
#include <cstdint>
#include <cstdlib>

#include "ToolLinkFuzz.h"
#include "fuzz/FuzzDisp.h"

namespace {

class CheckedVoice : public CToolVoiceSink
{
public:
    void RelayVoice(int, int count, const unsigned char*) override
    {
        if (count < 0 || count > 97)
            std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CheckedVoice voice;
    CToolLink& link = unitlinkfuzz::Link();
    link.SetVoiceSink(&voice);
    CPackDisp pack;
    if (!tavrfuzz::DecodePlain(data, size, pack))
        return 0;
    link.m_SendUtil.HandlingData(pack);
    // Half the packets are drained by the tool's own unit and slot, half by device replies.
    const bool slotUnit = size % 2 == 0;
    link.DrainBus(
        [](const CMes& m) {
            if (m.m_Len < 0 || m.m_Len > CMes::MaxLen)
                std::abort();
            return true;
        },
        slotUnit);
    // Whatever was left behind by a stop in the middle is dropped with the queue.
    CPackMes rest;
    while (link.m_InpMes.Read(rest))
    {
    }
    return 0;
}
