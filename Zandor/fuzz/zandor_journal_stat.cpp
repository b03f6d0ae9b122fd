// Feeds the server's replies to a drive statistics query to the console's statistics
// journal: the records of one query (each a one-byte length and a Disp message) become the
// series of samples, which the chart then sums per bar for every counter over the whole
// recorded period. Sums and samples never go negative.
#include <cstdint>
#include <cstdlib>
#include <map>

#include "disp/MesDisp.h"
#include "journal/StatSamples.h"

namespace {

class FuzzSource : public IStatSource
{
public:
    FuzzSource(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    void Period(DBTime& begin, DBTime& end) override
    {
        begin = DBTime(2020, 1, 1, 0, 0, 0);
        end = DBTime(2030, 1, 1, 0, 0, 0);
    }
    bool Open(int& count, const DBTime&, const DBTime&) override
    {
        count = 1000;
        return true;
    }
    bool Select(int, std::map<int, CMesDisp>& records, DBString&, int&) override
    {
        size_t at = 0;
        int number = 1;
        while (at < m_Size)
        {
            const size_t n = std::min<size_t>(m_Data[at], m_Size - at - 1);
            CMesDisp m;
            if (m.Assign(m_Data + at + 1, static_cast<int>(n)))
                records[number++] = m;
            at += 1 + n;
        }
        return true;
    }
    void Close() override {}
    void Report(const DBString&, int) override {}

private:
    const uint8_t* m_Data;
    size_t m_Size;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSource source(data, size);
    CSampleArray samples(&source);
    samples.Load(DBTime(2020, 1, 1, 0, 0, 0), DBTime(2030, 1, 1, 0, 0, 0));
    const DBTime from(2020, 1, 1, 0, 0, 0);
    for (int kind = 0; kind < 4; ++kind)
    {
        for (const DBTimeSpan bar : {DBTimeSpan(3600), DBTimeSpan(86400), DBTimeSpan(86400 * 366)})
        {
            bool exact = true;
            if (samples.GetValue(kind, from, bar, exact) < 0)
                std::abort();
        }
    }
    return 0;
}
