// Talks over the monitor's intercom through the sound server's null sink (what is played
// there is captured again from its monitor):
//  - with a V7 lift of the stand-in unit: the cabin's point opened, the listening silence,
//    push-to-talk speaking, the unit's voice played, the point closed at the end;
//  - with a lift behind the stand-in relay: the voice messages with the lift's subnet,
//    point and talk, the relay's voice played, the voice detector's gate on what is
//    captured, and the relay's end of the talk.
#include "../KordaleAppTest.h"
#include "DrivLift.h"

#include <wx/button.h>
#include "KordaleApp.h"
#include "KordaleFrame.h"

#include "LiftUnit.h"
#include "MonitorExt.h"
#include "ToolGuiTest.h"
#include "MonitorBusModel.h"
#include "UtilRelay.h"
#include "audio/G7231.h"
#include "audio/VoicePayload.h"
#include "audiotest/PulseEnv.h"

#include "support/TestHome.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

wxIMPLEMENT_APP_NO_MAIN(KordaleApp);

using namespace tooltest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Kordale"), true);

const char* const kKey = "00112233445566778899AABBCCDDEEFF";

bool g_Ctrl = false;

using Bytes = std::vector<unsigned char>;

// Payloads of a vowel-like sound at speech level (a 140 Hz pulse train through a few
// formants), as a unit would send a person speaking in the cabin.
std::vector<Bytes> Speech(int payloads)
{
    CG723Coder coder;
    coder.Init();
    std::vector<Bytes> out;
    for (int n = 0; n < payloads; ++n) {
        int16_t s[CVoicePayload::s_Samples];
        for (int i = 0; i < CVoicePayload::s_Samples; ++i) {
            const double t = (n * CVoicePayload::s_Samples + i) / 8000.0;
            double v = 0;
            for (int h = 1; h <= 20; ++h) {
                const double f = 140.0 * h;
                v += (std::exp(-std::pow((f - 700) / 250, 2)) + 0.6 * std::exp(-std::pow((f - 1200) / 300, 2))) *
                     std::sin(2 * M_PI * f * t);
            }
            s[i] = static_cast<int16_t>(5000 * v);
        }
        Bytes p(CVoicePayload::s_Len);
        CVoicePayload::Encode(coder, s, p.data(), CVoicePayload::s_Listen);
        out.push_back(p);
    }
    return out;
}

bool HasSpeech(const Bytes& p)
{
    for (int k = 0; k < 4; ++k)
        if (CG723::FrameType(p[24 * k]) == CG723::frameRate63)
            return true;
    return false;
}

class KordaleSound : public KordaleAppTest
{
protected:
    KordaleSound() : KordaleAppTest("kordale_sound") {}

    void SetUp() override
    {
        ASSERT_TRUE(audiotest::UsePulse()) << "no PulseAudio daemon for this build (scripts/pulse-test)";
        KordaleAppTest::SetUp();
        ::setenv("LANG", "C.UTF-8", 1);
        setlocale(LC_CTYPE, "C.UTF-8");
        DrivLift::s_CtrlDown = [] { return g_Ctrl; };
        DrivLift::s_OffWaitMs = 0;
        g_Ctrl = false;
    }

    // The control dialog of the modal loop, talking with the cabin; null when the talk
    // could not begin.
    static DrivLift* TalkWithCabin()
    {
        DrivLift* driv = App().Driv();
        if (!driv || !driv->TalkButton(0)->IsEnabled())
            return nullptr;
        driv->OnTalk(1);
        return driv->Talking() ? driv : nullptr;
    }

    std::string Boxes() { return m_Boxes.Calls().empty() ? "" : m_Boxes.Calls()[0].text.utf8_string(); }

    // The stand-in unit of node 4711 that offers the monitor its reports, running.
    static std::unique_ptr<CLiftUnit> ReportingUnit()
    {
        CLiftUnitOptions uo;
        uo.node = 4711;
        uo.key.Set(DBString(kKey).c_str());
        auto unit = std::make_unique<CLiftUnit>(uo);
        unit->SetExt(std::make_shared<CMonitorExt>(std::make_shared<CUnitBusModel>()));
        unit->Start();
        return unit;
    }
    // The monitor following the unit over V7 (its key in the environment only while it
    // starts); its lift once the unit has said it offers its reports, else null.
    CLift* StartV7Lift(CLiftUnit& unit)
    {
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        const bool started = Start({"-g4711", "-e::1", "-h" + std::to_string(unit.Port()), "-lLift"});
        ::unsetenv("TAVR_UNIT_KEY");
        if (!started)
            return nullptr;
        CLift* lift = App().Table().GetLift(0);
        return PumpUntil([&] { return lift->State.SupportsSubscription(); }) ? lift : nullptr;
    }

};

TEST_F(KordaleSound, TalkWithTheCabinListensSpeaksAndPlays)
{
    std::unique_ptr<CLiftUnit> unitOwned = ReportingUnit();
    CLiftUnit& unit = *unitOwned;
    CLift* lift = StartV7Lift(unit);
    ASSERT_NE(lift, nullptr);
    KordaleApp& app = App();

    wxTheApp->CallAfter([&] {
        DrivLift* driv = TalkWithCabin();
        ASSERT_NE(driv, nullptr) << Boxes();
        EXPECT_EQ(driv->EndLabel(), "Выключить ГГС с лифтом");
        EXPECT_FALSE(driv->TalkButton(0)->IsEnabled());
        ASSERT_TRUE(PumpUntil([&] { return unit.IsGgs(); })) << "the cabin's point is opened";

        // Listening: the silence payload (direction 80) goes to the cabin's point, so the
        // talk stays alive.
        ASSERT_TRUE(PumpUntil([&] { return unit.GetStats().voiceListen >= 3; }));
        EXPECT_EQ(unit.GetStats().voiceDev, 254);
        EXPECT_FALSE(app.Speaking());
        EXPECT_EQ(driv->Hint(), "Слушайте, нажмите и удерживайте левый Ctrl чтобы говорить");
        Shot(driv, "kordale_driv_ru");

        // Push-to-talk: the held key speaks, every pack coded.
        g_Ctrl = true;
        driv->PollKey();
        EXPECT_TRUE(app.Speaking());
        EXPECT_EQ(driv->Hint(), "Говорите, отпустите левый Ctrl чтобы слушать");
        const int before = app.Intercom()->Sent();
        const int listened = unit.GetStats().voiceListen;
        ASSERT_TRUE(PumpUntil([&] { return app.Intercom()->Sent() >= before + 8; }));
        EXPECT_GE(unit.GetStats().voiceIn, listened + 4);
        g_Ctrl = false;
        driv->PollKey();
        EXPECT_FALSE(app.Speaking());

        // The unit's voice is played: whole payloads of 97 bytes.
        const std::vector<Bytes> speech = Speech(30);
        for (const Bytes& p : speech) {
            CPackV7 v;
            v.SetVoice(CPackV7::typMes, p.data(), static_cast<int>(p.size()));
            unit.SendPacket(v);
        }
        ASSERT_TRUE(PumpUntil([&] { return app.Intercom()->Played() >= 10; }));

        // Closing during the talk ends it.
        driv->Close();
    });
    EXPECT_EQ(app.OpenDriv(lift), CDrivRules::Result);
    EXPECT_EQ(app.Intercom()->Serial(), 0u) << "the audio stopped";
    ASSERT_TRUE(PumpUntil([&] { return !unit.IsGgs(); })) << "the point is closed at the end";
    EXPECT_EQ(unit.GetStats().ggsOff, 1);
}

TEST_F(KordaleSound, ASoundCardThatCannotOpenLeavesNoPointOpen)
{
    std::unique_ptr<CLiftUnit> unitOwned = ReportingUnit();
    CLiftUnit& unit = *unitOwned;
    CLift* lift = StartV7Lift(unit);
    ASSERT_NE(lift, nullptr);
    KordaleApp& app = App();

    const char* device = KordaleApp::s_SoundDevice;
    KordaleApp::s_SoundDevice = "tavr_no_such_card";
    wxTheApp->CallAfter([&] {
        DrivLift* driv = app.Driv();
        ASSERT_NE(driv, nullptr);
        driv->OnTalk(1);
        EXPECT_FALSE(driv->Talking()) << "the dialog stays idle";
        EXPECT_EQ(m_Boxes.Calls().size(), 1u) << "the failure is shown";
        EXPECT_EQ(driv->EndLabel(), "Выключить ГГС с лифтом");
        driv->Close();
    });
    EXPECT_EQ(app.OpenDriv(lift), CDrivRules::Result);
    KordaleApp::s_SoundDevice = device;
    // The unit was asked to open the cabin's point and is asked to close it again.
    ASSERT_TRUE(PumpUntil([&] { return unit.GetStats().ggsOn == 1 && unit.GetStats().ggsOff == 1; }));
}

TEST_F(KordaleSound, AV7UnitThatTakesNoVoiceIsNotTalkedToInVain)
{
    // A unit without the reports protocol opens no intercom point for the monitor.
    CLiftUnitOptions uo;
    uo.node = 4712;
    uo.key.Set(DBString(kKey).c_str());
    CLiftUnit unit(uo);
    unit.Start();
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    ASSERT_TRUE(Start({"-g4712", "-e::1", "-h" + std::to_string(unit.Port()), "-lOld unit", "-iLB 9"}));
    ::unsetenv("TAVR_UNIT_KEY");
    KordaleApp& app = App();
    CLift* lift = app.Table().GetLift(0);
    wxTheApp->CallAfter([&] {
        DrivLift* driv = app.Driv();
        ASSERT_NE(driv, nullptr);
        driv->OnTalk(1);
        EXPECT_FALSE(driv->Talking());
        EXPECT_FALSE(app.Intercom()->IsRun());
        ASSERT_EQ(m_Boxes.Calls().size(), 1u);
        EXPECT_EQ(m_Boxes.Calls()[0].text,
                  wxString::FromUTF8("Блок лифта не сообщил, что принимает голос монитора по V7; разговор невозможен: "
                                     "LB 9"));
        EXPECT_TRUE(driv->TalkButton(0)->IsEnabled()) << "the dialog stays idle";
        driv->Close();
    });
    EXPECT_EQ(app.OpenDriv(lift), CDrivRules::Result);
    EXPECT_EQ(unit.GetStats().voiceIn, 0);
    EXPECT_EQ(unit.GetStats().ggsOn, 0);
}

// A talk with a lift behind the starter's relay, in both languages.
class KordaleRelaySound : public KordaleSound, public ::testing::WithParamInterface<bool>
{
protected:
    // The monitor in the test's language with the relay lift of console code 17 on subnet 3.
    CLift* StartRelayLift(CUtilRelay& relay)
    {
        relay.SetVoiceReply(Speech(30));
        relay.Start();
        std::vector<std::string> args = {"-n3", "-d17", "-v" + std::to_string(relay.Port()), "-lRelay lift"};
        if (GetParam())
            args.insert(args.begin(), "enu");
        if (!Start(args))
            return nullptr;
        return App().Table().GetLift(0);
    }
};

TEST_P(KordaleRelaySound, ARelayLiftTalksThroughTheRelayUntilTheRelayEndsIt)
{
    const bool enu = GetParam();
    auto text = [&](const char* ru, const char* en) { return wxString::FromUTF8(enu ? en : ru); };
    CUtilRelay relay(std::make_shared<CUnitBusModel>());
    CLift* lift = StartRelayLift(relay);
    ASSERT_NE(lift, nullptr);
    KordaleApp& app = App();

    wxTheApp->CallAfter([&] {
        DrivLift* driv = TalkWithCabin();
        ASSERT_NE(driv, nullptr) << Boxes();
        EXPECT_EQ(driv->EndLabel(), text("Выключить ГГС с лифтом", "Turn off LSC with lift"));

        // Listening: the silence goes to the relay with the lift's subnet, the cabin's
        // point and one talk identifier, which open the point there.
        ASSERT_TRUE(relay.WaitVoices([](const auto& v) { return v.size() >= 3; }));
        const std::vector<CUtilRelay::Voice> first = relay.Voices();
        EXPECT_FALSE(first[0].talk.IsNul());
        for (const CUtilRelay::Voice& v : first) {
            EXPECT_EQ(v.subnet, 3);
            EXPECT_EQ(v.code, 0);
            EXPECT_EQ(v.point, 1);
            EXPECT_EQ(std::memcmp(v.talk.Bytes(), first[0].talk.Bytes(), 16), 0);
            EXPECT_EQ(v.bytes, Bytes(CVoicePayload::s_Silence, CVoicePayload::s_Silence + 97));
        }
        // The unit's voice through the relay is played.
        ASSERT_TRUE(PumpUntil([&] { return app.Intercom()->Played() >= 5; }));
        EXPECT_EQ(driv->Hint(), text("Слушайте, нажмите и удерживайте левый Ctrl чтобы говорить",
                                     "Listen, press and hold left Ctrl to speak"));
        Shot(driv, enu ? "kordale_driv_relay_en" : "kordale_driv_relay_ru");

        // Speaking: what is captured (here the unit's voice played back) goes out coded,
        // direction 95; the detector lets the voice through as speech frames...
        g_Ctrl = true;
        driv->PollKey();
        EXPECT_EQ(driv->Hint(), text("Говорите, отпустите левый Ctrl чтобы слушать", "Speak, release left Ctrl to listen"));
        auto spoken = [&](const std::function<bool(const Bytes&)>& pred) {
            return relay.WaitVoices(
                [&](const auto& v) {
                    return std::any_of(v.begin(), v.end(), [&](const CUtilRelay::Voice& x) {
                        return x.bytes.size() == 97 && x.bytes[96] == 95 && pred(x.bytes);
                    });
                },
                20000);
        };
        EXPECT_TRUE(spoken(HasSpeech)) << "voice passes the detector";
        // ...and once the unit is silent, the pause goes out as silence frames only.
        relay.SetVoiceAnswer(false);
        const size_t quiet = relay.Voices().size();
        EXPECT_TRUE(relay.WaitVoices(
            [&](const auto& v) {
                for (size_t i = quiet; i < v.size(); ++i)
                    if (v[i].bytes.size() == 97 && v[i].bytes[96] == 95 && !HasSpeech(v[i].bytes))
                        return true;
                return false;
            },
            20000))
            << "the detector holds the pause back";
        g_Ctrl = false;
        driv->PollKey();

        // The relay ends the talk: the audio stops at once, the dialog goes idle and says
        // why.
        relay.SendVoice(3, 1, Bytes(97, 0), 1, first[0].talk);
        ASSERT_TRUE(PumpUntil([&] { return !driv->Talking(); }));
        EXPECT_EQ(app.Intercom()->Serial(), 0u);
        EXPECT_FALSE(app.Intercom()->IsRun());
        EXPECT_EQ(driv->Hint(), text("Разговор завершён другой стороной", "The talk was ended by the other side"));
        EXPECT_EQ(driv->EndLabel(), text("Выключить ГГС", "Turn off LSC"));
        EXPECT_TRUE(driv->TalkButton(0)->IsEnabled());
        Shot(driv, enu ? "kordale_driv_relay_ended_en" : "kordale_driv_relay_ended_ru");
        driv->Close();
    });
    EXPECT_EQ(app.OpenDriv(lift), CDrivRules::Result);
    EXPECT_TRUE(m_Boxes.Calls().empty()) << Boxes();
    relay.Stop();
}

TEST_P(KordaleRelaySound, ATalkEndsAndSaysSoWhenTheLiftsLinkComesBack)
{
    const bool enu = GetParam();
    auto model = std::make_shared<CMonitorBusModel>();
    CUtilRelay relay(model);
    CLift* lift = StartRelayLift(relay);
    ASSERT_NE(lift, nullptr);
    KordaleApp& app = App();

    wxTheApp->CallAfter([&] {
        DrivLift* driv = TalkWithCabin();
        ASSERT_NE(driv, nullptr) << Boxes();
        EXPECT_EQ(app.PointGgs(), 1);
        // The unit's link is lost, then back: the unit forgot the point, so the talk ends
        // on the point it had, the sound stops and the dialog says why.
        model->PushState({42});
        ASSERT_TRUE(PumpUntil([&] { return lift->State.Sost.tstBit(42); }));
        EXPECT_TRUE(driv->Talking()) << "a lost link alone ends no talk";
        model->PushState({});
        ASSERT_TRUE(PumpUntil([&] { return !driv->Talking(); }));
        EXPECT_EQ(app.PointGgs(), 0);
        EXPECT_EQ(app.Intercom()->Serial(), 0u);
        EXPECT_FALSE(app.Intercom()->IsRun());
        EXPECT_EQ(driv->Hint(), wxString::FromUTF8(enu ? "The link with the lift came back; the talk has ended"
                                                       : "Связь с лифтом восстановлена, разговор завершён"));
        EXPECT_TRUE(driv->TalkButton(0)->IsEnabled());
        Shot(driv, enu ? "kordale_driv_link_back_en" : "kordale_driv_link_back_ru");
        driv->Close();
    });
    EXPECT_EQ(app.OpenDriv(lift), CDrivRules::Result);
    EXPECT_TRUE(m_Boxes.Calls().empty()) << Boxes();
    relay.Stop();
}

INSTANTIATE_TEST_SUITE_P(Languages, KordaleRelaySound, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("en") : std::string("ru"); });

} // namespace
