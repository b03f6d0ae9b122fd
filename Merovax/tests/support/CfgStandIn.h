#pragma once
// The stand-in configuration interface for the configurator's tests: a test CA and
// certificates made once per executable with the openssl command (the trust store of the
// process is that CA alone, through SSL_CERT_FILE), and small documents to serve.

#include "CfgCerts.h"
#include "CfgServer.h"
#include "support/StandInDocs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace merovaxtest {

class CertsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tavr-merovax-certs.XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        Dir() = tmpl;
        Certs() = CCfgCerts::Make(Dir());
        ::setenv("SSL_CERT_FILE", Certs().caFile.c_str(), 1);
        ::setenv("SSL_CERT_DIR", (Dir() + "/none").c_str(), 1);
    }
    void TearDown() override { std::system(("rm -rf '" + Dir() + "'").c_str()); }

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
