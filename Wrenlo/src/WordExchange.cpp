#include "WordExchange.h"

#include "WrenloRes.h"

#include "bus/Dev.h"

namespace words {

CWordLoader::Step CWordLoader::Start()
{
    Step s;
    s.askParams = true;
    s.gauge = 0;
    return s;
}

CWordLoader::Step CWordLoader::Tick()
{
    Step s;
    if (m_Ended)
        return s;
    if (m_Params) {
        if (++m_WordSilence >= s_SilentTicks) {
            m_Ended = true;
            s.fail = IDS_NOT_RESPONDING;
            return s;
        }
        s.askWords = true;
        return s;
    }
    if (m_Tries >= s_SilentTicks - 1) {
        m_Ended = true;
        s.fail = IDS_NOT_RESPONDING;
        return s;
    }
    ++m_Tries;
    s.askParams = true;
    return s;
}

CWordLoader::Step CWordLoader::Reply(const CMes& mes, CDev& dev)
{
    Step s;
    if (m_Ended || mes.m_Typ != CMes::mesDevReply)
        return s;
    if (mes.m_Ask == CMes::askPar) {
        if (m_Params)
            return s;
        if (!mes.IsGood()) {
            m_Ended = true;
            s.fail = IDS_NOT_RESPONDING;
            return s;
        }
        m_Params = true;
        dev.SetParDev(mes);
        s.gauge = 4;
        s.askWords = true;
        return s;
    }
    if (mes.m_Ask != 15 || !mes.IsGood())
        return s;
    int index = 0;
    unsigned short value = 0, def = 0;
    bool word = true, second = false;
    if (!mes.GetLbNVRAM(index, value, word, def, second) || !word || index > 31) {
        s.askWords = true;
        return s;
    }
    m_WordSilence = 0;
    m_Values[index] = value;
    if (second)
        m_Defaults[index] = def;
    s.gauge = 3 * static_cast<int>(m_Values.size()) + 4;
    if (m_Values.size() < s_Words) {
        s.askWords = true;
        return s;
    }
    if (m_Defaults.size() == s_Words)
        m_Defaults[8] = static_cast<std::uint16_t>(m_Defaults[8] | 0x5500);
    m_Ended = true;
    s.done = true;
    return s;
}

void CWriteTracker::Sent(int address, int value) { m_Pending[address] = value; }

CWriteTracker::typResult CWriteTracker::Confirm(int address, int value, bool good, WordMap& lastSaved)
{
    auto it = m_Pending.find(address);
    if (it == m_Pending.end() || it->second != value)
        return Pending;
    if (!good) {
        m_Pending.clear();
        return Refused;
    }
    SetByte(lastSaved, address, value);
    m_Pending.erase(it);
    return m_Pending.empty() ? Saved : Pending;
}

}  // namespace words
