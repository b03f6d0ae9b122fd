// Feeds outside bytes to the configurator's reader of the configuration interface's answers
// over loopback: a server of the fuzzer's own answers each request with the input, and a
// GET of the configurator reads the answer heads (interim answers, status, content length
// and type, channel number) and the body. The answer's body is only taken with a final
// answer, and never holds more than the input carried.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/CfgPort.h"
#include "base/PoolProc.h"
#include "fuzz/FuzzServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tavrfuzz::AnswerServer server;
    static PoolThread pool("MerovaxApp", nullptr);
    server.Serve(data, size);
    CCfgTarget target;
    target.host = "127.0.0.1";
    target.port = std::to_string(server.Port());
    target.pool = &pool;
    target.waitMs = 2000;
    CCfgPort port(target);
    std::string body = "stale";
    const bool ok = port.SendRequestGET("GetConfig", body);
    if (body.size() > size || (ok && body == "stale"))
        std::abort();
    return 0;
}
