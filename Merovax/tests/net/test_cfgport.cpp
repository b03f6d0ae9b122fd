// The configuration-interface client against the stand-in over loopback: every way an
// answer can come (or not), what the stand-in recorded of each request, TLS and its
// certificate checks, and what reaches the error log.
#include "server/CfgPort.h"

#include "support/CfgStandIn.h"
#include "support/MerovaxTestSupport.h"

#include "http/HttpTls.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <thread>

using namespace merovaxtest;

namespace {

[[maybe_unused]] ::testing::Environment* const g_Certs =
    ::testing::AddGlobalTestEnvironment(new CertsEnvironment);

// The framework builds a new fixture for each test, so every test begins with its own log. That is
// why the tests can compare whole lists and counts of log lines without clearing anything first.
class CfgPortLoopback : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Tls.Create()); }

    // The target holds plain pointers to fixture members, so a client made from it must not
    // outlive the test. The port is read here, so call this while the server is running. The TLS
    // context is filled in for plain targets too; useSSL alone tells the two kinds apart.
    CCfgTarget Target(const CCfgServer& s, bool tls = false)
    {
        CCfgTarget t;
        t.host = "localhost";
        t.port = std::to_string(s.Port());
        t.useSSL = tls;
        t.ctx = m_Tls.Get();
        t.pool = &m_Pool;
        t.log = &m_Env.Log();
        t.waitMs = 1000;  // the product waits 10 s; a silent server is the same here
        return t;
    }

    Env m_Env;
    // Members are destroyed in reverse order, so the pool goes before the environment whose log
    // the clients write to.
    PoolThread m_Pool{"MerovaxApp", nullptr};
    CHttpTlsContext m_Tls;
};

TEST_F(CfgPortLoopback, EveryWayAnAnswerComes)
{
    struct Case
    {
        const char* name;
        CfgFault fault;
        bool result;
        const char* body;     // the GET body afterwards; null: the document served
        const char* logLine;  // the failure line of the error log; "" none
    };
    const char* html = "<html><body>Service busy</body></html>";
    // The result and the body are checked separately because a failed call may still hand over
    // text: an XML answer without a charset returns false yet delivers the document, while an
    // empty answer returns true with an empty body.
    const Case cases[] = {
        {"final answer", CfgFault::None, true, nullptr, ""},
        {"interim answers, then the final one", CfgFault::Interim, true, nullptr, ""},
        {"interim and final answer in one read", CfgFault::InterimSameRead, true, nullptr, ""},
        {"head in two reads", CfgFault::SplitHead, true, nullptr, ""},
        {"HTTP/1.0", CfgFault::Http10, false, "", ""},
        {"text/html", CfgFault::TextHtml, false, html, ""},
        {"text/xml without charset", CfgFault::XmlNoParameter, false, nullptr, ""},
        {"status 500", CfgFault::Status500, false, "", ""},
        {"empty answer", CfgFault::EmptyAnswer, true, "", ""},
        {"head over 2047 bytes", CfgFault::OversizeHead, false, "", "CfgPort Not header"},
        {"closed without an answer", CfgFault::Close, false, "", "CfgPort recv"},
        {"silence", CfgFault::Silence, false, "", "CfgPort Not Answer"},
    };
    auto server = StartStandIn();
    server->SetInterims(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the records of earlier cases would pile up, and the count of one below
        // would hold only for the first case.
        server->ClearRecords();
        server->PushFault(c.fault);
        CCfgPort port(Target(*server));
        // A non-empty start value shows that the call replaces the caller's string even when it
        // fails: "closed without an answer" must leave "", not "stale".
        std::string body = "stale";
        EXPECT_EQ(port.SendRequestGET("GetConfig", body), c.result);
        EXPECT_EQ(body, c.body ? std::string(c.body) : server->Document("Config"));
        // Exactly one record also shows that a failed request is not sent again. It must be an
        // ASSERT, since the next line reads element 0.
        ASSERT_EQ(server->Records().size(), 1u);
        const CCfgRecord r = server->Records()[0];
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.command, "GetConfig");
        EXPECT_EQ(r.query, "");
        EXPECT_EQ(r.body, "");
        // The head is compared byte for byte, so the order of the fields matters, and the Host
        // field carries no port although the server listens on one of its own.
        EXPECT_EQ(r.head, "GET /cfg/GetConfig HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n"
                          "Cache-Control: no-cache\r\n\r\n");
        // The log is not cleared between cases, so the exact match works only because each failure
        // text belongs to a single case. A new case that reuses one of these texts would break it.
        if (*c.logLine)
        {
            EXPECT_EQ(m_Env.LogWith(c.logLine), std::vector<std::string>{c.logLine});
        }
    }
    // A failure with an empty text (another status, not XML) writes nothing of its own.
    EXPECT_TRUE(m_Env.LogWith("CfgPort ").size() == 3u);
    // The stand-in counts a connection as closed once its own thread has read the end of it,
    // a moment after the client has let go.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The loop ends on either condition without failing; the check after it decides. Each client
    // was destroyed at the end of its round, so no connection should remain.
    while (server->OpenConnections() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server->OpenConnections(), 0) << "every connection was closed";
}

TEST_F(CfgPortLoopback, PostsAndWhatTheStandInRecorded)
{
    auto server = StartStandIn();
    const std::string body = "<?xml version=\"1.0\"?>\n<TAVRDOMAIN PassWD=\"new-secret\" SrvState=\"0\"/>\n";
    server->CommandAnswer("SetConfigSlot", 200, "");
    {
        CCfgPort port(Target(*server));
        EXPECT_TRUE(port.SendRequestPOST("SetConfig", body));
        EXPECT_TRUE(port.SendRequestPOST("SetConfigSlot", "<TabLinkVUV KeyNet=\"00FF\"/>", "net=1&um=2&slot=3"));
    }
    ASSERT_EQ(server->Records().size(), 2u);
    const CCfgRecord a = server->Records()[0];
    EXPECT_EQ(a.Summary(), "POST SetConfig");
    EXPECT_EQ(a.body, body);
    // The length is computed from the body, so the text above can be edited without touching this
    // line.
    EXPECT_EQ(a.head, "POST /cfg/SetConfig HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/xml; charset=utf-8\r\n"
                      "Content-Length: " +
                          std::to_string(body.size()) + "\r\nConnection: keep-alive\r\nCache-Control: no-cache\r\n\r\n");
    EXPECT_EQ(server->Document("Config"), body);
    const CCfgRecord b = server->Records()[1];
    EXPECT_EQ(b.method, "POST");
    EXPECT_EQ(b.command, "SetConfigSlot");
    EXPECT_EQ(b.query, "net=1&um=2&slot=3");
    EXPECT_EQ(b.body, "<TabLinkVUV KeyNet=\"00FF\"/>");

    // A POST succeeds on any final answer, whatever its content type; not on another status.
    CCfgPort port(Target(*server));
    server->PushFault(CfgFault::TextHtml);
    EXPECT_TRUE(port.SendRequestPOST("SetStruct", StructDoc()));
    server->PushFault(CfgFault::Status500);
    EXPECT_FALSE(port.SendRequestPOST("SetStruct", StructDoc()));
    server->PushFault(CfgFault::InterimSameRead);
    EXPECT_TRUE(port.SendRequestPOST("SetStruct", StructDoc()));

    // Passwords and keys never reach the log; the request itself went out whole.
    const std::vector<std::string> lines = m_Env.LogLines();
    for (const std::string& l : lines)
    {
        EXPECT_EQ(l.find("new-secret"), std::string::npos) << l;
        EXPECT_EQ(l.find("user-secret"), std::string::npos) << l;
        EXPECT_EQ(l.find("00FF"), std::string::npos) << l;
    }
    // A masked line has to exist; otherwise the loop above would also pass if the log were empty.
    EXPECT_FALSE(m_Env.LogWith("PassWD=\"***\"").empty());
    // The posted structure does contain "user-secret", so its absence from the log means
    // something.
    EXPECT_NE(server->Document("Struct").find("user-secret"), std::string::npos);
}

TEST_F(CfgPortLoopback, TheChannelNumberOfAnAnswer)
{
    auto server = StartStandIn();
    server->CommandHeader("TestSIP", "NumCanal: 3");
    server->CommandAnswer("TestSIP", 200, "<TestSIP/>");
    CCfgPort port(Target(*server));
    EXPECT_TRUE(port.SendRequestPOST("TestSIP", "<TestSIP Passwd=\"p\"/>"));
    EXPECT_EQ(port.m_NumCanal, 3);
    std::string body;
    EXPECT_TRUE(port.SendRequestGET("GetConfig", body));
    // The second answer has no NumCanal field, so the number falls back to -1 instead of keeping
    // the 3. A caller must read it before sending the next request.
    EXPECT_EQ(port.m_NumCanal, -1);
}

TEST_F(CfgPortLoopback, TlsAndItsRefusals)
{
    {
        auto server = StartStandIn(true);
        for (const char* host : {"localhost", "127.0.0.1", "::1"})
        {
            CCfgTarget t = Target(*server, true);
            t.host = host;
            CCfgPort port(t);
            std::string body;
            EXPECT_TRUE(port.SendRequestGET("GetUnit", body)) << host;
            EXPECT_EQ(body, UnitDoc()) << host;
        }
        // A plain request to the TLS port is no answer.
        CCfgPort plain(Target(*server, false));
        std::string body;
        EXPECT_FALSE(plain.SendRequestGET("GetUnit", body));
    }
    {
        auto wrong = StartStandIn(true, true);
        CCfgPort port(Target(*wrong, true));
        std::string body;
        EXPECT_FALSE(port.SendRequestGET("GetConfig", body));
        EXPECT_EQ(m_Env.LogWith("CfgPort SSL_connect"), std::vector<std::string>{"CfgPort SSL_connect"});
        EXPECT_FALSE(m_Env.LogWith("SSL_connect: ").empty());
        // No record means the handshake failed before any part of the request was handed to the
        // server.
        EXPECT_TRUE(wrong->Records().empty());

        CCfgTarget noCtx = Target(*wrong, true);
        // TLS asked for without a context must end in a logged failure, not in a plain connection
        // or a crash.
        noCtx.ctx = nullptr;
        CCfgPort none(noCtx);
        EXPECT_FALSE(none.SendRequestGET("GetConfig", body));
        EXPECT_EQ(m_Env.LogWith("m_pCTX == 0"), std::vector<std::string>{"CfgPort m_pCTX == 0"});
    }
}

TEST_F(CfgPortLoopback, NoServer)
{
    auto server = StartStandIn();
    // Taken before the server stops, so the target names a port that was just in use and now has
    // no listener.
    CCfgTarget t = Target(*server);
    server->Stop();
    std::string body;
    CCfgPort refused(t);
    EXPECT_FALSE(refused.SendRequestPOST("SetConfig", "<x/>"));
    // 111 is the Linux number for a refused connection. One line is expected even if "localhost"
    // resolves to several addresses.
    EXPECT_EQ(m_Env.LogWith("CCfgPort connect()"),
              std::vector<std::string>{"CCfgPort connect(): 111 - Connection refused"});
    // The "invalid" top-level domain is reserved and never resolves, so the request fails at the
    // name lookup.
    t.host = "no-such-host.invalid";
    CCfgPort unknown(t);
    EXPECT_FALSE(unknown.SendRequestGET("GetConfig", body));
    EXPECT_EQ(m_Env.LogWith("CfgPort getaddrinfo()").size(), 1u);
    // Written into the head as it stands, this host would end the Host line and add a field of its
    // own. The client must refuse it.
    t.host = "localhost\r\nX-Injected: 1";
    CCfgPort injected(t);
    EXPECT_FALSE(injected.SendRequestGET("GetConfig", body));
    EXPECT_EQ(m_Env.LogWith("CfgPort Bad request").size(), 1u);
}

TEST_F(CfgPortLoopback, APeerOutsideTheAllowedAddressesIsRefused)
{
    CCfgServerOptions o;
    o.checkAllowed = true;
    CCfgServer server(o);
    server.SetDocument("Config", ConfigDoc(0, 48000, 0, "<CfgIP IPv6=\"::ffff:10.0.0.0\" Pref=\"120\"/>"));
    server.Start();
    std::string body;
    {
        CCfgPort port(Target(server));
        EXPECT_TRUE(port.SendRequestGET("GetConfig", body)) << "loopback is always allowed";
    }
    in6_addr inside{}, outside{};
    ::inet_pton(AF_INET6, "::ffff:10.0.0.9", &inside);
    ::inet_pton(AF_INET6, "::ffff:10.0.1.9", &outside);
    // Connections in this test really come from loopback, which is allowed anyway, so the server
    // is told to judge them as if they came from this address.
    server.SetPeerAs(inside);
    {
        CCfgPort port(Target(server));
        EXPECT_TRUE(port.SendRequestGET("GetConfig", body));
    }
    server.SetPeerAs(outside);
    CCfgPort port(Target(server));
    EXPECT_FALSE(port.SendRequestGET("GetConfig", body));
    EXPECT_FALSE(port.SendRequestPOST("SetConfig", ConfigDoc()));
    // The refused POST carried a different document, so finding the network still listed shows
    // that it was not stored.
    EXPECT_NE(server.Document("Config").find("10.0.0.0"), std::string::npos) << "nothing was changed";
}

}  // namespace
