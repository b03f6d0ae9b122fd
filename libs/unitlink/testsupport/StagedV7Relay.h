// A starter's V7 relay on this machine as the tools' tests stage it when a tool's link gives
// its unit up: one that reads what the tool sends (the stand-in unit fallen silent, which reads
// its socket as a running relay does), or one that leaves it unread (a socket bound and never
// read, as a stopped or hung relay's). For the tests that link the stand-in unit (liftunit_lib).
#pragma once

#include "LiftUnit.h"

#include "link/LocalReader.h"
#include "support/LoopbackSocket.h"

#include <memory>
#include <optional>
#include <string>

namespace tooltest {

class StagedV7Relay
{
public:
    // `reads`: the silent stand-in unit of `node` with the unit key `key`; else the socket.
    StagedV7Relay(bool reads, int node, const char* key)
    {
        if (reads) {
            CLiftUnitOptions uo;
            uo.node = node;
            uo.key.Set(DBString(key).c_str());
            m_Unit = std::make_unique<CLiftUnit>(uo);
            m_Unit->SetSilent(true);
            m_Unit->Start();
        } else {
            m_Unread = std::make_unique<tavrtest::LoopbackSocket>();
        }
    }
    ~StagedV7Relay()
    {
        if (m_Unit)
            m_Unit->Stop();
    }
    StagedV7Relay(const StagedV7Relay&) = delete;
    StagedV7Relay& operator=(const StagedV7Relay&) = delete;

    int Port() const { return m_Unit ? m_Unit->Port() : m_Unread->Port(); }
    // The tool's first datagram has reached the relay.
    bool Heard() const
    {
        if (m_Unit)
            return m_Unit->GetStats().received > 0;
        std::optional<unsigned long> queue;
        return LocalQueue(in6addr_loopback, Port(), queue) && queue.value_or(0) > 0;
    }

private:
    std::unique_ptr<CLiftUnit> m_Unit;
    std::unique_ptr<tavrtest::LoopbackSocket> m_Unread;
};

// The Russian words a V7 tool tells a silence in, with the relay on ::1 at `port`: the unit
// 4711 behind a relay that reads, else the relay.
inline std::string SilenceTold(int port, bool relayReads)
{
    const std::string p = std::to_string(port);
    return relayReads ? "Нет связи с устройством: ЛБ 4711 (::1, порт " + p + ") не ответил: проверьте адрес, порт и ключ"
                      : "Нет связи с устройством: ретранслятор (::1, порт " + p +
                            ") не ответил: проверьте, что запустившая программа работает, и адрес, порт и ключи "
                            "установки";
}

}  // namespace tooltest
