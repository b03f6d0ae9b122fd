// Feeds the dispatch server's row records to the report queries in transit mode, as a
// select's rows come back through the server: a run of records (FuzzRecords.h), each a row
// record for the query its kind names (kind modulo the number of queries), read with the
// query's GetSel (the columns filled from the record, moved into the query's members, the
// times shifted when the server keeps its own; bit 7 of the first kind sets the shift).
// Every query is started afresh for each of its rows. A record that does not fit the query
// is refused as a malformed row.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ask/AskBaseCloud.h"
#include "disp/MesDisp.h"
#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzRowHost.h"
#include "sql/SDBApp.h"

namespace {

using namespace TAVRCloud;

// Every query of the reports, each behind the operations the fuzzer calls.
struct Queries
{
    explicit Queries(ReportHost& host)
    {
        Add<CPril1Frs>(host);
        Add<CPril6Frs>(host);
        Add<CPril1Msg>(host);
        Add<CPril6Msg>(host);
        Add<CPril6Err>(host);
        Add<CPril6Faults>(host);
        Add<CIdleMsg>(host);
        Add<CIdlePulse>(host);
        Add<StatDrivFrs>(host);
        Add<StatDrivSelect>(host);
        Add<CSavedVoiceHdr>(host);
        Add<CSavedVoiceFrame>(host);
        Add<UserSelect>(host);
        Add<FindSrvKeyByNum>(host);
        Add<EventSelect>(host);
    }
    template <class Q>
    void Add(ReportHost& host)
    {
        auto q = std::make_unique<Q>(host);
        ops.push_back(q.get());
        owned.push_back(std::move(q));
    }
    std::vector<std::unique_ptr<SDBOper>> owned;
    std::vector<SDBOper*> ops;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SDBApp app;
    static tavrfuzz::RowHost host;
    static Queries queries(host);
    CMesDisp::s_ConvertToUTC = size > 0 && (data[0] & 0x80) != 0;
    CMesDisp::s_Bias = CMesDisp::s_ConvertToUTC ? -180 : 0;
    tavrfuzz::ForEachRecord(data, size, [&](int kind, const uint8_t* bytes, size_t n) {
        SDBOper& q = *queries.ops[static_cast<size_t>(kind & 0x7F) % queries.ops.size()];
        q.Cancel();
        if (!q.InitSel())
            return;
        host.Give(bytes, static_cast<int>(n));
        q.GetSel();
        q.Cancel();
    });
    return 0;
}
