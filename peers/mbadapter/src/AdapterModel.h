#pragma once
// Stand-in of the Modbus TCP adapter: a device with a code of 32 to 63 on the internal bus
// of a stand-in lift unit (plugged into CLiftUnit::SetExt). It keeps a 3072-byte memory
// whose settings area is seeded with a plausible configuration, and answers the
// configurator's asks (data packets of type 3): who (0), block read and write (1), restart
// (2), status (4) and statistics (7); it answers the link keep-alive (link type 0) with a
// link confirmation. A who to device 0 is answered by the unit itself.
//
// Switches for tests: ignore writes (no reply to a block write), refuse every who with a
// close-link notice of a given reason, expect a key in the who, the status's address mode.

#include "LiftUnitExt.h"

#include "v7/IdentV7.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CAdapterExt : public CLiftUnitExt
{
public:
    static constexpr int s_Size = 3072;

    struct Ask
    {
        CIdentV7 src, dst;
        int kind = 0;
        std::vector<unsigned char> data;
    };
    struct Stats
    {
        int whos = 0, reads = 0, restarts = 0, statusAsks = 0, statAsks = 0, keepAlives = 0;
        std::vector<int> writes;  // offsets of block writes, in order
        std::vector<Ask> asks;    // every request taken, in order
        std::uint32_t lastKeepAlive = 0;
    };

    explicit CAdapterExt(int code = 32);

    bool Handle(const CPackV7& in, std::vector<CPackV7>& out) override;
    void Tick(std::vector<CPackV7>& out) override;

    int Code() const { return m_Code; }
    // The memory (settings area seeded on construction).
    std::array<unsigned char, s_Size> Memory();
    Stats GetStats();

    void SetIgnoreWrites(bool on);
    // reason 0: no refusal. A long notice carries the two identifiers given.
    void SetRefuse(int reason, bool longForm = false, CIdentV7 first = {}, CIdentV7 second = {});
    // A who carrying a key is answered only when it carries this one (empty: any).
    void ExpectKey(const std::vector<unsigned char>& key16);
    void SetStatusMode(int mode);

private:
    void Seed();
    // The status record as the adapter sends it (245 data bytes after the ask byte).
    std::vector<unsigned char> StatusData() const;

    const int m_Code;
    std::mutex m_Mutex;
    std::array<unsigned char, s_Size> m_Mem{};
    Stats m_Stats;
    bool m_IgnoreWrites = false;
    int m_Refuse = 0;
    bool m_RefuseLong = false;
    CIdentV7 m_RefuseFirst, m_RefuseSecond;
    std::vector<unsigned char> m_Key;
    int m_StatusMode = 0;
    std::uint32_t m_Accepted = 123456, m_Transferred = 654321;
};
