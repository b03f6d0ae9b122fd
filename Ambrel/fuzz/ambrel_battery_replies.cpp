// Feeds a lift unit's battery replies to the battery test, as the test takes them: a run of
// records (FuzzRecords.h); the kind names how the unit is reached (modulo 3: over V7, a
// device on a bus slot's lift line, the bus slot itself) and the bytes are the reply (a V7
// packet, or a local-bus message). A V7 unit's information names its type; every battery
// record is a sample of the series, and the chart is drawn from the samples as the test's
// window draws it, its lines and labels within the window.
#include <cstdint>
#include <cstdlib>

#include "BatteryRules.h"

#include "base/AppStart.h"
#include "bus/Dev.h"
#include "fuzz/FuzzRecords.h"

using namespace battery;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CAppStart::FillLibTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    typMode mode = typMode::V7;
    int type = 0;
    ArrSamplTest samples;
    const DBTime start(2026, 1, 1, 8, 0, 0);
    tavrfuzz::ForEachRecord(data, size, [&](int kind, const uint8_t* bytes, size_t n) {
        Record r;
        bool taken = false;
        mode = kind % 3 == 0 ? typMode::V7 : kind % 3 == 1 ? typMode::Device : typMode::Slot;
        if (mode == typMode::V7)
        {
            const CPackV7 pack(static_cast<int>(n), bytes);
            if (pack.Ask() == 23)
                taken = ReadV7Record(pack, r);
            Info info;
            if (pack.Ask() == 0 && ReadV7Info(pack, info))
            {
                type = info.type;
                CDev dev(false);
                dev.m_Typ = info.type;
                dev.m_SubTyp = info.version;
                (void)dev.TypLB();
            }
        }
        else
        {
            const CMes mes(static_cast<int>(std::min<size_t>(n, CMes::MaxLen)), bytes);
            if (mode == typMode::Device && mes[2] == CMes::serv18Sub11)
                r = ReadDeviceRecord(mes), taken = true;
            else if (mode == typMode::Slot && mes.m_Typ == CMes::mesServiceReply && mes[0] == CMes::serv4)
                r = ReadSlotRecord(mes), taken = true;
        }
        if (taken)
            samples.push_back({start + DBTimeSpan(0, 0, 0, static_cast<int>(samples.size()) * 2), r});
    });
    const int w = 640, h = 480;
    const Chart c = MakeChart(w, h, 0, 0, Range(mode, type), Scale(mode, type), samples);
    for (const Chart::Line& l : c.curve)
        if (l.x1 < 0 || l.x2 > w || l.x1 > l.x2)
            std::abort();
    (void)samples.MaxUCur();
    (void)samples.MinUCur();
    return 0;
}
