// Feeds the dispatch server's datagrams to the console session's receive path, as the receive
// thread hands them on: the packet (given plain with its check sum filled in, and enciphered
// here with the session's key) is decoded, its acknowledgements go to the send window, its
// ident is checked, every message is offered to the requests that wait for an answer (one of
// each kind: the journal's pages of events, statistics and check points, the users' changes
// and profiles, the editors' documents and their uploads, the service queries of units and
// lifts), and the console then handles the messages itself: live events and notifications into
// the input queue, the server's parameters and refusals, bus packets and voice.
#include <cstdint>
#include <cstdlib>
#include <list>

#include "FuzzModel.h"
#include "fuzz/FuzzDisp.h"
#include "fuzz/FuzzHome.h"
#include "fuzz/FuzzKeys.h"
#include "fuzz/FuzzXml.h"
#include "common/EventQueue.h"
#include "session/RemoteDisp.h"

namespace {

class QuietHost : public ISessionHost
{
public:
    CBadLog* BadLog() override { return nullptr; }
    CUserLog* UserLog() override { return nullptr; }
    CInpEventQueue& Queue() override { return queue; }
    bool IsClosing() override { return false; }
    bool IsConnected() override { return false; }
    bool IsAdmin() override { return false; }
    bool IsCancelConnect() override { return false; }
    int PortData() override { return 0; }
    int TypServer() override { return 1; }
    void SetServerParams(const int* values, int count) override
    {
        if (count < 0 || count > CSendRemoteDisp::s_ParamCount || (count > 0 && values == nullptr))
            std::abort();
    }
    void SetServerClosed() override {}
    void PostClrConnect(int) override {}
    void PostRedraw() override {}
    void PostProgress(void*, long long) override {}
    void Refused(const DBString&) override {}
    CCloud* Model() override { return CCloud::s_Main; }
    void RelayMsg(int, const unsigned char*, int length) override
    {
        if (length < 0 || length > 63)
            std::abort();
    }
    void VoiceIntercom(int, int length, const unsigned char*) override
    {
        if (length < 0 || length > 97)
            std::abort();
    }
    CInpEventQueue queue;
};

// The console's session, never started: what it would send is dropped.
class FuzzSession : public CSendRemoteDisp
{
public:
    using CSendRemoteDisp::CSendRemoteDisp;
    int Send(const u8*, int length, const in6_addr&, int) override { return length; }
    void Key(const unsigned char key[16]) { KeyContext(key); }
    ListAsk& Asks() { return m_ListAsk; }
};

const unsigned char kKey[16] = {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0x0F,
                                0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tavrfuzz::QuietXml();
    tavrfuzz::OwnKeys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zandorfuzz::SmallTeam();
    static QuietHost host;
    static PoolThread pool("ZandorFuzz", nullptr);
    // A fresh session for every input: the last ident received decides what is handled.
    FuzzSession session(&host, &pool);
    session.Key(kKey);
    static CIdeaCtx server = [] {
        CIdeaCtx c;
        c.Key(kKey);
        return c;
    }();

    CPackDisp plain;
    if (!tavrfuzz::DecodePlain(data, size, plain))
        return 0;
    unsigned char wire[CPackDisp::ImageSize];
    const int n = plain.Encoding(wire, sizeof wire, &server);
    if (n <= 0)
        return 0;

    // One waiting request of every kind, for lift (or record) 1; downloads of 3 parts, and
    // uploads of 2.
    std::list<CSendDisp::Ask> asks;
    for (int kind = CSendDisp::askGetParCfg; kind <= CSendDisp::askTCPData; ++kind)
    {
        CSendDisp::Ask& ask = asks.emplace_back(static_cast<CSendDisp::typAsk>(kind), 1, 3, &session);
        if (kind == CSendDisp::askSaveStruct || kind == CSendDisp::askSaveProfile)
            ask.m_PartsSend = {DBString(L"<PULT>"), DBString(L"</PULT>")};
        session.Asks().Insert(&ask);
    }
    session.Handling(wire, n);
    for (CSendDisp::Ask& ask : asks)
    {
        session.Asks().Delete(&ask);
        if (ask.m_Parts.size() > CSendDisp::s_MaxParts)
            std::abort();
    }
    EventPult rec;
    while (host.queue.Read(rec))
        if (rec.NotifLen < 0 || rec.NotifLen > EventPult::s_MaxData)
            std::abort();
    return 0;
}
