// Feeds the dispatch server's answers to the report program's remote SQL in transit mode,
// as the receive procedure takes them: a run of records (FuzzRecords.h), each a Disp message
// (an answer's first message or a further fragment) for the request executing on its
// channel; a record whose kind has bit 7 set starts a new request on the channel of bit 0
// first. An answer taken whole gives the server's error text and the select's row record,
// never more than the caller's buffer holds; the row is read into the journal's query as
// the report reads it (with the server's time shift when bit 1 of the first kind is set).
#include <cstdint>
#include <cstdlib>

#include "QuillonFuzz.h"

#include "ask/AskBaseCloud.h"
#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzRowHost.h"
#include "session/Cloud.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quillonfuzz::Setup();
    static tavrfuzz::RowHost host;
    static unsigned char row[TAVRCloud::ReDirectDB::s_BufSize];
    AskSQL channels[2];
    channels[0].SetExecute();
    channels[1].SetExecute();
    CMesDisp::s_ConvertToUTC = size > 0 && (data[0] & 2) != 0;
    CMesDisp::s_Bias = CMesDisp::s_ConvertToUTC ? -180 : 0;
    tavrfuzz::ForEachRecord(data, size, [&](int kind, const uint8_t* bytes, size_t n) {
        if (kind & 0x80)
            channels[kind & 1].SetExecute();
        CMesDisp mes;
        if (mes.Assign(bytes, static_cast<int>(n)))
            AskSQL::Take(channels, mes, std::chrono::steady_clock::time_point{});
    });
    for (AskSQL& a : channels)
    {
        if (!a.m_Done)
            continue;
        (void)a.GetErrString();
        int length = -1;
        if (!a.GetData(length, row, TAVRCloud::ReDirectDB::s_BufSize))
            continue;
        if (length < 0 || length > TAVRCloud::ReDirectDB::s_BufSize)
            std::abort();
        host.Give(row, length);
        TAVRCloud::EventSelect journal(host);
        if (journal.InitSel())
            journal.GetSel();
    }
    return 0;
}
