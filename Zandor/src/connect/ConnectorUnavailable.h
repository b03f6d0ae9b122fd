// The connector of a build without the server session: every connect ends at once with a
// message that connecting is not available yet, as a console that cannot reach its
// server ends.
#pragma once

#include "ConnectSeam.h"

#include <mutex>

class CBadLog;

class CConnectorUnavailable : public IConsoleConnector
{
public:
    explicit CConnectorUnavailable(CBadLog* log) : m_Log(log) {}

    void SetConnectRequest(const ConnectRequest& request) override;
    bool Connect(IConnectObserver* observer) override;
    void CancelConnect() override {}
    DBString ServerAddressText() const override;

private:
    CBadLog* m_Log;
    mutable std::mutex m_Lock;
    DBString m_Address;
};
