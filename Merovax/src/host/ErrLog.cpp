#include "host/ErrLog.h"

#include "base/SysErrorText.h"

#include <atomic>

namespace {

std::atomic<CErrLog*> g_BadLog{nullptr};

}  // namespace

CErrLog* MerovaxBadLog()
{
    return g_BadLog;
}

void SetMerovaxBadLog(CErrLog* log)
{
    g_BadLog = log;
}

void CBadLogSink::BadPut(const wchar_t* text)
{
    if (CErrLog* log = Log())
        log->Put(text, false);
}

void CBadLogSink::BadPutErr(const wchar_t* text, int error)
{
    if (CErrLog* log = Log())
        log->PutErr(text, error, ErrBox());
}

void CBadLogSink::BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port)
{
    CErrLog* log = Log();
    if (log == nullptr)
        return;
    log->PutErr(text, error, false);
    if (ErrBox())
        log->Put(SendRefusedShown(to, port, error), true);
}

void CBadLogSink::BadPutMes(const wchar_t* text, const unsigned char* data, int length)
{
    if (CErrLog* log = Log())
        log->PutMes(text, data, length);
}
