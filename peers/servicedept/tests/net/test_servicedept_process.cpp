// servicedept started as a person starts it (`servicedept -o <folder>`), reached on 127.0.0.1 and
// on ::1 at the port it prints, as the console posts a service request to it: it answers the
// status line of its scenario, byte for byte, keeps the request's body in the folder, lists
// what it received on its input's "records", takes another scenario there and ends on "quit".
// Over TLS with a certificate made for localhost as well.
#include "HttpGet.h"

#include "CfgCerts.h"

#include "support/PeerProcess.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace cfgtest;

namespace {

const std::string kBody = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PULT Name=\"Demo team\"><LIFT Name=\"Lift 1\"/></PULT>";

std::string Post(const std::string& target)
{
    return "POST " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/xml; charset=utf-8\r\n"
           "Content-Length: " + std::to_string(kBody.size()) + "\r\n\r\n" + kBody;
}

class ServiceDeptProcess : public ::testing::TestWithParam<std::string>
{
protected:
    void Start(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"-o" + m_Home.Path()};
        args.insert(args.end(), extra.begin(), extra.end());
        m_Peer = std::make_unique<tavrtest::PeerProcess>(TAVR_BINARY_DIR "/peers/servicedept/servicedept", args);
        m_Port = tavrtest::PeerProcess::Field(m_Peer->ReadLineWith("port "), "port");
        ASSERT_GT(m_Port, 0) << m_Peer->ErrorText();
    }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<tavrtest::PeerProcess> m_Peer;
    int m_Port = 0;
};

// A value set apart from its letter ("-o /tmp/service") would write nowhere and say
// nothing: it is refused with the glued form, and the program serves nothing.
TEST(ServiceDeptArguments, AValueSetApartFromItsLetterIsRefused)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-o", "/tmp/service"}, std::vector<std::string>{"/tmp/service"}}) {
        tavrtest::PeerProcess p(TAVR_BINARY_DIR "/peers/servicedept/servicedept", args);
        const int status = p.Wait(10000);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_NE(p.ErrorText().find("-o/tmp/service"), std::string::npos) << p.ErrorText();
        EXPECT_EQ(p.ReadLine(200), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Loopback, ServiceDeptProcess, ::testing::Values("127.0.0.1", "::1"),
                         [](const auto& info) { return info.param == "::1" ? "IPv6" : "IPv4"; });

TEST_P(ServiceDeptProcess, AnswersItsScenariosStatusLineAndKeepsTheRequest)
{
    Start();
    HttpAnswer a = HttpRequest(GetParam(), m_Port, Post("/service/request"));
    EXPECT_EQ(a.head, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close");
    EXPECT_EQ(a.body, "");
    EXPECT_EQ(tavrtest::ReadFile(m_Home.Path() + "/request-1.xml"), kBody);
    m_Peer->WriteLine("records");
    EXPECT_EQ(m_Peer->ReadLine(), "POST /service/request " + std::to_string(kBody.size()));

    m_Peer->WriteLine("scenario refused");
    m_Peer->WriteLine("records");  // answered once the scenario is taken
    m_Peer->ReadLine();
    a = HttpRequest(GetParam(), m_Port, Post("/service/structure"));
    EXPECT_EQ(a.head, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close");
    EXPECT_EQ(tavrtest::ReadFile(m_Home.Path() + "/request-2.xml"), kBody);

    m_Peer->WriteLine("quit");
    const int status = m_Peer->Wait(5000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_P(ServiceDeptProcess, ServesHttpsWithItsCertificate)
{
    const CCfgCerts certs = CCfgCerts::Make(m_Home.Path() + "/certs");
    Start({"-c" + certs.serverCert, "-k" + certs.serverKey});
    const std::string answer = TlsRequest(GetParam(), m_Port, certs.caFile, Post("/service/request"));
    EXPECT_EQ(answer, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(tavrtest::ReadFile(m_Home.Path() + "/request-1.xml"), kBody);
}

}  // namespace
