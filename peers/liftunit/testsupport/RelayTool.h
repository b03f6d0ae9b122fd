#pragma once
// A service tool's relay link, as the tools open it, to a stand-in relay started as a
// process: options -n1 -u0 -s7 -a1 with the relay peer (-q, "::1" or "127.0.0.1") and port
// (-v). Packets leave as one SendMsg each; the Msg packets that come back are read as they
// arrived, their bytes and check byte. Tests that use it link tavr_unitlink and
// tavr_testsupport.

#include "GoldenBytes.h"
#include "support/PeerProcess.h"
#include "support/TestHome.h"

#include "link/ToolLink.h"

#include "base/AppStart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace peertest {

class CRelayTool : public CToolLinkHost
{
public:
    CRelayTool(const std::string& home, const std::string& peer, int port)
        : m_Bad(home + "/logs/", "Test", 3)
    {
        m_Bad.Open("C", "log");
        const std::string q = "-q" + peer, v = "-v" + std::to_string(port);
        std::vector<const char*> words = {"Tool", "-n1", "-u0", "-s7", "-a1", q.c_str(), v.c_str()};
        const CAppArgs args(static_cast<int>(words.size()), words.data(), "nusaivqgehkp");
        m_Link = std::make_unique<CToolLink>("Test", *this, m_Bad, home + "/logs/");
        m_Link->m_Opt.Read(args, 'v', 'p');
        m_Link->m_Opt.CheckRelay(CToolOptions::s_MissingV, {1, 2, 3, 4});
        m_Link->PrepareRelay();
        m_Link->Start();
    }
    ~CRelayTool() override
    {
        m_Link->Stop();
        m_Link.reset();
        m_Bad.Close();
    }

    // A packet written out by hand (without its check byte).
    bool Send(const Bytes& packet)
    {
        CPackMes p(static_cast<int>(packet.size()), packet.data(), 255);
        return m_Link->Put(p);
    }
    // The next packet from the relay, with its check byte; empty when none comes in time.
    Bytes Receive(int ms = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            CPackMes p;
            if (m_Link->m_InpMes.Read(p))
                return Bytes(p.m_Buf, p.m_Buf + p.m_Len + 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
        return {};
    }
    int Closed() const { return m_Close; }

    void PostExistsPack() override {}
    void PostMngPack() override {}
    void PostNoLink() override {}
    void PostCloseFrame() override { ++m_Close; }
    bool FrameExists() override { return true; }

private:
    // The tool's error log; a failure that would show a box is only written.
    class Bad : public CBadLog
    {
    public:
        using CBadLog::CBadLog;

    protected:
        void ShowBox(const DBString&) override {}
    };

    Bad m_Bad;
    std::unique_ptr<CToolLink> m_Link;
    std::atomic<int> m_Close{0};
};

// The relay stand-in `program` (a path under the build tree) started as a process and a
// tool's link to it on the loopback address of the test's parameter.
class CRelayProcessTest : public ::testing::TestWithParam<const char*>
{
protected:
    explicit CRelayProcessTest(std::string program, std::vector<std::string> args = {})
        : m_Program(std::move(program)), m_Args(std::move(args))
    {
    }
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        m_Relay = std::make_unique<tavrtest::PeerProcess>(std::string(TAVR_BINARY_DIR) + "/" + m_Program, m_Args);
        m_Port = tavrtest::PeerProcess::Field(m_Relay->ReadLineWith("port "), "port");
        ASSERT_GT(m_Port, 0) << m_Relay->ErrorText();
        m_Tool = std::make_unique<CRelayTool>(m_Home.Path(), GetParam(), m_Port);
    }
    void TearDown() override
    {
        m_Tool.reset();
        if (m_Relay) {
            EXPECT_EQ(QuitRelay(), 0);
        }
    }
    // Asks the relay to end ("quit", then the end of its input); its exit status.
    int QuitRelay()
    {
        m_Relay->WriteLine("quit");
        m_Relay->CloseInput();
        return m_Relay->Wait();
    }

    struct Case
    {
        const char* what;
        Bytes request, answer;  // message characters after the addresses and hop count
    };
    // Each request from the tool at 0:15 (characters 00 0F) to 0:7 (00 07), in a packet from
    // slot 15 to slot 7 (address byte F7), answered by the one packet from 0:7 back to 0:15
    // (address byte 7F) with the answer's message and its check byte.
    void ExpectAnswers(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Bytes mes = Cat({{0x00, 0x0F, 0x00, 0x07, 0x00}, c.request});
            ASSERT_TRUE(m_Tool->Send(Cat({{0xF7, static_cast<unsigned char>(mes.size() + 1)}, mes})));
            const Bytes ans = Cat({{0x00, 0x07, 0x00, 0x0F, 0x00}, c.answer});
            EXPECT_EQ(Hex(m_Tool->Receive()),
                      Hex(WithCheck(Cat({{0x7F, static_cast<unsigned char>(ans.size() + 1)}, ans}))));
        }
    }

    tavrtest::ScopedHome m_Home;
    std::string m_Program;
    std::vector<std::string> m_Args;
    std::unique_ptr<tavrtest::PeerProcess> m_Relay;
    int m_Port = 0;  // the relay's
    std::unique_ptr<CRelayTool> m_Tool;
};

inline std::string LoopbackName(const ::testing::TestParamInfo<const char*>& info)
{
    return std::string(info.param) == "::1" ? "IPv6" : "IPv4";
}

}  // namespace peertest
