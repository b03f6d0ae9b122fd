// Feeds a lift unit's reports to the monitor's lift state, as the lift's link hands them
// on: a run of records (FuzzRecords.h), each a V7 packet (kind bit 0 clear: a state report
// or a device-information reply, taken as the link takes them) or a local-bus message of
// the unit (bit 0 set; bit 1 set: the lift speaks V7). Every report is applied, then the
// lift's texts and its next bus poll are made from what it now holds. The shaft and the
// cabin's floor stay at floor 1 or above.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "KordaleApp.h"
#include "LiftState.h"

#include "base/AppStart.h"
#include "fuzz/FuzzRecords.h"

// The monitor's library refers to its application object; none is ever made here.
wxIMPLEMENT_APP_NO_MAIN(KordaleApp);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CAppStart::FillLibTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLiftState state;
    bool v7 = false;
    std::vector<DBString> bad;
    tavrfuzz::ForEachRecord(data, size, [&](int kind, const uint8_t* bytes, size_t n) {
        v7 = (kind & 2) != 0;
        if (kind & 1)
        {
            const CMes mes(static_cast<int>(std::min<size_t>(n, CMes::MaxLen)), bytes);
            (void)state.ApplyBus(mes);
            return;
        }
        const CPackV7 pack(static_cast<int>(n), bytes);
        if (pack.Class() != CPackV7::classData || pack.Ask() != 0 || pack.Dir() != 0)
            return;
        if (pack.Type() == CPackV7::typState)
            (void)state.ApplyReport(pack, bad);
        else if (pack.Type() == CPackV7::typAskCmd && pack.Src().GetDev() == 0)
            state.ApplyDeviceInfo(pack);
    });
    if (state.CurLvl < 1 || state.Levels < 1)
        std::abort();
    for (int bit = 0; bit <= 42; ++bit)
        (void)state.naimSost(bit);
    (void)state.FindKeyRez();
    (void)state.Damamge();
    (void)state.TypLBAndVers();
    (void)state.IsGood();
    (void)state.BusCycle(v7);
    (void)state.CancelPlan(false);
    return 0;
}
