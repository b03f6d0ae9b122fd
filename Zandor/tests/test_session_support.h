// Shared pieces of the session's tests: a host that records what the session asks of the
// console, and packet builders.
#pragma once

#include "ZandorStrings.h"
#include "common/EventQueue.h"
#include "session/RemoteDisp.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sessiontest {

// Gives the session tests their string tables, a recording host and packet helpers. FakeHost
// answers the session from plain fields that a test sets beforehand, and notes the session's
// requests in lists and counters that the test reads afterwards. WaitFor polls for results that
// arrive from another thread. Pack builds a packet to feed in, and Queued reads back the messages
// waiting in the session's send queue.
inline void LoadTables()
{
    zandortest::ResetStringTables();
    TAVRLib_rc();
    TAVRDbLib_rc();
    TAVRUiLib_rc();
    TAVRLibENU_rc();
    TAVRDbLibENU_rc();
    TAVRUiLibENU_rc();
    Zandor_rc();
    ZandorENU_rc();
}

// Every line of the console's error log under a HOME, all files in one text.
inline std::string BadLogs(const std::string& home)
{
    std::string all;
    // The iterator throws if the folder does not exist, so an error log must have been opened
    // under this home first. Files come in no fixed order, so search the text for a line rather
    // than rely on its place.
    for (const auto& f : std::filesystem::recursive_directory_iterator(home + "/TAVR/logs/Zandor/bad"))
        if (f.is_regular_file())
            all += zandortest::ReadFile(f.path().string());
    return all;
}

// Waits up to `ms` for cond; generous limits keep loaded machines from failing tests.
inline bool WaitFor(const std::function<bool()>& cond, int ms = 10000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the deadline, so one that already holds returns at once even
    // with ms at 0, and one that turns true during the last sleep still counts.
    while (!cond())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The lock guards params, clr, progress and refused; hold it when reading them while session
// threads may still run. The relay and voice calls share one list, so a test can check their order
// across both kinds.
class FakeHost : public ISessionHost
{
public:
    CInpEventQueue queue;
    std::mutex lock;
    std::vector<int> clr;
    std::vector<long long> progress;
    std::vector<std::string> refused;
    std::vector<int> params;
    std::vector<std::string> calls;  // relay and voice, in order
    int redraw = 0;
    bool serverClosed = false;
    bool closing = false, connected = false, admin = false, cancel = false;
    int portData = 0, typServer = 1;
    bool playing = false, recording = false;
    DBGUID team;
    CCloud* model = nullptr;

    CBadLog* BadLog() override { return nullptr; }
    CUserLog* UserLog() override { return nullptr; }
    CInpEventQueue& Queue() override { return queue; }
    bool IsClosing() override { return closing; }
    bool IsConnected() override { return connected; }
    bool IsAdmin() override { return admin; }
    bool IsCancelConnect() override { return cancel; }
    int PortData() override { return portData; }
    int TypServer() override { return typServer; }
    void SetServerParams(const int* values, int count) override
    {
        std::lock_guard lk(lock);
        // The list gets 23 entries on each call. With a count of 3, entries 3 to 22 stay 0, and
        // null values give 23 zeros; an empty list means the session never called this.
        params.assign(23, 0);
        for (int i = 0; values && i < count; ++i)
            params[static_cast<size_t>(i)] = values[i];
    }
    void SetServerClosed() override { serverClosed = true; }
    void PostClrConnect(int reason) override
    {
        std::lock_guard lk(lock);
        clr.push_back(reason);
    }
    void PostRedraw() override { ++redraw; }
    void PostProgress(void*, long long extra) override
    {
        std::lock_guard lk(lock);
        progress.push_back(extra);
    }
    void Refused(const DBString& text) override
    {
        std::lock_guard lk(lock);
        refused.push_back(text.ToStr());
    }
    CCloud* Model() override { return model; }
    void RelayMsg(int lift, const unsigned char*, int length) override
    {
        // Lift 1001 with 12 bytes is noted as "relay 1001 12"; the bytes themselves are not kept.
        calls.push_back("relay " + std::to_string(lift) + " " + std::to_string(length));
    }
    void ReNewSubscMsg() override { calls.push_back("renew"); }
    bool VoiceIsPlaying() override { return playing; }
    bool VoiceIsRecording() override { return recording; }
    void VoicePlay(int length, const unsigned char*) override { calls.push_back("play " + std::to_string(length)); }
    void VoiceStopPlay() override { calls.push_back("stopplay"); }
    void VoiceRecord(int length, const unsigned char*) override
    {
        calls.push_back("record " + std::to_string(length));
    }
    void VoiceIntercom(int lift, int length, const unsigned char*) override
    {
        calls.push_back("intercom " + std::to_string(lift) + " " + std::to_string(length));
    }
    void BusyGGS() override { calls.push_back("busy"); }
    DBGUID TeamGuid() override { return team; }
};

// A packet of the given messages, as the receive side would hand it on.
inline CPackDisp Pack(const std::vector<CMesDisp>& messages)
{
    CPackDisp p;
    for (const CMesDisp& m : messages)
        EXPECT_TRUE(p.AddMes(m));
    return p;
}

// Every message of a type queued in the session (sent or waiting), in order.
inline std::vector<CMesDisp> Queued(CSendDisp& s, int type)
{
    std::vector<CMesDisp> out;
    for (const CPackDisp& p : s)
    {
        // Reading moves through the packet with BegGet and then GetMes until it returns false. It
        // is done on a copy, so the packet in the queue is left as it was.
        CPackDisp copy(p);
        copy.BegGet();
        CMesDisp m;
        while (copy.GetMes(m))
            if (m.TypMes() == type)
                out.push_back(m);
    }
    return out;
}

}  // namespace sessiontest
