// The editor's exchange with the unit, without windows: reading the device parameters and
// the 32 parameter words with their defaults, and the confirmations of byte writes.
#pragma once

#include "ParamWords.h"

class CDev;

namespace words {

// The loading: the device-parameter request every tick (3 s) until the unit answers,
// giving up at the sixth silent tick; then the parameter-word request until all 32 words
// are in, giving up likewise at the sixth tick without a word (a unit that fell silent
// after its parameters once kept the load asking for ever).
class CWordLoader
{
public:
    // What the dialog is to do next.
    struct Step
    {
        bool askParams = false;
        bool askWords = false;
        bool done = false;          // all 32 words are in (reported once)
        unsigned short fail = 0;    // a text id: give up with it
        int gauge = -1;             // the gauge's new value, -1 unchanged
    };
    // Ticks without an answer (six end the load).
    static constexpr int s_SilentTicks = 6;

    CWordLoader(WordMap& values, WordMap& defaults) : m_Values(values), m_Defaults(defaults) {}

    Step Start();
    Step Tick();
    // A reply (type 26) of the unit; `dev` takes the device parameters.
    Step Reply(const CMes& mes, CDev& dev);

    bool ParamsReceived() const { return m_Params; }
    int Tries() const { return m_Tries; }
    // Ticks since the last answer that moved the load.
    int Silent() const { return m_Params ? m_WordSilence : m_Tries; }
    int Words() const { return static_cast<int>(m_Values.size()); }

private:
    WordMap& m_Values;
    WordMap& m_Defaults;
    int m_Tries = 0;
    int m_WordSilence = 0;
    bool m_Params = false;
    bool m_Ended = false;
};

// The bytes of one write: each sent byte waits for the unit's confirmation of the same
// address and value; a good one is then the unit's (last saved) value.
class CWriteTracker
{
public:
    enum typResult
    {
        Pending,  // more bytes to confirm, or a reply that is not for this write
        Saved,    // every byte confirmed
        Refused,  // the unit reported a fault for a byte
    };

    void Sent(int address, int value);
    bool Awaiting() const { return !m_Pending.empty(); }
    int Count() const { return static_cast<int>(m_Pending.size()); }
    // A confirmation of the unit; a good one updates `lastSaved`.
    typResult Confirm(int address, int value, bool good, WordMap& lastSaved);
    void Clear() { m_Pending.clear(); }

private:
    std::map<int, int> m_Pending;  // address to value
};

}  // namespace words
