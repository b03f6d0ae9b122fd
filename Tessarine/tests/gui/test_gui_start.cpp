// Started by the console (address, port and node on the command line, the unit's key in the
// environment) the configurator connects by itself; started by hand it waits. Neither key
// reaches the start line; the switches of the settings store are off after every run.
#include "UnitRun.h"

#include "DeviceSilence.h"

#include "text/StringTable.h"

#include <cstdlib>

using namespace tessgui;

namespace {

class TessStartRun : public UnitRun
{
protected:
    std::string UnitKeyHex()
    {
        CKeySys k;
        k.Create(kPhrase);
        return k.GetString().ToStr();
    }
};

TEST_F(TessStartRun, StartedByTheConsoleItConnectsByItselfWithTheKeyFromTheEnvironment)
{
    WriteSettings({{"ChgMacAddr", 1}, {"OpenLink", 1}, {"UserDescriptor", 1}, {"width", 900}, {"height", 700}});
    StartUnit(false);
    const std::string key = UnitKeyHex();
    ::setenv("TAVR_UNIT_KEY", key.c_str(), 1);
    StartApp({"-l::1", "-h" + std::to_string(m_Unit->Port()), "-i1234"});
    // The key is taken and gone from the environment (tools started later never inherit it).
    EXPECT_EQ(std::getenv("TAVR_UNIT_KEY"), nullptr);
    EXPECT_EQ(App().m_KindConnect, 1);
    EXPECT_FALSE(Page()->m_BtnConnect->IsEnabled() && Page()->m_EditAddr->IsEnabled());
    WaitPages();
    EXPECT_FALSE(App().m_DefaultKey);
    EXPECT_EQ(Frame()->GetClientSize(), wxSize(900, 700));
    // The switches of this run: the identifier and MAC editable, the descriptors too.
    EXPECT_TRUE(Frame()->m_PageSystem->m_EditIdent->IsEnabled());
    EXPECT_FALSE(Frame()->m_PageDescriptor->m_EditFactory->HasFlag(wxTE_READONLY));

    const std::string log = ErrorLog();
    const std::string lang = std::getenv("LANG") ? std::getenv("LANG") : "";
    EXPECT_NE(log.find("Start v1.0.6Tessarine " + lang + "  -l::1 -h"), std::string::npos) << log;
    EXPECT_EQ(log.find(key), std::string::npos);
    StopApp();
    const std::string settings = SettingsText();
    EXPECT_NE(settings.find("ChgMacAddr=0"), std::string::npos) << settings;
    EXPECT_NE(settings.find("OpenLink=0"), std::string::npos);
    EXPECT_NE(settings.find("UserDescriptor=0"), std::string::npos);
    EXPECT_NE(ErrorLog().find("Stop"), std::string::npos);
}

TEST_F(TessStartRun, AKeyTypedOnTheCommandLineStaysOutOfTheStartLine)
{
    StartUnit(false);
    const std::string key = UnitKeyHex();
    StartApp({"enu", "-l::1", "-h" + std::to_string(m_Unit->Port()), "-i1234", "-k" + key});
    WaitPages();
    EXPECT_TRUE(g_StringENU);
    EXPECT_EQ(ErrorLog().find(key), std::string::npos);
    EXPECT_TRUE(tavrtest::FileComesToHold(ErrorLogPath(), " -k")) << ErrorLog();
}

// Started by the console with a key the unit no longer has (it was changed since), the
// connection fails and the page opens its fields again: the key the person types into the
// key field is the one used next, not the command line's again.
TEST_F(TessStartRun, StartedByTheConsoleAKeyTypedIntoTheFieldIsUsed)
{
    CConnect::s_TickMs = 1000000;  // the test gives the ticks itself
    StartUnit(false);
    CKeySys old;
    old.Create(L"Before2023key");
    const std::string oldHex = old.GetString().ToStr();
    ::setenv("TAVR_UNIT_KEY", oldHex.c_str(), 1);
    StartApp({"-l::1", "-h" + std::to_string(m_Unit->Port()), "-i1234"});
    CConnect* page = Page();
    ASSERT_TRUE(WaitFor([&] { return App().m_Receiv.IsRunning(); }));
    for (int i = 0; i < CConnect::s_TimeoutTicks; ++i)
        page->Tick();
    Pump();
    ASSERT_FALSE(App().m_Receiv.IsRunning());
    // The unit does not answer a key it no longer has: the text says which unit, where.
    wxString told = page->ErrText();
    told.Replace("\n", " ");
    EXPECT_EQ(told, _W_(IDS_FAILED_CONNECT) + ": " +
                        toWxString(devsilence::Unit(1234, in6addr_loopback, m_Unit->Port())));
    ASSERT_TRUE(page->m_EditKey->IsEnabled());

    Type(page->m_EditKey, kPhrase);
    Click(page->m_BtnConnect);
    WaitPages();
    EXPECT_FALSE(App().m_DefaultKey);
    CKeySys now;
    now.Create(kPhrase);
    EXPECT_EQ(App().m_Receiv.m_Key.GetString().ToStr(), now.GetString().ToStr());
    EXPECT_EQ(ErrorLog().find(oldHex), std::string::npos);
}

TEST_F(TessStartRun, StartedByHandItWaitsOnItsConnectionPage)
{
    StartApp({"-u", "-i5"});
    Pump();
    EXPECT_EQ(App().m_KindConnect, 0);
    EXPECT_EQ(Frame()->GetBookCtrl()->GetPageCount(), 1u);
    EXPECT_TRUE(Page()->m_BtnConnect->IsEnabled());
    EXPECT_EQ(Page()->m_EditNode->GetValue(), wxS("2"));
    EXPECT_EQ(Page()->m_EditPort->GetValue(), wxS("46000"));
    EXPECT_FALSE(Page()->m_EditAddr->IsEnabled());  // kind 0: only the port list
    EXPECT_TRUE(Page()->m_ComboPort->IsEnabled());
    EXPECT_EQ(Frame()->GetClientSize(), wxSize(800, 600));
}

}  // namespace
