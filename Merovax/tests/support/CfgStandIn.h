#pragma once
// The stand-in configuration interface for the configurator's tests: a test CA and
// certificates made once per executable with the openssl command (the trust store of the
// process is that CA alone, through SSL_CERT_FILE), and small documents to serve.

#include "CfgCerts.h"
#include "CfgServer.h"
#include "support/StandInDocs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <memory>
#include <string>

namespace merovaxtest {

class CertsEnvironment : public ::testing::Environment
{
public:
    // Several test files of one executable each register the environment; the certificates
    // are made once, and the folder goes with the one that made it, however many there are.
    void SetUp() override
    {
        if (!Dir().empty())
            return;
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavr-merovax-certs.XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir() = tmpl;
        m_Made = tmpl;
        Certs() = CCfgCerts::Make(Dir());
        ::setenv("SSL_CERT_FILE", Certs().caFile.c_str(), 1);
        ::setenv("SSL_CERT_DIR", (Dir() + "/none").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_Made.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_Made, ec);
        m_Made.clear();
        Dir().clear();
    }

    static std::string& Dir()
    {
        static std::string d;
        return d;
    }
    static CCfgCerts& Certs()
    {
        static CCfgCerts c;
        return c;
    }

private:
    std::string m_Made;  // the folder this one made
};

// A running stand-in with the three documents of a connection; with a certificate and its
// key it speaks TLS.
inline std::unique_ptr<CCfgServer> StartStandInWith(const std::string& cert, const std::string& key,
                                                   const std::string& config = ConfigDoc())
{
    CCfgServerOptions o;
    o.certFile = cert;
    o.keyFile = key;
    auto s = std::make_unique<CCfgServer>(o);
    s->SetDocument("Config", config);
    s->SetDocument("Struct", StructDoc());
    s->SetDocument("Unit", UnitDoc());
    s->SetDocument("ConfigSIP", SipDoc());
    s->SetDocument("Connection", ConnectionDoc());
    s->Start();
    return s;
}

inline std::unique_ptr<CCfgServer> StartStandIn(bool tls = false, bool wrongName = false,
                                               const std::string& config = ConfigDoc())
{
    if (!tls)
        return StartStandInWith("", "", config);
    const CCfgCerts& c = CertsEnvironment::Certs();
    return StartStandInWith(wrongName ? c.wrongNameCert : c.serverCert, wrongName ? c.wrongNameKey : c.serverKey,
                            config);
}

}  // namespace merovaxtest
