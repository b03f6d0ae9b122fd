// Programming a 256 KiB image into a page of the stand-in unit over loopback with the IAP
// page engine and the V7 link (write requests of 31 fragments, each acknowledged), as the V7
// programmer does it. Reported: the time of one load and the bytes on the wire (datagrams
// both ways) per image byte.
#include "DeviceSilence.h"
#include "IapPage.h"
#include "support/PeerProcess.h"
#include "support/TestHome.h"
#include "testsupport/FirmwareImage.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the IAP over V7", "no second program, the figure is its own: one load's time and the bytes on the wire per image byte"), true);

struct Wire
{
    std::atomic<long long> bytes{0};
};

// Counts the bytes of every datagram the links sent and took; reports nothing.
class WireSink final : public CNullLinkSink
{
public:
    explicit WireSink(Wire& wire) : m_Wire(wire) {}
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int n) override { m_Wire.bytes += n; }

private:
    Wire& m_Wire;
};

class Recv;

class Send : public CSendV7
{
public:
    Send(BasePoolThread* pool, Wire& wire) : CSendV7(pool), m_Wire(wire), m_Sink(wire) { SetSink(&m_Sink); }
    ~Send() override { CSendV7::Stop(); }
    void IsNoLink() override {}
    CReceivV7* GetReceiv() override { return m_Recv; }
    CReceivV7* m_Recv = nullptr;
    Wire& m_Wire;
    WireSink m_Sink;
};

class Recv : public CReceivV7
{
public:
    Recv(BasePoolThread* pool, Wire& wire) : CReceivV7(pool), m_Wire(wire), m_Sink(wire) { SetSink(&m_Sink); }
    ~Recv() override { Stop(); }
    void HandlingData(const CPackV7& p, const CSendV7*) override
    {
        if (p.Class() == CPackV7::classData && p.Type() == CPackV7::typAskCmd && p.Ask() == 3 && p.Dir() == 0)
            for (CPage* page : m_Pages)
                page->MngAskServ(p);
    }
    CSendV7* GetSend(const CIdentV7&) override { return m_Send; }
    CSendV7* m_Send = nullptr;
    std::vector<CPage*> m_Pages;
    Wire& m_Wire;
    WireSink m_Sink;
};

// The programmer's side as far as the engine needs it.
class Host : public CPageHost
{
public:
    explicit Host(Send& send, Recv& recv) : m_Send(send), m_Recv(recv) {}
    bool IsV7() const override { return true; }
    bool UnitMode() const override { return true; }
    bool TargetIap() override { return true; }
    bool Connected() override { return true; }
    int WaitMs() override { return 10000; }
    int HorizonMs() override { return devsilence::s_HorizonMs; }
    int AnswerMs() override { return devsilence::s_AnswerMs; }
    unsigned long Heard() override { return 0; }
    bool PeerGone() override { return false; }
    bool Batch() const override { return false; }
    bool SendIap(const unsigned char* r, int n) override
    {
        CPackV7 p;
        p.SetAsk(CPackV7::typAskCmd, 3, 1, r, n);
        p.SetID(m_Recv.m_Ident, m_Send.m_Ident);
        return m_Send.Put(p);
    }
    void SendUnitQueries() override {}
    void SendFindQueries() override {}
    void SendSlotConfig() override {}
    bool WaitRestart(CPage&) override { return true; }
    int FragCap() override { return 31; }
    bool DeviceIdent(CDeviceIdent& d) override
    {
        std::lock_guard lk(m_IdentMutex);
        if (m_Told)
            d = m_Ident;
        return m_Told;
    }
    void SendWho() override {}
    DBString Text(int id) override { return DBString(std::to_string(id)); }
    DBString NoAnswer(const DBString& text, bool) override { return text; }
    DBString JobHead(int, int, const std::string&) override { return DBString(); }
    void Log(const DBString& t, bool) override { m_Failed = t.ToStr(); }
    void LogErr(const DBString& t, int, bool) override { m_Failed = t.ToStr(); }
    void LogMes(const DBString& t, const unsigned char*, int) override { m_Failed = t.ToStr(); }
    void ShowErr(const DBString&) override {}
    bool OnParam(CPage&) override { return true; }
    bool OnProc(CPage&, const unsigned char* d, int n, const unsigned char*, int) override
    {
        std::lock_guard lk(m_IdentMutex);
        m_Told = DecodeProcAnswer(d, n, m_Ident);
        return true;
    }
    void JobEnded(CPage&, int, bool, bool failed) override
    {
        m_JobFailed = failed;
        m_Done = true;
    }
    std::optional<std::string> AskImageFile() override { return std::nullopt; }
    void PopupPageMenu(CPage&) override {}

    Send& m_Send;
    Recv& m_Recv;
    std::atomic<bool> m_Done{false};
    bool m_JobFailed = false;
    std::string m_Failed;
    std::mutex m_IdentMutex;
    CDeviceIdent m_Ident;
    bool m_Told = false;
};

bool Run(CPage& page, Host& host, CPage::typAsk job)
{
    host.m_Done = false;
    page.Ask(job);
    while (!host.m_Done)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return !host.m_JobFailed;
}

void BM_Load256KiB(benchmark::State& state)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    tooltest::ImageSpec spec;
    spec.size = 256 * 1024;
    const std::string file = tooltest::WriteImage(home.Path() + "/fw.b05", spec);

    // The stand-in unit as the process it is, in this HOME (its keys), writing each fragment
    // at once: what is timed is the programmer's side of the wire.
    tavrtest::PeerProcess unit(TAVR_LIFTUNIT, {"-n4321", "-f0"});
    const int port = tavrtest::PeerProcess::Field(unit.ReadLineWith("port "), "port");
    if (port <= 0) {
        state.SkipWithError(("the stand-in unit did not start: " + unit.ErrorText()).c_str());
        return;
    }

    BasePoolThread pool("bench");
    Wire wire;
    Send send(&pool, wire);
    Recv recv(&pool, wire);
    send.m_Recv = &recv;
    recv.m_Send = &send;
    recv.m_Key.SetDefault();
    recv.m_Ident.SetUnique();
    recv.m_BindAddr = in6addr_loopback;
    send.m_AddrLU = in6addr_loopback;
    send.m_PortLU = port;
    send.m_Ident = CIdentV7(4321, 0);
    recv.Start();
    send.Start();
    Host host(send, recv);
    CPageShared shared;
    CPage page0(pool, host, shared), page2(pool, host, shared);
    page0.Init(0);
    page2.Init(2);
    recv.m_Pages = {&page0, &page2};
    if (!Run(page0, host, CPage::askFind)) {
        state.SkipWithError(("parameters not read: " + host.m_Failed).c_str());
        return;
    }
    long long bytes = 0, images = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!Run(page2, host, CPage::askClear)) {
            state.SkipWithError(("clear failed: " + host.m_Failed).c_str());
            break;
        }
        page2.m_FileName = file;
        const long long before = wire.bytes;
        state.ResumeTiming();
        if (!Run(page2, host, CPage::askLoad)) {
            state.SkipWithError(("load failed: " + host.m_Failed).c_str());
            break;
        }
        bytes += wire.bytes - before;
        ++images;
    }
    if (images > 0) {
        state.counters["wire_bytes_per_image_byte"] = static_cast<double>(bytes) / (images * spec.size);
        state.counters["image_KiB"] = spec.size / 1024.0;
    }
    send.CSendV7::Stop();
    recv.Stop();
    pool.Stop();
}
BENCHMARK(BM_Load256KiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
