// Another writer scripted around a client's reading: a step queued for a command runs once,
// just before the reading is answered or right after its answer is made, so the client reads
// the document as it was and its next request meets the change.
#include "CfgServer.h"
#include "HttpGet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cfgtest::HttpGet;
using cfgtest::HttpRequest;

std::string Post(int port, const std::string& command, const std::string& body)
{
    return HttpRequest("127.0.0.1", port,
                       "POST /cfg/" + command + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body)
        .head;
}

TEST(CfgServerWriters, AStepBeforeOrAfterAReadingChangesTheDocumentOnceAroundIt)
{
    struct Case
    {
        const char* name;
        bool after;
        const char* first;  // what the reading with the step answers
    };
    const Case cases[] = {
        {"before the reading", false, "<C V=\"theirs\"/>"},
        {"after the reading's answer", true, "<C V=\"old\"/>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCfgServer server;
        server.SetDocument("Config", "<C V=\"old\"/>");
        server.Start();
        int ran = 0;
        auto step = [&ran](CCfgServer& s) {
            ++ran;
            s.SetDocument("Config", "<C V=\"theirs\"/>");
        };
        if (c.after)
            server.AfterRead("GetConfig", step);
        else
            server.BeforeRead("GetConfig", step);
        EXPECT_EQ(HttpGet("127.0.0.1", server.Port(), "/cfg/GetConfig").body, c.first);
        EXPECT_EQ(ran, 1);
        // The other writer's change is there before the client's next request: a write
        // then goes over it, as it would on the server.
        EXPECT_EQ(server.Document("Config"), "<C V=\"theirs\"/>");
        EXPECT_NE(Post(server.Port(), "SetConfig", "<C V=\"mine\"/>").find("200"), std::string::npos);
        EXPECT_EQ(HttpGet("127.0.0.1", server.Port(), "/cfg/GetConfig").body, "<C V=\"mine\"/>");
        EXPECT_EQ(ran, 1) << "once";
        server.Stop();
    }
}

}  // namespace
