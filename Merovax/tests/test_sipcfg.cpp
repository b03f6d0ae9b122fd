// The SIP forwarding document.
#include "documents/SIPCFG.h"

#include "support/MerovaxTestSupport.h"

#include <gtest/gtest.h>

using namespace merovaxtest;

namespace {

std::string Save(CSIPCFG& s)
{
    std::string text;
    s.XMLUpdate();
    s.XMLSaveStr(text);
    return text;
}

TEST(SipDocument, FreshKeysAndRoundTrip)
{
    Env env;
    CSIPCFG fresh;
    fresh.XMLCreate();
    std::string text;
    fresh.XMLSaveStr(text);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRSIPSrv CodDTMF=\"53\" DTMFProlong=\"53\"/>\n");

    CSIPCFG s;
    s.XMLLoadStr("<TAVRSIPSrv BoundIP=\"10.0.0.5\" PublicIP=\"203.0.113.9\" UseConf=\"1\" DialUpSec=\"60\" "
                 "X=\"kept\"><Route/></TAVRSIPSrv>");
    EXPECT_EQ(s.CodDTMF, 0) << "absent: no key";
    EXPECT_EQ(s.DTMFProlong, 0);
    EXPECT_TRUE(s.UseConf);
    s.CodDTMF = '#';
    s.DTMFProlong = '*';
    s.CallDurSec = 200;
    EXPECT_EQ(Save(s), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<TAVRSIPSrv BoundIP=\"10.0.0.5\" PublicIP=\"203.0.113.9\" UseConf=\"1\" DialUpSec=\"60\" "
                       "X=\"kept\" CodDTMF=\"35\" CallDurSec=\"200\" DTMFProlong=\"42\"><Route/></TAVRSIPSrv>\n");

    CSIPCFG noKey;
    noKey.XMLLoadStr("<TAVRSIPSrv/>");
    EXPECT_EQ(Save(noKey).find("CodDTMF"), std::string::npos);
}

TEST(SipDocument, AnotherRootCannotBeWritten)
{
    Env env;
    CSIPCFG s;
    s.XMLLoadStr("<Other CodDTMF=\"49\"/>");
    EXPECT_EQ(s.CodDTMF, '5');
    EXPECT_EQ(s.m_Elem, nullptr);
    try
    {
        s.XMLUpdate();
        ADD_FAILURE() << "no error";
    }
    catch (ErrorXML& e)
    {
        EXPECT_EQ(e.m_Text, L"Error append parameters CodDTMF elements TAVRSIPSrv");
    }
    s.XMLLoadFile((env.Home() + "/none.xml").c_str());
    EXPECT_NE(s.m_Elem, nullptr);
}

}  // namespace
