#pragma once

#include "base/LinkSink.h"

class CRelayHost;

// The reports of the relay's socket and of its tools' links: lines of the console's log
// through the relay's host, never a box (they come from the links' threads).
class CRelaySink : public ILinkSink
{
public:
    explicit CRelaySink(CRelayHost& host) : m_Host(host) {}
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int error) override;
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override;
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}

private:
    CRelayHost& m_Host;
};
