// The configuration-interface client against hand-made servers for the answers that must
// fail, and say why: a server that only ever says "still working", a body shorter than its
// Content-Length, refused certificates, a save whose answer is lost, and a cancel.
#include "server/CfgPort.h"
#include "documents/ConfigDomain.h"

#include "support/CfgStandIn.h"
#include "support/HandServer.h"
#include "support/MerovaxTestSupport.h"

#include "http/HttpTls.h"

#include <gtest/gtest.h>

#include <openssl/x509_vfy.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace merovaxtest;

namespace {

[[maybe_unused]] ::testing::Environment* const g_Certs =
    ::testing::AddGlobalTestEnvironment(new CertsEnvironment);

const std::string kConfig = "<?xml version=\"1.0\"?>\n<TAVRDOMAIN SrvState=\"0\"/>\n";

class CfgPortBounds : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Tls.Create()); }

    CCfgTarget Target(int port, bool tls = false)
    {
        CCfgTarget t;
        t.host = tls ? "localhost" : "127.0.0.1";
        t.port = std::to_string(port);
        t.useSSL = tls;
        t.ctx = m_Tls.Get();
        t.pool = &m_Pool;
        t.log = &m_Env.Log();
        t.waitMs = 1500;
        t.totalMs = 3000;
        return t;
    }

    Env m_Env;
    PoolThread m_Pool{"MerovaxApp", nullptr};
    CHttpTlsContext m_Tls;
};

// "102" every 300 ms, for ever: every wait cycle sees an answer, the whole request's bound
// ends it.
TEST_F(CfgPortBounds, InterimAnswersWithoutEndAreGivenUpOnAtTheRequestsBound)
{
    std::atomic<int> interims{0};
    CHandServer server([&](const CHandServer::Request&, int s, CHandServer& self) {
        while (!self.Stopping() && CHandServer::Write(s, "HTTP/1.1 102 Processing\r\n\r\n"))
        {
            ++interims;
            if (CHandServer::ClientClosed(s, 300))
                return;
        }
    });
    CCfgPort port(Target(server.Port()));
    std::string body;
    EXPECT_FALSE(port.SendRequestGET("GetConfig", body));
    EXPECT_EQ(port.Cause(), CfgCause::NoAnswer);
    EXPECT_GE(interims.load(), 3) << "several interim answers were taken before the bound";
    EXPECT_EQ(m_Env.LogWith("CfgPort Not Answer"), std::vector<std::string>{"CfgPort Not Answer"});
}

TEST_F(CfgPortBounds, ABodyShorterThanItsLengthIsAFailure)
{
    CHandServer server([](const CHandServer::Request&, int s, CHandServer&) {
        CHandServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 100\r\n\r\n"
                              "<TAVRDOMAIN SrvState=\"0\"/>");
    });
    CCfgPort port(Target(server.Port()));
    std::string body;
    EXPECT_FALSE(port.SendRequestGET("GetConfig", body));
    EXPECT_EQ(port.Cause(), CfgCause::ShortBody);
    EXPECT_EQ(body, "") << "nothing of the cut document is handed on";
    EXPECT_EQ(m_Env.LogWith("Short body: "), std::vector<std::string>{"Short body: 26 of 100"});
    EXPECT_FALSE(port.SendRequestPOST("SetConfig", kConfig));
    EXPECT_TRUE(port.AnswerLost()) << "the save went out; its answer did not come whole";
}

TEST_F(CfgPortBounds, ARefusedCertificateNamesItsCause)
{
    struct Case
    {
        const char* name;
        std::string cert, key;
        CfgCause cause;
    };
    const CCfgCerts& c = CertsEnvironment::Certs();
    const Case cases[] = {
        {"self-signed", c.selfSignedCert, c.selfSignedKey, CfgCause::TlsUntrusted},
        {"another host name", c.wrongNameCert, c.wrongNameKey, CfgCause::TlsHostName},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        auto server = StartStandInWith(k.cert, k.key);
        CCfgPort port(Target(server->Port(), true));
        std::string body;
        EXPECT_FALSE(port.SendRequestGET("GetConfig", body));
        EXPECT_EQ(port.Cause(), k.cause);
        EXPECT_FALSE(port.AnswerLost());
        EXPECT_TRUE(server->Records().empty());
    }
    // The results of the certificate check that name a cause.
    const std::pair<long, CfgCause> checks[] = {
        {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, CfgCause::TlsUntrusted},
        {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, CfgCause::TlsUntrusted},
        {X509_V_ERR_HOSTNAME_MISMATCH, CfgCause::TlsHostName},
        {X509_V_ERR_IP_ADDRESS_MISMATCH, CfgCause::TlsHostName},
        {X509_V_ERR_CERT_HAS_EXPIRED, CfgCause::TlsExpired},
        {X509_V_ERR_CERT_NOT_YET_VALID, CfgCause::TlsExpired},
        {X509_V_ERR_CERT_REVOKED, CfgCause::TlsOther},
    };
    for (const auto& [verify, cause] : checks)
        EXPECT_EQ(CCfgPort::TlsCause(verify), cause) << verify;
}

// The server applies the save and the connection breaks before its answer.
TEST_F(CfgPortBounds, ASaveWhoseAnswerIsLostIsToldApartFromARefusedOne)
{
    std::mutex lock;
    std::string held = kConfig;
    CHandServer server([&](const CHandServer::Request& r, int s, CHandServer&) {
        std::lock_guard lk(lock);
        if (r.method == "POST")
            held = r.body;  // applied; no answer
        else
            CHandServer::Write(s, CHandServer::Answer(held));
    });
    const std::string sent = "<?xml version=\"1.0\"?>\n<TAVRDOMAIN SrvState=\"0\" PortHTTP=\"40081\"/>\n";
    CCfgPort port(Target(server.Port()));
    EXPECT_FALSE(port.SendRequestPOST("SetConfig", sent));
    EXPECT_TRUE(port.AnswerLost());
    EXPECT_EQ(port.Cause(), CfgCause::Closed);
    std::string now;
    ASSERT_TRUE(port.SendRequestGET("GetConfig", now));
    EXPECT_EQ(port.Cause(), CfgCause::None);
    EXPECT_TRUE(CConfigDomain::SameSettings(sent, now));
    EXPECT_FALSE(CConfigDomain::SameSettings(kConfig, now));

    // A refusal is an answer: nothing was lost.
    CHandServer refusing([](const CHandServer::Request&, int s, CHandServer&) {
        CHandServer::Write(s, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    });
    CCfgPort other(Target(refusing.Port()));
    EXPECT_FALSE(other.SendRequestPOST("SetConfig", sent));
    EXPECT_FALSE(other.AnswerLost());
    EXPECT_EQ(other.Cause(), CfgCause::Refused);
    EXPECT_EQ(other.Status(), 500);
}

TEST_F(CfgPortBounds, ACancelEndsAWaitingRequestAndTheNextOneRunsAgain)
{
    CHandServer server([](const CHandServer::Request& r, int s, CHandServer& self) {
        if (r.command == "GetConfig")
        {
            CHandServer::Write(s, CHandServer::Answer(kConfig));
            return;
        }
        while (!self.Stopping() && !CHandServer::ClientClosed(s, 100))
        {
        }
    });
    CCfgTarget t = Target(server.Port());
    t.waitMs = 20000;
    t.totalMs = 20000;
    CCfgPort port(t);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        port.Cancel();
    });
    std::string body;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.SendRequestGET("GetStruct", body));
    const auto took = std::chrono::steady_clock::now() - begin;
    canceller.join();
    EXPECT_EQ(port.Cause(), CfgCause::Cancelled);
    EXPECT_LT(took, std::chrono::seconds(10)) << "the cancel, not the wait, ended it";
    EXPECT_TRUE(m_Env.LogWith("CfgPort Not Answer").empty());
    EXPECT_TRUE(port.SendRequestGET("GetConfig", body));
    EXPECT_EQ(body, kConfig);
}

}  // namespace

namespace {

// A server that takes the connection and never finishes the secure handshake has not
// answered: that is what the user is told, not a refused secure connection; and the request
// never went out, so nothing can have been done.
TEST_F(CfgPortBounds, ASecureHandshakeThatRunsOutOfTimeIsNoAnswer)
{
    CHandServer silent([](const CHandServer::Request&, int, CHandServer&) {});
    CCfgTarget t = Target(silent.Port(), true);
    t.host = "127.0.0.1";
    t.waitMs = 300;
    CCfgPort port(t);
    EXPECT_FALSE(port.SendRequestPOST("SetConfig", kConfig));
    EXPECT_EQ(port.Cause(), CfgCause::NoAnswer);
    EXPECT_FALSE(port.AnswerLost());
    EXPECT_EQ(CCfgPort::CauseText(port.Cause()), IDS_CFG_NO_ANSWER);
}

}  // namespace

namespace {

// A status line's code is read whole: a refusal is a code of 300...599, anything else in its
// place ("4ab", which a reader of leading digits takes for 4) is no answer the client can use.
TEST_F(CfgPortBounds, AStatusCodeIsReadWholeOrTheAnswerIsBad)
{
    struct Row
    {
        const char* code;
        CfgCause cause;
        int status;
    } rows[] = {
        {"404", CfgCause::Refused, 404},
        {"503", CfgCause::Refused, 503},
        {"4ab", CfgCause::BadAnswer, 0},
        {"4 4", CfgCause::BadAnswer, 0},
        {"-40", CfgCause::BadAnswer, 0},
        {"600", CfgCause::BadAnswer, 0},
        {"4040", CfgCause::BadAnswer, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const std::string line = std::string("HTTP/1.1 ") + r.code + " Whatever\r\nContent-Length: 0\r\n\r\n";
        CHandServer server([&](const CHandServer::Request&, int s, CHandServer&) { CHandServer::Write(s, line); });
        CCfgPort port(Target(server.Port()));
        std::string got;
        EXPECT_FALSE(port.SendRequestGET("GetConfig", got));
        EXPECT_EQ(port.Cause(), r.cause);
        EXPECT_EQ(port.Status(), r.status);
    }
}

}  // namespace
