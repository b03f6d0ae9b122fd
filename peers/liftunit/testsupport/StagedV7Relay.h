// A starter's V7 relay on this machine as the tools' tests stage it when a tool's link gives
// its unit up: one that reads what the tool sends (the stand-in unit fallen silent, which reads
// its socket as a running relay does), or one that leaves it unread (a socket bound and never
// read, as a stopped or hung relay's). And the peer of a tool started straight at a unit on
// this machine (127.0.0.1, no starter) whose forwarder stopped: a socket there never read.
// For the tests that link the stand-in unit (liftunit_lib).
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
    // The unread socket on 127.0.0.1 of a unit reached directly.
    struct Direct
    {
    };
    explicit StagedV7Relay(Direct) : m_Unread4(std::make_unique<tavrtest::LoopbackSocket4>()) {}
    ~StagedV7Relay()
    {
        if (m_Unit)
            m_Unit->Stop();
    }
    StagedV7Relay(const StagedV7Relay&) = delete;
    StagedV7Relay& operator=(const StagedV7Relay&) = delete;

    int Port() const { return m_Unit ? m_Unit->Port() : m_Unread ? m_Unread->Port() : m_Unread4->Port(); }
    // The tool's -e: ::1, or 127.0.0.1 for the unit reached directly.
    std::string Given() const { return m_Unread4 ? "-e127.0.0.1" : "-e::1"; }
    bool Reads() const { return m_Unit != nullptr; }
    bool IsDirect() const { return m_Unread4 != nullptr; }
    // The tool's first datagram has reached the relay.
    bool Heard() const
    {
        if (m_Unit)
            return m_Unit->GetStats().received > 0;
        in6_addr at = in6addr_loopback;
        if (m_Unread4) {
            at = in6_addr{};
            at.s6_addr[10] = at.s6_addr[11] = 0xff;
            at.s6_addr[12] = 127;
            at.s6_addr[15] = 1;
        }
        std::optional<unsigned long> queue;
        return LocalQueue(at, Port(), queue) && queue.value_or(0) > 0;
    }

private:
    std::unique_ptr<CLiftUnit> m_Unit;
    std::unique_ptr<tavrtest::LoopbackSocket> m_Unread;
    std::unique_ptr<tavrtest::LoopbackSocket4> m_Unread4;
};

// The Russian words a V7 tool tells a silence in, with the relay on ::1 at `port`: the unit
// 4711 behind a relay that reads, else the relay.
inline std::string SilenceTold(int port, bool relayReads)
{
    const std::string p = std::to_string(port);
    return relayReads ? "Нет связи с устройством: ЛБ 4711 (ретранслятор ::1, порт " + p +
                            ") не ответил: проверьте, что блок включён и запустившая программа на связи с ним"
                      : "Нет связи с устройством: ретранслятор (::1, порт " + p +
                            ") не ответил: проверьте, что запустившая программа работает, и адрес, порт и ключи "
                            "установки";
}
// The same of the unit 4711 reached directly at `address` (as shown), `port`.
inline std::string UnitSilenceTold(const std::string& address, int port)
{
    return "Нет связи с устройством: ЛБ 4711 (" + address + ", порт " + std::to_string(port) +
           ") не ответил: проверьте адрес, порт и ключ";
}

// What a V7 tool started at `staged` (its Given) tells when its link gives the unit up.
inline std::string SilenceTold(const StagedV7Relay& staged)
{
    return staged.IsDirect() ? UnitSilenceTold("127.0.0.1", staged.Port())
                             : SilenceTold(staged.Port(), staged.Reads());
}

}  // namespace tooltest
