// The state of the lift-unit configurator that lives for the whole run and that its window
// parts, links and relays share: options, the connection kind, the unit's identity and
// capabilities, both memory images, the logs, the pool, the unit links, the two local
// relays and the queue of unit packets for the window thread.
//
// It has no windows. The application object derives from it and supplies the window
// thread's services (posting to the main frame, showing a box, running pending events);
// tests of the links and relays supply their own.
#pragma once

#include "image/LBNVRAM.h"
#include "link/RelayDisp.h"
#include "link/RelayV7.h"
#include "link/TessarineLogs.h"
#include "link/UnitLinks.h"

#include "base/AppStart.h"
#include "base/Idea.h"
#include "base/LinkSink.h"
#include "text/DBString.h"
#include "v7/IdentV7.h"
#include "v7/PackV7.h"

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <ctime>
#include <mutex>
#include <string>

// Where the wait for the unit's identification takes its seconds from.
class CWaitClock
{
public:
    virtual ~CWaitClock() = default;
    virtual time_t Now() { return std::time(nullptr); }
};

class CTessarineCore
{
public:
    static constexpr const char* App = "Tessarine";
    static constexpr const char* Version = "v1.0.6";
    static constexpr const char* s_DefCloudHost = "tavrcloud";
    static constexpr const char* s_DefGuest = "Guest";

    // Events for the main frame.
    enum typFrameEvent
    {
        evMngPack,
        evNoLink,
        evLinkBack,
        evClrUtil,
    };

    CTessarineCore();
    CTessarineCore(const CTessarineCore&) = delete;
    CTessarineCore& operator=(const CTessarineCore&) = delete;
    virtual ~CTessarineCore();

    // ---- supplied by the program (any thread)
    // Queues the event to the main frame; false when there is no main frame.
    virtual bool PostFrame(typFrameEvent event) = 0;
    virtual bool HasFrame() = 0;
    // Shows an error box with the program's caption; never waits for it. `closed` runs
    // once the box is closed.
    virtual void ShowErrorBox(const DBString& text, std::function<void()> closed) = 0;
    // Runs the window thread's pending events (window thread only).
    virtual void PumpEvents() = 0;

    // HOME/TAVR/logs/Tessarine/
    static std::string PathLogs();

    // Reads the command line (see the source for the options) and returns the text of the
    // start line after the version. The key comes from TAVR_UNIT_KEY before -k; neither
    // value ever reaches the start line.
    std::string ReadArgs(int argc, const char* const* argv, const std::string& lang);
    // A number ReadArgs found outside its range: the start is refused with it.
    CArgRefusal m_ArgRefusal;
    // The guest key of connections by the unit's buttons: three texts (empty, the guest
    // account, MD5 of its empty password) and the installation's GuestKey. Throws ErrorXML
    // when the installation keys cannot be read.
    void MakeGuest(const DBString& account);

    void OpenLogs();
    void CloseLogs();
    // Both relays with their tools' links.
    void CloseRelays();
    // The relays, the serial line and the UDP link (the unit is told over IP).
    void CloseLinks();

    bool IsV7() const { return m_UnitModel == 14; }
    bool IsCM3OrV7() const { return (m_UnitKind == 2 && m_UnitModel == 12) || m_UnitModel == 14; }
    bool IsKnovDev() const { return m_UnitKind != 0; }
    // The image has every byte the unit's kind needs.
    bool IsImageComplete() const;

    void SetEventWaitWho();
    void ResetEventWaitWho();
    // Waits at most `seconds` for the identification, running window events meanwhile.
    bool WaitEventWaitWho(int seconds);

    // One packet to the unit over the link of the current kind.
    bool Put(CPackV7& pack);
    // A packet from the configurator's identifier to the unit's.
    CPackV7 NewPack() const { return CPackV7(m_Receiv.m_Ident, m_Net.m_Ident); }
    // An ask of type 3 to the unit with its data bytes, through Put.
    bool PutAsk(int kind, const unsigned char* data, int n);

    void SetWaitClock(CWaitClock* clock) { m_Clock = clock ? clock : &m_RealClock; }

    // ---- options
    int m_Node = 0;
    in6_addr m_ServerAddr{};
    int m_ServerPort = 0;
    DBString m_KeyText;
    std::string m_CloudHost = s_DefCloudHost;
    int m_CloudPortButtons = 4998;
    int m_CloudPortKey = 4997;
    bool m_Cloud = false;
    CIdeaKey m_Guest;

    // ---- connection
    std::atomic<int> m_KindConnect{0};
    bool m_DefaultKey = false;
    bool m_KeyEntered = false;
    std::atomic<bool> m_UnitFound{false};
    std::atomic<bool> m_LinkGranted{false};

    // ---- logs, pool, links, relays
    CBadLog m_BadLog;
    CPortLog m_PortLog;
    CDispLog m_DispLog;
    PoolThread m_Pool;
    CSendNet m_Net;
    CReceivNet m_Receiv;
    // Where the unit link and its receiver report: every failure a line of the error log;
    // an error and a report with bytes of the link's own also in a box, once until a good
    // packet of the unit came in between or the failure changed (the receiver's latch
    // decides, the one its faults of the unit go through); every repetition is a line of
    // the log only. The packets go to the packet log. It comes after the receiver, whose
    // latch it keeps; the links are stopped (CloseLinks) before it goes, and a stopped link
    // reports nothing.
    CErrorLogSink m_UnitSink;
    // The receiver's: as the link's, but a datagram's bytes, which anyone may have sent with
    // any address, reach the log only.
    CErrorLogSink m_UnitRecvSink;
    CReceivUtil m_RelayDisp;
    CListSendUtil m_RelayDispLinks;
    CReceivUtilV7 m_RelayV7;
    CListSendUtilV7 m_RelayV7Links;
    CPortNVRAM m_Serial;

    // ---- the unit
    CLBNVRAM m_Image;
    CLBNVRAM m_ImageRead;
    CIdentV7 m_OwnIdent;
    unsigned m_UnitKind = 0;
    int m_UnitModel = 0;
    bool m_HasDNS = false;
    bool m_HasTimeZone = false;
    bool m_HasMQTT = false;
    bool m_Has4G = false;

    InpQueuePackV7 m_InpQueue;

private:
    std::mutex m_WhoMutex;
    std::condition_variable m_WhoCond;
    std::atomic<bool> m_WaitWho{false};
    CWaitClock m_RealClock;
    CWaitClock* m_Clock = &m_RealClock;
};
