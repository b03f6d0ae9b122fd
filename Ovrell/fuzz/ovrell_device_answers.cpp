// Feeds the devices' answers to the loader's answer handler, as its window thread drains
// them: a run of records, each a kind byte (bit 0 set: a bus packet of the subnet in bits 1
// and 2; clear: a V7 packet), a two-byte length, low byte first, and the packet. Bus
// messages and V7 packets make and update devices and their terminal devices; nothing is
// sent, since the links never start. The containers are emptied after every run.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "DeviceAnswers.h"
#include "FirmwareManager.h"
#include "OvrellCore.h"
#include "fuzz/FuzzHome.h"
#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzStart.h"

namespace {

class QuietSink : public AnswerSink
{
public:
    void UpdateDevice(CSlot*) override {}
    void UpdateDevice(CDev*) override {}
    void UpdateDevice(const std::shared_ptr<BaseDevice>&) override {}
    void RoundButtonChanged() override {}
    void RebuildTree() override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tavrfuzz::StartReaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static COvrellCore core;
    static FirmwareManager fm;
    static QuietSink sink;
    DeviceAnswers answers(core, fm, sink);
    tavrfuzz::ForEachRecord(data, size, [&](int kind, const uint8_t* bytes, size_t n) {
        if (kind & 1)
        {
            CPackMes pack(static_cast<int>(std::min<size_t>(n, 255)), bytes, 255);
            if (!pack.IsValid())
                return;
            pack.BegGet();
            CMes m;
            while (pack.GetMes(m))
                answers.HandleV5(m, (kind >> 1) & 3);
        }
        else
        {
            bool rings = false, tree = false;
            answers.HandleV7(CPackV7(static_cast<int>(n), bytes), rings, tree);
        }
    });
    answers.UpdateAllDevicesState();
    core.Shutdown();
    return 0;
}
