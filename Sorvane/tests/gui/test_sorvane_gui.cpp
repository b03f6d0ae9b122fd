// The memory image tool run in-process under Xvfb against the stand-in bus behind a relay,
// as the console (lift code and relay port) and the node tool (subnet, unit, slot, relay
// address) start it: identification, save to a file and load of that file, byte for byte.
#include "SorvaneApp.h"
#include "SorvaneFrame.h"

#include "BusRelay.h"
#include "support/TestHome.h"
#include "testing/ToolGuiTest.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <wx/evtloop.h>
#include <wx/init.h>

wxIMPLEMENT_APP_NO_MAIN(SorvaneApp);

namespace {

[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

using tooltest::Pump;
using tooltest::PumpUntil;

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

class SorvaneGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        m_Relay.Start();
    }
    void TearDown() override
    {
        if (SorvaneFrame* f = wxGetApp().m_Frame)
            f->Destroy();
        Pump();
        if (m_Running)
            wxGetApp().OnExit();
        m_Relay.Stop();
    }
    bool Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), "Sorvane");
        m_Args.Set(wxGetApp(), args);
        m_Running = wxGetApp().OnInit();
        return m_Running;
    }
    SorvaneFrame* Frame() { return wxGetApp().m_Frame; }
    bool Idle()
    {
        return PumpUntil([this] { return Frame() && Frame()->m_BtnGet->IsEnabled() && !Frame()->IsRunning(); });
    }
    std::string Log() { return tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Sorvane/bad/C0000001.log"); }

    tavrtest::ScopedHome m_Home;
    CBusRelay m_Relay;
    TavrMessageBoxScript m_Boxes;
    tooltest::CommandLine m_Args;
    bool m_Running = false;
};

}  // namespace

TEST_F(SorvaneGui, LiftUnitSavedAndLoadedByteExact)
{
    m_Relay.m_Number = 12;
    m_Relay.m_Lu.mem[0] = 0x23;
    m_Relay.m_Lu.mem[1] = 0x01;
    ASSERT_TRUE(Start({"-i12", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle()) << Log();
    EXPECT_EQ(Frame()->m_VersText, "1.3.5");
    EXPECT_EQ(Frame()->m_ActivMark >> 8, 0x55);
    EXPECT_NE(Frame()->GetTitle().Find("CodLift:12"), wxNOT_FOUND);

    const std::string file = m_Home.Path() + "/unit.N0700135";
    Frame()->StartSave(file);
    ASSERT_TRUE(Idle());
    const std::vector<unsigned char> saved = ReadBytes(file);
    ASSERT_EQ(saved.size(), 64u);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), m_Relay.m_Lu.mem));

    unsigned char before[64];
    std::memcpy(before, m_Relay.m_Lu.mem, 64);
    std::memset(m_Relay.m_Lu.mem, 0, 64);
    m_Relay.m_Lu.mem[0] = 0x23;
    m_Relay.m_Lu.mem[1] = 0x01;
    Frame()->StartLoad(file);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(std::memcmp(before, m_Relay.m_Lu.mem, 64), 0);
    ASSERT_EQ(m_Relay.m_Lu.byteWrites.size(), 64u);
    EXPECT_EQ(m_Relay.m_Lu.byteWrites.back(), 17) << "the activity mark goes last";
    EXPECT_EQ(m_Relay.m_Lu.byteWrites[17], 18);
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

TEST_F(SorvaneGui, LineControllerSavedAndLoadedByteExact)
{
    m_Relay.m_Number = 3;
    CBusNode::Slot* s = m_Relay.m_Node.FindSlot(0, 7);
    for (int i = 0; i < 2048; ++i)
        s->m_Memory[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(Start({"-n3", "-u0", "-s7", "-q::1", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle()) << Log();
    const std::string file = m_Home.Path() + "/ctl.N39";
    Frame()->StartSave(file);
    ASSERT_TRUE(Idle());
    const std::vector<unsigned char> saved = ReadBytes(file);
    ASSERT_EQ(saved.size(), 2048u);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(saved[static_cast<size_t>(i)], static_cast<unsigned char>(i * 7)) << i;

    s->m_Memory.clear();
    Frame()->StartLoad(file);
    ASSERT_TRUE(Idle());
    for (int i = 0; i < 2048; ++i) {
        const bool skipped = i >= 1536 && i < 1632;
        ASSERT_EQ(s->m_Memory.count(i) != 0, !skipped) << i;
        if (!skipped) {
            ASSERT_EQ(s->m_Memory[i], static_cast<unsigned char>(i * 7)) << i;
        }
    }
    // The restart is the load's last message; the relay may take it after the window is idle.
    EXPECT_TRUE(PumpUntil([this] { return m_Relay.Restarts() == 1; })) << m_Relay.Restarts();
}

TEST_F(SorvaneGui, FileOfTheWrongLengthIsRefused)
{
    m_Relay.m_Number = 12;
    ASSERT_TRUE(Start({"-i12", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle());
    const std::string file = m_Home.Path() + "/big.bin";
    tavrtest::WriteFile(file, std::string(2048, 'x'));
    Frame()->StartLoad(file);
    ASSERT_TRUE(Idle());
    PumpUntil([this] { return m_Boxes.Count() > 0; }, 2000);
    EXPECT_TRUE(m_Relay.m_Lu.byteWrites.empty());
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_NE(m_Boxes.LastText().Find("2048"), wxNOT_FOUND);
}

TEST_F(SorvaneGui, MissingPortEndsWithoutAWindow)
{
    EXPECT_FALSE(Start({"-s1"}));
    EXPECT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), "Missing -p<Hubrik port>");
    EXPECT_NE(Log().find("Stop"), std::string::npos);
    EXPECT_EQ(Frame(), nullptr);
}

TEST_F(SorvaneGui, KeyNeverReachesTheLog)
{
    ::setenv("TAVR_UNIT_KEY", "my pass phrase", 1);
    ASSERT_TRUE(Start({"-g77", "-e::1", "-h5000", "-kSecretKey"}));
    EXPECT_EQ(Log().find("SecretKey"), std::string::npos);
    EXPECT_EQ(Log().find("pass phrase"), std::string::npos);
    EXPECT_EQ(std::getenv("TAVR_UNIT_KEY"), nullptr);
}
