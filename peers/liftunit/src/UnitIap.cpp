/*
 * Decodes one firmware-page request, runs it on the CIapDevice pages and packs the result into one
 * V7 answer. Handle copies each result out while holding the pages' lock, then builds the packet
 * without it. What the unit must do besides answering goes back through Outcome.
 */
#include "UnitIap.h"

#include "bus/IapCodec.h"

namespace {

constexpr int kAskIap = 3;

}  // namespace

bool CUnitIap::Handle(const CPackV7& p, std::vector<CPackV7>& out, Outcome& outcome, std::uintptr_t who)
{
    if (p.Class() != CPackV7::classData || p.Type() != CPackV7::typAskCmd || p.Dir() != 1 || p.Ask() != kAskIap)
        return false;
    const unsigned char* d = p.Data() + CPackV7::s_Header + 1;
    const int n = p.Len() - CPackV7::s_Header - 1;
    if (n < 2)
        return true;  // nothing to answer without sub-request and page
    const int sub = d[0] & 0x7F;
    const int page = d[1];
    CIapDevice::Answer a;
    {
        std::lock_guard lk(m_Iap.m_Mutex);
        // Only these three change the pages; Refuses gets that flag along with the asker. The
        // marker -1 can't collide with a real sub-request, which is 0 to 127.
        const bool change = sub == iap::iapClear || sub == iap::iapWrite || sub == iap::iapActiv;
        // "Previous request not done": it works on another program's load.
        const int asked = m_Iap.Refuses(who, change) ? -1 : sub;
        switch (asked) {
        case -1: a.error = 7; break;
        case iap::iapParam: a = m_Iap.Param(); break;
        case iap::iapDescr: a = m_Iap.Descr(page); break;
        case iap::iapClear: a = m_Iap.Clear(page); break;
        case iap::iapWrite:
            if (n < 4)
                a.error = 10;
            else {
                // The offset comes low byte first: 0x20, 0x01 is 288. The time counts started
                // 32-byte blocks, so 33 data bytes make (33 + 31) / 32 = 2.
                a = m_Iap.Write(page, d[2] | (d[3] << 8), d + 4, n - 4, (d[0] & 0x80) == 0, true);
                outcome.answerMs = m_Iap.WriteMs((n - 4 + 31) / 32);
            }
            outcome.silent = a.silent;
            break;
        case iap::iapActiv:
            a = m_Iap.Activ(page);
            outcome.activated = a.error == 0;
            break;
        case iap::iapState: a = m_Iap.State(); break;
        case iap::iapProc: a = m_Iap.Proc(); break;
        default: a.error = 10; break;
        }
    }
    unsigned char buf[1100];
    const int k = iap::AnswerV7Bytes(buf, sizeof buf, sub, a.error != 0, page, a.value, a.error, a.data.data(),
                                     static_cast<int>(a.data.size()));
    CPackV7 ans;
    ans.SetAsk(CPackV7::typAskCmd, kAskIap, CPackV7::dirFromLU, buf, k);
    out.push_back(ans);
    return true;
}
