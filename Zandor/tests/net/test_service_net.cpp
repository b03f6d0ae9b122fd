// The service-request port against the stand-in service department over loopback: what
// goes on the wire, how each answer is judged, an answer that never comes, Break while the
// server is silent, and TLS with the test CA, a certificate for another name and one that
// signs itself.
#include "CfgCerts.h"
#include "ServiceDept.h"

#include "ZandorLogs.h"
#include "ZandorStrings.h"
#include "http/HttpTls.h"
#include "service/RequestPort.h"
#include "support/TestHome.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

class Certs : public ::testing::Environment
{
public:
    static inline CCfgCerts s_Certs;
    static inline std::string s_Dir;

    void SetUp() override
    {
        char tmpl[] = "/tmp/zandor-service-certs-XXXXXX";
        s_Dir = ::mkdtemp(tmpl);
        s_Certs = CCfgCerts::Make(s_Dir + "/certs");
    }
    void TearDown() override { std::system(("rm -rf '" + s_Dir + "'").c_str()); }
};

const auto* const g_Certs = ::testing::AddGlobalTestEnvironment(new Certs);

class ServicePort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zandortest::ResetStringTables();
        Zandor_rc();
        ZandorENU_rc();
        g_StringENU = true;
        port.m_Log = [this](const DBString& t) { log.push_back(t.ToStr()); };
        port.m_LogSSL = [this](const DBString& t) { sslLog.push_back(t.ToStr()); };
    }

    // A stand-in with the scenario, plain or with a certificate of the test set.
    void Serve(SdScenario s, const std::string& cert = "", const std::string& key = "")
    {
        CServiceDeptOptions o;
        o.certFile = cert;
        o.keyFile = key;
        dept = std::make_unique<CServiceDept>(o);
        dept->SetScenario(s);
        dept->Start();
    }
    std::string Url(const char* scheme, const char* host = "localhost", const char* path = "/service/req?x=1")
    {
        return std::string(scheme) + "://" + host + ":" + std::to_string(dept->Port()) + path;
    }
    bool Logged(const std::string& line) const
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // A client context that trusts the test CA alone, as the console's would with
    // SSL_CERT_FILE pointing at it.
    void TrustTestCa()
    {
        ::setenv("SSL_CERT_FILE", Certs::s_Certs.caFile.c_str(), 1);
        ::setenv("SSL_CERT_DIR", (Certs::s_Dir + "/none").c_str(), 1);
        ASSERT_TRUE(tls.Create());
    }

    CRequestPort port;
    std::vector<std::string> log, sslLog;
    std::unique_ptr<CServiceDept> dept;
    CHttpTlsContext tls;
    DBString failure;
};

const std::string s_Body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PULT Name=\"Команда\"/>\n";

}  // namespace

TEST_F(ServicePort, APostCarriesTheBodyWithItsHeadAndA200IsSuccess)
{
    Serve(SdScenario::Ok);
    ASSERT_TRUE(port.SendRequest(Url("http"), nullptr, s_Body, failure)) << failure.ToStr();
    EXPECT_TRUE(failure.empty());
    ASSERT_TRUE(dept->WaitRecords(1));
    const CServiceRecord r = dept->Records().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/service/req?x=1");
    EXPECT_EQ(r.body, s_Body);
    // The head byte for byte, as the service department has always been sent it: the host
    // alone (whatever the port), keep-alive, and the body's length in bytes, not characters.
    EXPECT_NE(s_Body.size(), DBString(s_Body).size());
    EXPECT_EQ(r.head, "POST /service/req?x=1 HTTP/1.1\r\n"
                      "Host: localhost\r\n"
                      "Content-Type: text/xml; charset=utf-8\r\n"
                      "Content-Length: 69\r\n"
                      "Connection: keep-alive\r\n"
                      "Cache-Control: no-cache");
    EXPECT_EQ(s_Body.size(), 69u);
    EXPECT_TRUE(Logged("Send:"));
    EXPECT_TRUE(Logged("Receive:"));
}

// The console's error log, as its service host writes the exchange to it: once a request
// has ended, every line of it is in the file while the program goes on running, the
// answer's status line included.
TEST_F(ServicePort, TheExchangeIsInTheErrorLogFileWhenTheRequestEnds)
{
    zandortest::TempHome home;
    CBadLog bad;
    ASSERT_TRUE(bad.Open("C", "log"));
    port.m_Log = [&bad](const DBString& t) { bad.Put(t, false); };
    Serve(SdScenario::Ok);
    ASSERT_TRUE(port.SendRequest(Url("http"), nullptr, s_Body, failure)) << failure.ToStr();
    auto text = [&bad] {
        std::string all;
        for (const auto& f : std::filesystem::directory_iterator(bad.Dir().ToStr()))
            all += tavrtest::ReadFile(f.path().string());
        return all;
    };
    std::string written;
    for (int i = 0; i < 200; ++i)
    {
        written = text();
        if (written.find("HTTP/1.1 200") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const size_t receive = written.find("Receive:");
    ASSERT_NE(receive, std::string::npos) << written;
    EXPECT_NE(written.find("HTTP/1.1 200", receive), std::string::npos) << written;
    EXPECT_NE(written.find("<PULT Name=\"Команда\"/>"), std::string::npos) << written;
    bad.Close();
}

TEST_F(ServicePort, EachAnswerIsJudgedByItsStatusLine)
{
    const struct
    {
        SdScenario scenario;
        bool accepted;
    } cases[] = {
        {SdScenario::Ok, true},         {SdScenario::OkBare, true},     {SdScenario::OkLower, true},
        // The status line arrives in two pieces: still one answer, still 200.
        {SdScenario::Split, true},      {SdScenario::Created, false},   {SdScenario::TwoBlanks, false},
        {SdScenario::Refused, false},   {SdScenario::Empty, false},
    };
    Serve(SdScenario::Ok);
    for (const auto& c : cases)
    {
        dept->SetScenario(c.scenario);
        log.clear();
        EXPECT_EQ(port.SendRequest(Url("http", "127.0.0.1"), nullptr, s_Body, failure), c.accepted)
            << static_cast<int>(c.scenario);
        if (!c.accepted)
        {
            EXPECT_TRUE(Logged("RequestPort Answer not 200 OK")) << static_cast<int>(c.scenario);
            EXPECT_NE(failure.ToStr().find("RequestPort Answer not 200 OK"), std::string::npos);
        }
        EXPECT_FALSE(port.IsBusy());
    }
}

TEST_F(ServicePort, AnAnswerThatNeverComesEndsTheRequestAndBreakEndsItAtOnce)
{
    Serve(SdScenario::Silence);
    port.m_AnswerMs = 300;
    EXPECT_FALSE(port.SendRequest(Url("http", "[::1]"), nullptr, s_Body, failure));
    EXPECT_TRUE(Logged("RequestPort not answer (Rec())"));
    EXPECT_NE(failure.ToStr().find("Answer not 200 OK"), std::string::npos);

    // The operator breaks off a request the server keeps waiting: it ends at once, with no
    // text for a box, and the port takes the next request.
    port.m_AnswerMs = 30000;
    log.clear();
    auto running = std::async(std::launch::async, [&] {
        DBString f;
        const bool ok = port.SendRequest(Url("http"), nullptr, s_Body, f);
        return std::make_pair(ok, f);
    });
    ASSERT_TRUE(dept->WaitRecords(2));
    while (!port.IsBusy())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto before = std::chrono::steady_clock::now();
    port.Break();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    const auto [ok, f] = running.get();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(f.empty()) << f.ToStr();
    EXPECT_TRUE(Logged("RequestPort break"));
    dept->SetScenario(SdScenario::Ok);
    EXPECT_TRUE(port.SendRequest(Url("http"), nullptr, s_Body, failure));
    port.Break();  // nothing runs: nothing happens
}

TEST_F(ServicePort, AddressesThatCannotBeReachedAreRefusedWithTheirCause)
{
    EXPECT_FALSE(port.SendRequest("service.example/req", nullptr, s_Body, failure));
    EXPECT_TRUE(Logged("RequestPort Bad scheme, must http: or https: - service.example/req"));
    EXPECT_NE(failure.ToStr().find("The request to the service department failed"), std::string::npos);
    EXPECT_FALSE(port.SendRequest("", nullptr, s_Body, failure));
    EXPECT_FALSE(port.SendRequest("https://localhost:1/", nullptr, s_Body, failure));
    EXPECT_TRUE(Logged("RequestPort m_pCTX == 0"));
    // A port nothing listens on.
    Serve(SdScenario::Ok);
    const std::string closed = Url("http", "127.0.0.1");
    dept->Stop();
    EXPECT_FALSE(port.SendRequest(closed, nullptr, s_Body, failure));
    EXPECT_NE(failure.ToStr().find("RequestPort connect()"), std::string::npos) << failure.ToStr();
}

TEST_F(ServicePort, TlsPassesWithTheTestCaAndFailsClearlyForAnotherNameOrASelfSignedServer)
{
    TrustTestCa();
    Serve(SdScenario::Ok, Certs::s_Certs.serverCert, Certs::s_Certs.serverKey);
    ASSERT_TRUE(port.SendRequest(Url("https"), tls.Get(), s_Body, failure)) << failure.ToStr();
    ASSERT_TRUE(dept->WaitRecords(1));
    EXPECT_EQ(dept->Records().at(0).body, s_Body);
    // An address literal is checked against the certificate's addresses.
    EXPECT_TRUE(port.SendRequest(Url("https", "127.0.0.1"), tls.Get(), s_Body, failure)) << failure.ToStr();

    const struct
    {
        std::string cert, key, reason;
    } refused[] = {
        {Certs::s_Certs.wrongNameCert, Certs::s_Certs.wrongNameKey, "mismatch"},
        {Certs::s_Certs.selfSignedCert, Certs::s_Certs.selfSignedKey, "self-signed"},
    };
    for (const auto& r : refused)
    {
        Serve(SdScenario::Ok, r.cert, r.key);
        sslLog.clear();
        EXPECT_FALSE(port.SendRequest(Url("https"), tls.Get(), s_Body, failure));
        EXPECT_EQ(dept->Records().size(), 0u) << "nothing may reach a server that was not trusted";
        const std::string text = failure.ToStr();
        EXPECT_NE(text.find("did not prove its identity"), std::string::npos) << text;
        EXPECT_NE(text.find(r.reason), std::string::npos) << text;
        ASSERT_EQ(sslLog.size(), 1u);
        EXPECT_EQ(sslLog[0].rfind("RequestPort SSL_connect: ", 0), 0u) << sslLog[0];
    }
    ::unsetenv("SSL_CERT_FILE");
    ::unsetenv("SSL_CERT_DIR");
}
