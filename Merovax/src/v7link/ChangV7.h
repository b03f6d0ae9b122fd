#pragma once
// One change run with one V7 lift unit, written straight into the unit's memory image: the
// configurator talks the unit protocol to the server's lift-unit port, which relays each
// packet to the unit named by its node number. A run asks the unit who it is, reads the
// regions it changes, changes them in a local copy, writes back the changed blocks, and asks
// the unit to restart. One run is one blocking call of at most about 4 seconds, made on a
// worker thread; an engine runs one unit at a time.
//
// This is the mechanism the three engines share (static links, MQTT settings, the key);
// each says what it reads after the identification answer, how it changes the image and
// what it writes. A write counts only when the unit has answered it as written: the restart
// request follows the confirmed writes, and only then is the run a success. A unit that
// already holds what was asked gets nothing, and the run says so; every failure reports its
// cause.

#include "v7/IdentV7.h"
#include "v7/KeySys.h"
#include "v7/UnitImage.h"
#include "v7/PackV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include "text/DBString.h"

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class BasePoolThread;

class CChangRun
{
public:
    // The deadline of a whole run.
    static constexpr int s_RunMs = 4000;
    // The pause after the restart request, so that the window can deliver it.
    static constexpr int s_RestartPauseMs = 1000;

    // The links' reports go to the engine's own (a failure with a system error is shown).
    class CEngineSink : public ILinkSink
    {
    public:
        explicit CEngineSink(CChangRun& engine) : m_Engine(engine) {}
        void BadPut(const wchar_t* text) override { m_Engine.BadPut(text, false); }
        void BadPutErr(const wchar_t* text, int error) override { m_Engine.BadPutErr(text, error, true); }
        void BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port) override
        {
            m_Engine.BadPutSend(text, error, to, port);
        }
        void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override
        {
            m_Engine.BadPutMes(text, data, length, false);
        }
        void LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length) override;

    private:
        CChangRun& m_Engine;
    };

    class CSendNet : public CSendV7
    {
    public:
        CSendNet(CChangRun& engine, BasePoolThread* pool);
        ~CSendNet() override;
        // A lost link is not reported: the run ends by its deadline.
        void IsNoLink() override {}
        CReceivV7* GetReceiv() override;

    private:
        CChangRun& m_Engine;
    };

    class CReceivNet : public CReceivV7
    {
    public:
        CReceivNet(CChangRun& engine, BasePoolThread* pool);
        ~CReceivNet() override;
        // Packets of the unit to this engine go into the engine's queue.
        void HandlingData(const CPackV7& pack, const CSendV7* link) override;
        // The engine's sender for the unit's node and for node 0 device 0 (the server).
        CSendV7* GetSend(const CIdentV7& node) override;
        bool ConnReset(const wchar_t* text, int error) override;
        DBString NameApp() override;

    private:
        CChangRun& m_Engine;
    };

    CChangRun(BasePoolThread* pool, const char* procName, const wchar_t* appName);
    CChangRun(const CChangRun&) = delete;
    CChangRun& operator=(const CChangRun&) = delete;
    // Stops nothing: an engine is not destroyed while a run goes on.
    virtual ~CChangRun();

    // How the last run ended: failed (its cause reported), the change written and the restart
    // asked, or nothing to write because the unit already held what was asked.
    enum class Outcome
    {
        Failed,
        Done,
        AlreadySo,
    };
    Outcome LastOutcome() const { return m_Outcome; }

    bool IsV7() const { return m_UnitType == 14; }
    bool IsCM3OrV7() const { return (m_Family == 2 && m_UnitType == 12) || m_UnitType == 14; }
    bool IsKnovDev() const { return m_Family != 0; }

    // Reports: empty here; the change dialogs' engines show and log them.
    virtual void LogPutOut(const in6_addr& address, int port, const unsigned char* bytes, int length);
    virtual void LogPutInp(const in6_addr& address, int port, const unsigned char* bytes, int length);
    virtual void BadPut(const wchar_t* text, bool flag);
    virtual void BadPutErr(const wchar_t* text, int code, bool flag);
    virtual void BadPutMes(const wchar_t* text, const unsigned char* bytes, int length, bool flag);
    // A send the system refused: `text` names the function, `error` the system's number.
    virtual void BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port);

    // A packet's bytes for the port log: a memory ask or answer that reaches into a secret
    // region (a password, the key) is cut after its offset, count and flag bytes.
    std::vector<unsigned char> ForLog(const unsigned char* bytes, int length) const;

    // The unit description of the last identification answer (model and version).
    const DBString& Description() const { return m_Description; }
    // The capability bytes 29 and 30 of the last identification answer.
    int Caps29() const { return m_Caps29; }
    int Caps30() const { return m_Caps30; }
    const CIdentV7& Unit() const { return m_Unit; }

protected:
    // One run with the unit of the node (device 0), keyed with the key's text, through the
    // server; true when the change was written and the restart requested, or when the unit
    // already held the settings or the key asked for (a static link that is already as asked
    // is not a success: the link engine ends such a run with false).
    bool Run(int node, const DBString& key, const in6_addr& server, int port);

    // What the engine does with the run's packets (on its packet procedure).
    virtual void ClearImages() = 0;
    virtual unsigned short ErrorText() const = 0;
    // The identification answer, once per run: the codes and the description are taken.
    virtual void OnIdent(const CPackV7& answer) = 0;
    // A memory answer while no write is pending.
    virtual void OnMemory(const CPackV7& answer) = 0;

    // Requests, through the send window.
    void QueueRead(int offset, int count);
    void QueueAsk(int kind, const unsigned char* data, int n);
    // The blocks are written, each confirmed by the unit; then the restart request, the pause
    // and the end of the run with success. A block the unit refuses ends the run.
    void WriteBlocks(const std::vector<std::pair<int, std::vector<unsigned char>>>& blocks);
    // Ends the run. A run that finds the unit as asked succeeds unless m_AlreadySoSucceeds is
    // cleared (the static-link engine's).
    void Finish(Outcome outcome);
    // A memory answer's bytes into the image, each marked known; false when the unit refused
    // the read or the answer holds no bytes.
    static bool TakeMemory(CUnitImage& image, const CPackV7& answer);
    // After the change: "No changes" and success when the image is as it was, else the
    // text of the saving and the blocks (first offset, length) of the image written.
    void WriteChanged(const CUnitImage& image, bool unchanged, unsigned short savingText,
                      const std::vector<std::pair<int, int>>& blocks);
    // Secret regions of the image (first, last) kept out of the port log.
    void AddSecret(int first, int last) { m_Secrets.emplace_back(first, last); }

    static int Offset(const CPackV7& p) { return p.Len() > 15 ? p.Data()[14] | (p.Data()[15] << 8) : -1; }
    static int Count(const CPackV7& p) { return p.Len() > 16 ? p.Data()[16] : 0; }
    static int StatusByte(const CPackV7& p) { return p.Len() > 17 ? p.Data()[17] : 255; }
    static const unsigned char* MemData(const CPackV7& p) { return p.Data() + 18; }

    CEngineSink m_Sink{*this};
    CSendNet m_Send;
    CReceivNet m_Receiv;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Result{false};
    std::atomic<Outcome> m_Outcome{Outcome::Failed};
    bool m_AlreadySoSucceeds = true;
    int m_Family = 0;
    int m_UnitType = 0;
    int m_Caps29 = 0;
    int m_Caps30 = 0;
    DBString m_Description;

private:
    static bool PacketProc(void* engine);
    void Loop();
    void Push(const CPackV7& pack);
    // The memory answer of a pending write; true when it was one.
    bool WriteAnswer(const CPackV7& answer);
    void Stop();

    BasePoolThread* m_Pool;
    std::string m_ProcName;
    DBString m_AppName;
    CIdentV7 m_Unit;
    std::mutex m_QueueMutex;
    std::condition_variable m_QueueCond;
    std::deque<CPackV7> m_Queue;
    std::mutex m_DoneMutex;
    std::condition_variable m_DoneCond;
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Identified{false};
    std::atomic<bool> m_Writing{false};  // writes went out
    // Writes sent and not yet confirmed: offset and count.
    std::vector<std::pair<int, int>> m_Pending;
    std::vector<std::pair<int, int>> m_Secrets;

    friend class CSendNet;
    friend class CReceivNet;
};
