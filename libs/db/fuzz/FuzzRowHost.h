// The report queries' link to the server in transit mode, for the fuzz targets that feed
// them rows: the host hands over the one row record it was given (the select itself is
// never sent). A record larger than the caller's buffer is refused as the server's link
// refuses it; a select with no request is a fault of the query.
#pragma once

#include "ask/AskBaseCloud.h"

#include <cstdlib>
#include <cstring>

namespace tavrfuzz {

class RowHost : public TAVRCloud::ReportHost
{
public:
    SDBConnect* ReportConnect(int number) override { return number == 1 ? &m_SQL1 : &m_SQL0; }
    bool IsTransit() override { return true; }
    int32_t TeamCode() override { return 10; }
    int32_t UserTeamCode() override { return 10; }
    bool RemoteInitSel(int, int length, const unsigned char* request) override
    {
        if (length <= 0 || length > TAVRCloud::ReDirectDB::s_BufSize || request == nullptr)
            std::abort();
        return true;
    }
    bool RemoteGetSel(int, int& length, unsigned char* buffer, int size) override
    {
        if (m_Length > size)
            return false;
        if (m_Length > 0)
            std::memcpy(buffer, m_Row, static_cast<size_t>(m_Length));
        length = m_Length;
        m_Length = 0;
        return true;
    }
    bool RemoteCancelSel(int) override { return true; }

    // The row the next GetSel reads, and its length (0 once read: no further row).
    void Give(const unsigned char* row, int length)
    {
        m_Row = row;
        m_Length = length;
    }

private:
    SDBConnect m_SQL0{0};
    SDBConnect m_SQL1{1};
    const unsigned char* m_Row = nullptr;
    int m_Length = 0;
};

}  // namespace tavrfuzz
