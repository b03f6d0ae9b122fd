// A talk of the lift control dialog through the sound server (PulseAudio's null sink, whose
// monitor is the capture): the stand-in server's voice is played and heard on the sink;
// holding the left Control key (pressed with xdotool on the test's display) turns the
// console to speaking, and two seconds of speaking send about seventeen voice messages of
// the conversation; releasing it turns the console back to listening.
#include "gui/VoiceConsole.h"

#include "ZandorGuiToolkit.h"
#include "audio/CopyWave.h"
#include "audiotest/PulseEnv.h"
#include "drivlift/DrivLift.h"
#include "voice/MultiGGS.h"

#include <wx/app.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

using zandorgui::Pump;
using zandorgui::PumpOnce;
using Clock = std::chrono::steady_clock;

// Listens to the sink's monitor: the loudest pack heard since the last look.
class Ear : public CopyWave
{
public:
    explicit Ear(BasePoolThread* pool) : CopyWave(pool, nullptr) {}
    ~Ear() { Stop(); }
    bool Read(const WavPack& pack) override
    {
        std::lock_guard lk(m);
        loudest = std::max(loudest, pack.Level());
        return true;
    }
    int Take()
    {
        std::lock_guard lk(m);
        const int l = loudest;
        loudest = 0;
        return l;
    }
    std::mutex m;
    int loudest = 0;
};

bool Key(const char* action)
{
    const std::string cmd = std::string("xdotool ") + action + " Control_L";
    return std::system(cmd.c_str()) == 0;
}

TEST(IntercomSound, TalkPlaysTheServersVoiceAndPushToTalkSpeaks)
{
    ASSERT_TRUE(audiotest::UsePulse()) << "no PulseAudio daemon for this build (scripts/pulse-test)";
    livetest::VoiceConsole c;
    ASSERT_TRUE(c.connected);
    DrivLift::SetOffWait(0);
    Key("keyup");
    auto until = [&](const std::function<bool()>& done, int ms) {
        return c.Until(done, ms, [] { PumpOnce(); });
    };

    auto* dlg = new DrivLift(c.Lift(1003), nullptr, *c.driv);
    c.Register(dlg);
    dlg->Show();
    Pump();
    BasePoolThread pool("ear");
    Ear ear(&pool);
    ear.Start("pulse", "pulse");

    wxCommandEvent ev;
    dlg->OnOnGgslift(ev);
    ASSERT_TRUE(dlg->m_bGGS) << "the talk did not start";
    EXPECT_EQ(c.voice->TalkKind(), 0);
    EXPECT_TRUE(dlg->m_tmCtrl->IsRunning());
    int point = 0;
    DBGUID guid;
    c.Team()->GetGGS(point, guid);

    // The server's voice is played: the sink carries it.
    ear.Take();
    ASSERT_TRUE(until([&] { return ear.Take() >= 2; }, 5000)) << "the server's voice was not heard";
    EXPECT_EQ(MultiGGS::s_Direct, 80);

    // Push-to-talk.
    ASSERT_TRUE(Key("keydown"));
    const auto pressed = Clock::now();
    ASSERT_TRUE(until([] { return MultiGGS::s_Direct == 95; }, 2000));
    const auto flip = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed).count();
    RecordProperty("push_to_talk_ms", static_cast<int>(flip));
    std::printf("push-to-talk: speaking %lld ms after the key went down\n", static_cast<long long>(flip));
    EXPECT_LE(flip, 1000);
    // The dialog's picture follows on its next control tick: the microphone, lit while it
    // hears something (the sink's monitor carries the server's voice too).
    EXPECT_TRUE(until([&] { return dlg->m_directPic == 1 || dlg->m_directPic == 2; }, 2000)) << dlg->m_directPic;

    auto speech = [&] {
        int n = 0;
        for (const CDispVoiceIn& v : c.server->Voice().Received())
            n += v.m_Ext && std::memcmp(v.m_Guid.Bytes(), guid.Bytes(), 16) == 0 && v.m_Data.size() == 97 &&
                 v.m_Data[96] == 95 && v.m_Lift == 1003 && v.m_Point == 1;
        return n;
    };
    const int before = speech();
    const auto start = Clock::now();
    until([&] { return Clock::now() - start >= std::chrono::seconds(2); }, 3000);
    const int sent = speech() - before;
    RecordProperty("speech_messages_2s", sent);
    std::printf("two seconds of speaking: %d voice messages\n", sent);
    EXPECT_GE(sent, 13);
    EXPECT_LE(sent, 21);

    ASSERT_TRUE(Key("keyup"));
    ASSERT_TRUE(until([] { return MultiGGS::s_Direct == 80; }, 2000));
    EXPECT_TRUE(until([&] { return dlg->m_directPic == 0; }, 2000)) << dlg->m_directPic;

    dlg->OnOffGgs(ev);
    EXPECT_FALSE(dlg->m_bGGS);
    EXPECT_EQ(c.voice->TalkKind(), -1);
    ear.Stop();
    pool.Stop();
    c.Unregister();
    dlg->Stop();
    dlg->Destroy();
    PumpOnce();
    DrivLift::SetOffWait(1000);
}

}  // namespace
