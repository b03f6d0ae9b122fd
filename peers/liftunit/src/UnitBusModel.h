#pragma once
// The local-bus side of the stand-in lift unit: what the unit answers to the local-bus
// messages the service tools send it, over a starter's relay (Disp Msg messages) or
// carried one per V7 data packet. Replies mirror the request's addresses: they come from
// the unit and slot the request went to, with the device it named, back to the request's
// origin. Every device reply (type 26) ends with a status character: 0 good, 0x20 the
// unit's error flag.
//
// What it models:
//  - device parameters (58/0): a 14-character short answer with the device type, the
//    keypad protocols (RMEM, MECS), the memory and battery test bits; or the error flag;
//  - parameter words (58/15 without data): the next word of 0..31 in turn, with its
//    default; one word by its index (58/15, four characters of the word form); byte writes
//    (58/15, four characters of the byte form) applied and confirmed; restart (58/18 with
//    2,0,0,0);
//  - the keypads (58/14): subscription (extra 65), key messages, the end message; a
//    subscribed keypad gets the display on every change: RMEM 18 characters, MECS 54;
//  - the battery test of a device unit (service 18, sub-services 63 and 11) and of a slot
//    unit (type 56 state request, service 4), with a simulated test that counts its
//    minutes down by one per state request and ends good (or bad).
// Thread-safe: every operation takes the model's lock.

#include "bus/Mes.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct CUnitBusOptions
{
    int type = 14;          // device type of the parameter answer (character 2)
    int subType = 0;        // controller code (character 5)
    bool rmem = true;       // the unit speaks RMEM (bit 3 of character 3)
    bool mecs = true;       // the control station speaks MECS (bit 2 of character 3)
    bool battery = true;    // the unit supports the battery test (bit 2 of character 4, sub-service 63)
    bool nvram = true;      // its memory can be read and written (bit 3 of character 4)
    bool mecsKeypad = false;  // the keypad served is the control station's (MECS display)
};

class CUnitBusModel
{
public:
    struct Write
    {
        int addr = 0, value = 0;
        bool operator==(const Write&) const = default;
    };
    struct Battery
    {
        int ucur = 200, uzar = 190, ustart = 205, ufinish = 0;
        int minutes = 0;   // left of a running test
        int state = 0;     // bit 0 running, bit 1 good, bit 2 bad
        int period = 3;    // to the next automatic test, in the variant's unit
    };

    explicit CUnitBusModel(const CUnitBusOptions& options = {});
    virtual ~CUnitBusModel() = default;

    // The answers to one message addressed to the unit.
    virtual void Answer(const CMes& request, std::vector<CMes>& out);
    // Messages the unit sends on its own (a subscribed keypad's display after a change).
    virtual void Tick(std::vector<CMes>& out);

    // Switches.
    void SetSilent(bool on);       // answers nothing
    void SetNotReady(bool on);     // the parameter answer carries the error flag
    void SetWriteFault(bool on);   // byte writes are answered with the error flag
    void SetOptions(const CUnitBusOptions& options);
    CUnitBusOptions Options();

    // Parameter words and their defaults.
    struct WordSet
    {
        std::array<std::uint16_t, 32> words{}, defaults{};
    };
    // A unit of type 14 set up as in service: firmware 2.5.3, its table in use, USER1 an
    // input, USER2 an output, 12 floors, the lift number automatic; three words differ from
    // the defaults. The model starts with plain numbered words instead.
    static WordSet ConfiguredWords();
    void SetWords(const std::array<std::uint16_t, 32>& words, const std::array<std::uint16_t, 32>& defaults);
    std::array<std::uint16_t, 32> Words();
    std::vector<Write> Writes();
    int Restarts();
    int WordAsks();

    // Keypads.
    // RMEM: the six display bytes; MECS: the two 16-character lines. Pushed when subscribed.
    void SetRmemDisplay(const std::array<int, 6>& bytes);
    void SetMecsDisplay(const std::string& line1, const std::string& line2);
    bool Subscribed();
    int Subscriptions();
    int Ends();
    // The four data characters of each key message, in order.
    std::vector<std::array<int, 4>> Keys();

    // The lift's status: the characters of the reply to the status request (58/10) after
    // its request characters; none: the request is not answered.
    void SetLiftStatus(const std::vector<unsigned char>& chars);
    // Battery test.
    Battery GetBattery();
    // Commands received: 1 start, 2 abort.
    std::vector<int> BatteryCommands();
    // The test after a start lasts this many state requests.
    void SetTestMinutes(int minutes);
    // One state request of the running test (V7 asks use it as well).
    Battery PollBattery();
    void CommandBattery(int command);

    // The RMEM display bytes packed into the eight characters 2 to 9.
    static std::array<unsigned char, 8> RmemChars(const std::array<int, 6>& bytes);
    // 33 bytes into 44 characters.
    static std::array<unsigned char, 44> Pack33(const std::array<unsigned char, 33>& bytes);

protected:
    CMes Reply(const CMes& req, int dev, int ask, const std::vector<unsigned char>& data, bool good) const;

private:
    CMes DisplayLocked() const;
    void Keypad(const CMes& req, int dev, const unsigned char* data, int n, int extra, std::vector<CMes>& out);
    // The battery test by the unit's service message 4: a poll, or a command (locked).
    void BatteryServiceLocked(const CMes& req, std::vector<CMes>& out);
    // The parameter words (ask 15): the next word in turn, one word by its index, or a
    // write of one byte (locked).
    void WordsLocked(const CMes& req, int dev, const unsigned char* data, int n, std::vector<CMes>& out);
    // The service asks of ask 18: a restart, the unit's service features, the battery
    // test (locked).
    void Service18Locked(const CMes& req, int dev, const unsigned char* data, int n, std::vector<CMes>& out);
    Battery PollLocked();
    Battery CommandLocked(int command);

    std::mutex m_Mutex;
    CUnitBusOptions m_Opt;
    bool m_Silent = false, m_NotReady = false, m_WriteFault = false;
    std::vector<unsigned char> m_LiftStatus;
    std::array<std::uint16_t, 32> m_Words{}, m_Defaults{};
    int m_NextWord = 0, m_WordAsks = 0, m_Restarts = 0;
    std::vector<Write> m_Writes;

    std::array<int, 6> m_Rmem{'A', 0, 0, 0, 0, 0};
    std::string m_Mecs1 = "MECS READY", m_Mecs2;
    bool m_Subscribed = false, m_Dirty = false;
    int m_Subscriptions = 0, m_Ends = 0;
    CMes m_Keypad;  // the last keypad request: where pushes go
    int m_KeypadDev = 0;
    std::vector<std::array<int, 4>> m_Keys;

    Battery m_Battery;
    int m_TestMinutes = 5;
    std::vector<int> m_BatteryCommands;
};
