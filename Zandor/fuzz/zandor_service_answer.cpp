// Feeds outside bytes to the console's reader of the service department's answers: a
// service request is posted over loopback to a server of the fuzzer's own that answers with
// the input, and the console reads the answer's head and judges its status. Only an answer
// whose first line is "HTTP... 200" (after any interim answers) counts as accepted, and a
// refused one always comes with the operator's text of the failure.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzServer.h"
#include "service/RequestPort.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tavrfuzz::AnswerServer server;
    server.Serve(data, size);
    CRequestPort port;
    port.m_AnswerMs = 2000;
    DBString failure;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/service";
    const bool ok = port.SendRequest(url, nullptr, "<?xml version=\"1.0\"?><TEAM/>", failure);
    // Interim answers ("HTTP/1.1 100 ...") may come first: an accepted answer has a line of
    // the input from which on it is judged accepted.
    const std::string answer(reinterpret_cast<const char*>(data), size);
    bool accepted = CRequestPort::IsAccepted(answer);
    for (size_t at = answer.find('\n'); !accepted && at != std::string::npos; at = answer.find('\n', at + 1))
        accepted = CRequestPort::IsAccepted(answer.substr(at + 1));
    if (ok && !accepted)
        std::abort();
    if (!ok && failure.empty())
        std::abort();
    return 0;
}
