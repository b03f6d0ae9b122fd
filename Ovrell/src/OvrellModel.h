// The loader's device model: the firmware state every device carries, the identification
// that is matched against the firmware index, the V7 nodes (lift units and their terminal
// devices), the loader's parameter objects on the slots and devices of the bus structure,
// the wait for a device's Who answer, and the server settings the loader reads.
#pragma once

#include "OvrellLinks.h"

#include "base/DBTime.h"
#include "bus/Dev.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"

#include <libxml/tree.h>
#include <wx/string.h>
#include <wx/treelist.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

class CDev;
class CSlot;

enum FirmwareState : int
{
    NotLink = 0,
    Link = 1,
    Outdated = 2,
    Actual = 3,
    Error = 4,
    Special = 5,
    NotSupported = 6,
    All = 7,  // any state: the filter's value only
};

// The text of a state value; any value outside 0..7 gives the empty text.
wxString GetStateWxStr(int state);

// A firmware state that the update workers write while the window thread reads it.
//
// What an update run made of the device (Actual, or Error with the programmer's exit code)
// is its outcome: it stands until the device is taken into another run or the firmware
// index changes, and what the device answers meanwhile (the identification asked for right
// after the run, a Refresh) does not overwrite it.
class StateCell
{
public:
    StateCell() = default;
    StateCell(const StateCell&) = delete;
    StateCell& operator=(const StateCell&) = delete;
    // The state from what the device told: ignored while a run's outcome stands.
    StateCell& operator=(FirmwareState s)
    {
        std::uint32_t v = m_Value.load();
        while ((v & kRun) == 0 && !m_Value.compare_exchange_weak(v, static_cast<std::uint32_t>(s)))
        {
        }
        return *this;
    }
    // The outcome of an update run, with the programmer's exit code and, for a failure, the
    // cause the programmer told (its last line; empty when it told none).
    void SetRun(FirmwareState s, int code, const std::string& cause = {})
    {
        {
            std::lock_guard lk(m_CauseMutex);
            m_Cause = s == Error ? cause : std::string();
        }
        m_Value = static_cast<std::uint32_t>(s) | kRun | (static_cast<std::uint32_t>(code & 0xFFFF) << 16);
    }
    std::string Cause() const
    {
        std::lock_guard lk(m_CauseMutex);
        return m_Cause;
    }
    // The device goes into another run, or is judged against a new index.
    void ClearRun() { m_Value &= 0xFFu; }
    bool HasRun() const { return (m_Value.load() & kRun) != 0; }
    // The exit code of the run whose outcome stands (a signed 16-bit value).
    int RunCode() const { return static_cast<std::int16_t>(m_Value.load() >> 16); }
    operator FirmwareState() const { return static_cast<FirmwareState>(m_Value.load() & 0xFFu); }
    FirmwareState Get() const { return *this; }

private:
    static constexpr std::uint32_t kRun = 0x100;
    std::atomic<std::uint32_t> m_Value{NotLink};
    mutable std::mutex m_CauseMutex;
    std::string m_Cause;
};

// The state's text; an error that an update run left names the programmer's exit code and
// the cause it told.
wxString GetStateWxStr(const StateCell& state);

struct DeviceInfo
{
    struct ProcessorInfo
    {
        std::uint8_t cpu = 0;
        std::uint8_t variant = 0;
        std::array<std::uint8_t, 4> version{};  // most significant byte first
        DBTime date;                            // processor 1 only
        std::string file;                       // the firmware that would update it
    };

    std::uint8_t type = 0;
    std::uint8_t subType = 0;
    std::uint16_t model = 0;
    std::uint8_t revision = 0;
    std::map<int, ProcessorInfo> cpus;

    bool IsUnknown() const { return type == 0 && subType == 0 && model == 0 && revision == 0; }
    // Stores the record under its CPU number: an existing entry is overwritten (its file
    // emptied), a new one inserted.
    void PutCpu(const ProcessorInfo& p);
};

// The wait for a device's Who answer: set by the window thread when the answer has been
// applied, waited for by an update worker, which asks again at every retry.
class WhoWait
{
public:
    void Set();
    void Reset() { m_Flag = false; }
    bool IsSet() const { return m_Flag; }
    // Asks, then waits up to one retry period for the flag; repeats until `seconds` seconds
    // have passed (on the thread classes' clock). The first ask goes out even when the flag
    // is set already. A stop of `stop` ends the wait at once, answered or not (a closed
    // window's run does not wait for a device it will not write).
    bool Wait(int seconds, const std::function<void()>& ask, std::stop_token stop = {});

private:
    std::atomic<bool> m_Flag{false};
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
};

// A V7 node: a lift unit (device number 0) or a terminal device of a unit.
class BaseDevice
{
public:
    BaseDevice() = default;
    BaseDevice(const BaseDevice&) = delete;
    BaseDevice& operator=(const BaseDevice&) = delete;
    virtual ~BaseDevice() = default;

    virtual wxString GetStateStr() const { return GetStateWxStr(state); }

    void SetWaitWho() { who.Set(); }
    void ResetWaitWho() { who.Reset(); }
    // True when a Who answer arrived within `seconds`; the node is asked through the
    // sender of its unit. These waits end at once on a stop of `stop`.
    bool WaitWho(int seconds, std::stop_token stop = {});
    // The firmware-information answer: set when one has been applied; the wait asks for it
    // (ask 3, processors) until it comes or `seconds` have passed.
    void SetWaitInfo() { infoWait.Set(); }
    bool WaitInfo(int seconds, std::stop_token stop = {});

    CIdentV7 ident;
    CKeySys key;
    DeviceInfo info;
    wxTreeListItem treeItem;
    StateCell state;
    std::atomic<std::uint8_t> typeCode{0};
    std::atomic<std::uint8_t> versionCode{0};
    WhoWait who;
    WhoWait infoWait;
};

// A lift unit with its terminal devices and its sender.
class Device : public BaseDevice
{
public:
    Device();
    ~Device() override;

    void XMLLoad(xmlNode* unit);
    bool Connect();
    void Disconnect();

    std::map<int, std::shared_ptr<BaseDevice>> terms;
    SenderV7 sender;
};

class ParamCSlot : public CParam
{
public:
    ~ParamCSlot() override = default;
    wxString GetStateStr() const { return GetStateWxStr(state); }
    // The slot's answer with its device type and version: set when one has been applied;
    // the wait asks the slot (configuration and state) until it answers.
    void SetWaitWho() { who.Set(); }
    bool WaitWho(CSlot* slot, int seconds, std::stop_token stop = {});

    WhoWait who;
    StateCell state;
    DeviceInfo info;
    wxTreeListItem treeItem;
};

class ParamCDev : public CParam
{
public:
    ~ParamCDev() override = default;
    wxString GetStateStr() const { return GetStateWxStr(state); }
    void SetWaitWho() { who.Set(); }
    void ResetWaitWho() { who.Reset(); }
    bool WaitWho(int seconds, std::stop_token stop = {});

    WhoWait who;
    CDev* dev = nullptr;
    StateCell state;
    DeviceInfo info;
    wxTreeListItem treeItem;
};

// The texts of a device's row, as the tree shows them and the log tells them: the version
// of a processor ("%d.%d.%d.%d", its four bytes first to last), a bus slot's processor 1
// (its own version when it has no record), the addresses.
wxString VersionText(const DeviceInfo::ProcessorInfo& p);
wxString SlotCpu1Text(const CSlot* slot, const DeviceInfo& info);
wxString AddressText(const CSlot* slot);
wxString AddressText(const CDev* dev);
wxString AddressText(const BaseDevice& node);
// One line for the log after a device's update: its address, the version of each processor
// it reported and its state, e.g. "1002:0 CPU1=0.1.4.0 Ошибка (2)".
wxString OutcomeLine(const wxString& address, const DeviceInfo& info, const StateCell& state);

// The loader's slot and device parameter objects (null when the bus object has none).
ParamCSlot* SlotParam(const CSlot* slot);
ParamCDev* DevParam(const CDev* dev);

// What the loader reads of the server's settings document (root "TAVRDOMAIN"): the UDP
// port of unit traffic, the UDP port of the driver channel and the unit keys.
class ServerCfg
{
public:
    static constexpr const char* s_Root = "TAVRDOMAIN";
    virtual ~ServerCfg() = default;

    // A file that cannot be read leaves every setting at its default (ports 0, no keys).
    void XMLLoadFile(const char* path);
    void Clear();

    virtual void BadPut(const wchar_t* text);
    virtual void BadPutErr(const wchar_t* text, int code);

    int UDPLU = 0;
    int UDPDrv = 0;
    std::vector<CKeySys> keys;  // the "Key" children, in document order
};
