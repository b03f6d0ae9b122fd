#pragma once
// Stand-in for the maker's cloud service as the lift-unit configurator and the programmer
// reach it: it passes packets between a program and one stand-in unit.
//
//  - "buttons" port: packets channel-coded with the guest key. The service answers every
//    new program from its node 9999998; when the unit is online it grants the link (a link
//    packet of type 0 from the unit) and, once the unit's buttons are pressed, carries the
//    program's packets to the unit and the unit's answers back, coded with the guest key.
//  - "key" port: packets in the cloud channel that carries the unit's key. The service
//    answers every new program from its node 9999997; when the unit is online it grants
//    the link and, when the carried key is the unit's, carries the packets both ways (the
//    answers in the cloud channel with that key).
// Towards the unit it sends from a socket of its own, coded with the unit's key.

#include "LoopbackUdp.h"

#include "v7/IdentV7.h"
#include "v7/KeySys.h"
#include "v7/PackV7.h"

#include <netinet/in.h>

#include <atomic>
#include <mutex>
#include <thread>

struct CCloudSimOptions
{
    int unitNode = 1234;
    int unitPort = 0;   // the stand-in unit's UDP port on ::1
    CKeySys unitKey;    // empty: the installation's default key
    CKeySys guestKey;   // the key of the guest account (authorisation by buttons)
    int portButtons = 0;  // the two ports on ::1 and 127.0.0.1; 0: chosen by the system
    int portKey = 0;
};

class CCloudSim
{
public:
    static constexpr int s_NodeButtons = 9999998;
    static constexpr int s_NodeKey = 9999997;

    explicit CCloudSim(const CCloudSimOptions& opt);
    ~CCloudSim();
    CCloudSim(const CCloudSim&) = delete;
    CCloudSim& operator=(const CCloudSim&) = delete;

    // Binds the two program ports on ::1 and 127.0.0.1 and its own socket towards the unit,
    // and starts; throws std::runtime_error.
    void Start();
    void Stop();

    int PortButtons() const { return m_PortButtons; }
    int PortKey() const { return m_PortKey; }

    // The unit is known to the service (else only the service itself answers).
    void SetUnitOnline(bool on) { m_Online = on; }
    // The unit's buttons have been pressed (authorisation by buttons).
    void SetButtonsPressed(bool on) { m_Pressed = on; }
    // Packets carried to the unit so far.
    int Carried() const { return m_Carried; }

private:
    enum typVia
    {
        viaNone,
        viaButtons,
        viaKey,
    };

    void Loop();
    void FromProgram(int fd, typVia via, const unsigned char* data, int n, const in6_addr& from, int port);
    void FromUnit(const unsigned char* data, int n);
    void ToProgram(CPackV7& pack);
    void SendTo(int fd, const unsigned char* data, int n, const in6_addr& to, int port);
    CKeySys UnitKey() const;

    CCloudSimOptions m_Opt;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Online{true};
    std::atomic<bool> m_Pressed{true};
    std::atomic<int> m_Carried{0};
    peerudp::Pair m_Buttons, m_Key;
    int m_FdUnit = -1;
    int m_PortButtons = 0, m_PortKey = 0;
    std::thread m_Thread;

    std::mutex m_Mutex;
    typVia m_Via = viaNone;
    in6_addr m_ProgAddr{};
    int m_ProgPort = 0;
    CIdentV7 m_Prog;
    CKeySys m_CarriedKey;  // the key the program's last cloud datagram carried
    bool m_Granted = false;
};
