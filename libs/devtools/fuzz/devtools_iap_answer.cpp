// Feeds a device's IAP answers to the firmware programmers' page engine, as the window
// thread hands them on: a run of records, each a form byte (bit 0 set: V5 characters, with
// bit 1 set for a reply the unit marked faulty; clear: a V7 packet), a two-byte length, low
// byte first, and the answer. Every record goes to the nine rows of one window (the loader
// and eight memory pages) while no job runs. Descriptors and general parameters change
// only the rows' state; the page counts stay within what one byte can say.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "IapPage.h"
#include "base/PoolThread.h"
#include "fuzz/FuzzRecords.h"
#include "v7/PackV7.h"

namespace {

class QuietHost : public CPageHost
{
public:
    bool IsV7() const override { return false; }
    bool UnitMode() const override { return false; }
    bool TargetIap() override { return true; }
    bool Connected() override { return true; }
    int WaitMs() override { return 10; }
    int HorizonMs() override { return 50; }
    int AnswerMs() override { return 100; }
    unsigned long Heard() override { return 0; }
    bool PeerGone() override { return false; }
    bool Batch() const override { return false; }
    bool SendIap(const unsigned char*, int) override { return true; }
    void SendUnitQueries() override {}
    void SendFindQueries() override {}
    void SendSlotConfig() override {}
    bool WaitRestart(CPage&) override { return true; }
    int FragCap() override { return 31; }
    bool DeviceIdent(CDeviceIdent&) override { return false; }
    void SendWho() override {}
    DBString Text(int id) override { return DBString(std::to_string(id)); }
    DBString NoAnswer(const DBString& text, bool) override { return text; }
    DBString JobHead(int, int, const std::string&) override { return DBString(); }
    void Log(const DBString&, bool) override {}
    void LogErr(const DBString&, int, bool) override {}
    void LogMes(const DBString&, const unsigned char*, int) override {}
    void ShowErr(const DBString&) override {}
    bool OnParam(CPage&) override { return true; }
    bool OnProc(CPage&, const unsigned char*, int, const unsigned char*, int) override { return true; }
    void JobEnded(CPage&, int, bool, bool) override {}
    std::optional<std::string> AskImageFile() override { return std::nullopt; }
    void PopupPageMenu(CPage&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static BasePoolThread pool("fuzz");
    static QuietHost host;
    CPageShared shared;
    std::unique_ptr<CPage> pages[9];
    for (int i = 0; i < 9; ++i)
    {
        pages[i] = std::make_unique<CPage>(pool, host, shared);
        pages[i]->Init(i);
    }
    tavrfuzz::ForEachRecord(data, size, [&](int form, const uint8_t* bytes, size_t n) {
        const CPackV7 pack(static_cast<int>(n), bytes);
        for (auto& page : pages)
        {
            if (form & 1)
                page->MngAskChars(bytes, static_cast<int>(n), (form & 2) == 0, bytes, static_cast<int>(n));
            else
                page->MngAskServ(pack);
            if (page->m_Sost < 0 || page->m_Sost > 3)
                std::abort();
        }
        if (shared.s_TotlPage < 0 || shared.s_TotlPage > 255 || shared.s_CurrPage < 0 || shared.s_CurrPage > 255)
            std::abort();
    });
    for (auto& page : pages)
        page->Close();
    return 0;
}
