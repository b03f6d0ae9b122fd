// The monitor's intercom without a sound server: the voice on the wire byte by byte (the
// relay's voice message, the V7 voice packet), what a captured pack sends (the listening
// pattern, the voice detector's gate while speaking), what a received payload plays, and
// the relay's voice codes.
#include "KordaleGGS.h"
#include "KordaleRes.h"
#include "LiftVoice.h"

#include "audio/G7231.h"
#include "audio/VoicePayload.h"
#include "audiotest/FakePcm.h"
#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "base/PoolThread.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Silence() { return Bytes(CVoicePayload::s_Silence, CVoicePayload::s_Silence + CVoicePayload::s_Len); }

DBGUID Talk()
{
    unsigned char b[16];
    for (int i = 0; i < 16; ++i)
        b[i] = static_cast<unsigned char>(0xA0 + i);
    DBGUID g;
    g = b;
    return g;
}

// A detector that answers frame by frame from a script (then "no voice").
struct Scripted : IVoiceDetector
{
    std::vector<int> answers;
    size_t next = 0;
    int Process(const int16_t*, size_t length) override
    {
        EXPECT_EQ(length, 240u);
        return next < answers.size() ? answers[next++] : 0;
    }
};

TEST(KordaleVoiceWire, RelayVoiceMessageCarriesSubnetCodePayloadPointAndTalk)
{
    CVoiceTalk talk;
    talk.SubNet = 0x0102;
    talk.Point = 253;
    talk.Talk = Talk();
    const Bytes payload = Silence();
    CMesDisp mes;
    ASSERT_TRUE(CLiftVoice::RelayMessage(mes, talk, payload.data()));

    // length 123 (its own two bytes included), type 56, subnet as i32, code 0, count 97,
    // the payload, the point, the talk's 16 bytes. The listening payload: a silence
    // description in frame 1, "not transmitted" in frames 2 to 4, direction 80.
    Bytes want = {123, 0, 56, 0x02, 0x01, 0, 0, 0, 97};
    const Bytes sid = {0xC2, 0x3A, 0xB6, 0x52};
    want.insert(want.end(), sid.begin(), sid.end());
    want.resize(want.size() + 20, 0);
    for (int k = 0; k < 3; ++k) {
        want.push_back(0x03);
        want.resize(want.size() + 23, 0);
    }
    want.push_back(80);
    want.push_back(253);
    for (int i = 0; i < 16; ++i)
        want.push_back(static_cast<unsigned char>(0xA0 + i));
    ASSERT_EQ(mes.Len(), 123);
    EXPECT_EQ(Bytes(mes.Data(), mes.Data() + mes.Len()), want);
}

TEST(KordaleVoiceWire, V7VoicePacketGoesFromTheMonitorToTheOpenPoint)
{
    CVoiceTalk talk;
    talk.V7 = true;
    talk.Node = 4711;  // 0x001267
    talk.Point = 254;
    Bytes payload(97);
    for (int i = 0; i < 97; ++i)
        payload[i] = static_cast<unsigned char>(i);
    payload[96] = 95;
    const CPackV7 pack = CLiftVoice::V7Packet(CIdentV7(12345678, 0), talk, payload.data());  // 0xBC614E

    // class 7, ident 0, reply 0, source (device, node low byte first), destination, flags
    // 0, type 1, then the 97 bytes with the direction as they are.
    Bytes want = {7, 0, 0, 0, 0x4E, 0x61, 0xBC, 254, 0x67, 0x12, 0x00, 0, 1};
    want.insert(want.end(), payload.begin(), payload.end());
    ASSERT_EQ(pack.Len(), 110);
    EXPECT_EQ(Bytes(pack.Data(), pack.Data() + pack.Len()), want);
}

TEST(KordaleVoicePack, ListeningSendsSilenceForFivePacksThenEverySecondOne)
{
    CG723Coder coder;
    coder.Init();
    int countNul = 0, silentRun = 0;
    const int16_t samples[CVoicePayload::s_Samples] = {};
    unsigned char payload[CVoicePayload::s_Len];
    std::string sent;
    for (int i = 0; i < 10; ++i)
        sent += CKordaleGGS::Payload(coder, nullptr, samples, false, countNul, silentRun, payload) ? 'x' : '.';
    // Packs 1 to 5, then 6, 8 and 10.
    EXPECT_EQ(sent, "xxxxxx.x.x");
    EXPECT_EQ(Bytes(payload, payload + 97), Silence());

    // Speaking again starts the count anew: the next pause sends its first five packs.
    ASSERT_TRUE(CKordaleGGS::Payload(coder, nullptr, samples, true, countNul, silentRun, payload));
    EXPECT_EQ(payload[CVoicePayload::s_Direct], CVoicePayload::s_Speak);
    sent.clear();
    for (int i = 0; i < 7; ++i)
        sent += CKordaleGGS::Payload(coder, nullptr, samples, false, countNul, silentRun, payload) ? 'x' : '.';
    EXPECT_EQ(sent, "xxxxxx.");
}

TEST(KordaleVoicePack, TheDetectorGatesEachFrameWhileSpeaking)
{
    const Bytes sid = {0xC2, 0x3A, 0xB6, 0x52};
    // What each slot holds: 'S' speech (6.3 kbit/s), 'D' silence description, 'N' not
    // transmitted.
    auto slots = [&](const unsigned char* p) {
        std::string s;
        for (int k = 0; k < 4; ++k) {
            const unsigned char* slot = p + 24 * k;
            const int type = CG723::FrameType(slot[0]);
            if (type == CG723::frameRate63) {
                s += 'S';
                continue;
            }
            Bytes want(24, 0);
            if (type == CG723::frameSID)
                std::copy(sid.begin(), sid.end(), want.begin());
            else
                want[0] = 3;
            EXPECT_EQ(Bytes(slot, slot + 24), want) << "slot " << k;
            s += type == CG723::frameSID ? 'D' : 'N';
        }
        return s;
    };
    struct Case
    {
        const char* what;
        std::vector<int> voice;          // the detector's answers, frame by frame
        std::vector<std::string> packs;  // the slots of each pack sent
    };
    const Case cases[] = {
        {"voice throughout", {1, 1, 1, 1, 1, 1, 1, 1}, {"SSSS", "SSSS"}},
        {"a pause from the start", {0, 0, 0, 0, 0, 0, 0, 0}, {"DNNN", "NNNN"}},
        {"pauses inside speech", {1, 0, 0, 1, 0, 1, 1, 0}, {"SDNS", "DSSD"}},
        {"a pause across packs", {1, 1, 1, 0, 0, 0, 0, 1}, {"SSSD", "NNNS"}},
    };
    std::vector<int16_t> samples(CVoicePayload::s_Samples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(3000 * ((i / 20) % 2 ? 1 : -1));
    for (const Case& c : cases) {
        CG723Coder coder;
        coder.Init();
        Scripted vad;
        vad.answers = c.voice;
        int countNul = 3, silentRun = 0;
        for (size_t n = 0; n < c.packs.size(); ++n) {
            unsigned char payload[CVoicePayload::s_Len];
            ASSERT_TRUE(CKordaleGGS::Payload(coder, &vad, samples.data(), true, countNul, silentRun, payload));
            EXPECT_EQ(slots(payload), c.packs[n]) << c.what << ", pack " << n;
            EXPECT_EQ(payload[96], 95) << c.what;
        }
        EXPECT_EQ(countNul, 0) << c.what;
    }
    // Without a detector every frame is speech.
    CG723Coder coder;
    coder.Init();
    int countNul = 0, silentRun = 0;
    unsigned char payload[CVoicePayload::s_Len];
    ASSERT_TRUE(CKordaleGGS::Payload(coder, nullptr, samples.data(), true, countNul, silentRun, payload));
    EXPECT_EQ(slots(payload), "SSSS");
}

class KordaleVoiceEngine : public ::testing::Test
{
protected:
    void TearDown() override { m_Pool.Stop(); }

    // A payload whose first frame begins a pause and whose other three are speech of the
    // loop tests' clip.
    static Bytes Mixed()
    {
        Bytes p = Silence();
        for (int k = 1; k < 4; ++k)
            std::memcpy(p.data() + 24 * k, CVoicePayload::s_Vizov + 24 * (k - 1), 24);
        p[96] = 80;
        return p;
    }
    bool WaitBytes(size_t n)
    {
        for (int i = 0; i < 2000 && m_Pcm->ByteCount() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_Pcm->ByteCount() >= n;
    }

    audiotest::ScopedFakePcm m_Pcm;
    BasePoolThread m_Pool{"KordaleTest"};
};

TEST_F(KordaleVoiceEngine, PlaysOnlyWholePayloadsOfTheLiftInTheTalkAndNoiseForFramesNotSpeech)
{
    CKordaleGGS ggs(&m_Pool, nullptr, [] { return std::make_unique<Scripted>(); });
    const Bytes mixed = Mixed();
    EXPECT_FALSE(ggs.PutG723(7, 97, mixed.data())) << "no talk";
    ggs.Start(7, nullptr, "spk", "mic");
    EXPECT_FALSE(ggs.IsSpeaking());
    Bytes longer = mixed;
    longer.push_back(0);
    for (int length : {96, 98, 0})
        EXPECT_FALSE(ggs.PutG723(7, length, longer.data())) << length;
    EXPECT_FALSE(ggs.PutG723(8, 97, mixed.data())) << "another lift";
    EXPECT_EQ(ggs.Played(), 0);

    ASSERT_TRUE(ggs.PutG723(7, 97, mixed.data()));
    // The engine plays a little silence ahead of the first pack.
    const size_t ahead = 2 * CopyWave::s_Slack;
    ASSERT_TRUE(WaitBytes(ahead + 1920));
    const Bytes played = m_Pcm->With([&] { return m_Pcm->bytes; });
    const unsigned char* pack = played.data() + ahead;
    EXPECT_EQ(std::memcmp(pack, CVoicePayload::s_NulWAVE, 480), 0) << "the silence description plays as noise";
    CG723Decoder decoder;
    decoder.Init();
    for (int k = 1; k < 4; ++k) {
        int16_t want[240];
        ASSERT_TRUE(decoder.Decod(mixed.data() + 24 * k, want));
        EXPECT_EQ(std::memcmp(pack + 480 * k, want, 480), 0) << "frame " << k << " decoded";
    }
    ggs.Stop();
    EXPECT_EQ(ggs.Serial(), 0u);
    EXPECT_FALSE(ggs.PutG723(7, 97, mixed.data())) << "stopped";
}

TEST_F(KordaleVoiceEngine, TheRelaysCodesPlayStopOrAreIgnored)
{
    CKordaleGGS ggs(&m_Pool, nullptr, [] { return std::make_unique<Scripted>(); });
    int ended = 0;
    CLiftVoice inTalk(7, ggs, [&] { ++ended; });
    CLiftVoice other(8, ggs, [&] { ++ended; });
    const Bytes mixed = Mixed();
    ggs.Start(7, [](const unsigned char*) {}, "spk", "mic");

    inTalk.RelayVoice(0, 97, mixed.data());
    other.RelayVoice(0, 97, mixed.data());
    inTalk.RelayVoice(2, 97, mixed.data());
    inTalk.RelayVoice(0, 40, mixed.data());
    EXPECT_EQ(ggs.Played(), 1) << "only the payload of the lift in the talk";
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(ggs.IsRun());

    // The end of the talk, whichever lift's relay says so: nothing more is played or
    // sent, at once; the sound itself is left for the window thread to stop.
    other.RelayVoice(1, 97, Bytes(97, 0).data());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ggs.Serial(), 0u);
    inTalk.RelayVoice(0, 97, mixed.data());
    EXPECT_EQ(ggs.Played(), 1);
    ggs.SetSpeaking(true);
    ggs.Read(WavPack(1920, std::vector<char>(1920, 0).data()));
    EXPECT_EQ(ggs.Sent(), 0);
    ggs.Stop();
    EXPECT_FALSE(ggs.IsRun());
}

TEST_F(KordaleVoiceEngine, AStartThatCannotOpenTheSoundCardLeavesTheIntercomIdle)
{
    m_Pcm->With([&] { return m_Pcm->failOpenByName["nosuch"] = -2; });
    int sent = 0;
    CKordaleGGS ggs(&m_Pool, nullptr);
    EXPECT_THROW(ggs.Start(3, [&](const unsigned char*) { ++sent; }, "nosuch", "nosuch"), ErrorXML);
    EXPECT_FALSE(ggs.IsRun());
    EXPECT_EQ(ggs.Serial(), 0u);
    EXPECT_FALSE(ggs.PutG723(3, 97, Silence().data()));
}

TEST_F(KordaleVoiceEngine, CapturedPacksGoToTheTalkThroughTheDetector)
{
    // The detector calls every frame of the second pack silent.
    CKordaleGGS ggs(&m_Pool, nullptr, [] {
        auto d = std::make_unique<Scripted>();
        d->answers = {1, 1, 1, 1};
        return d;
    });
    std::vector<Bytes> sent;
    std::mutex m;
    ggs.Start(3, [&](const unsigned char* p) {
        std::lock_guard lk(m);
        sent.emplace_back(p, p + 97);
    }, "spk", "mic");
    ggs.SetSpeaking(true);
    std::vector<int16_t> tone(960);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(4000 * ((i / 16) % 2 ? 1 : -1));
    m_Pcm->AddCapture(tone);
    m_Pcm->AddCapture(tone);
    auto count = [&] {
        std::lock_guard lk(m);
        return sent.size();
    };
    for (int i = 0; i < 2000 && count() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ggs.Stop();
    ASSERT_EQ(sent.size(), 2u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(CG723::FrameType(sent[0][24 * k]), CG723::frameRate63) << k;
        EXPECT_EQ(CG723::FrameType(sent[1][24 * k]), k == 0 ? CG723::frameSID : CG723::frameUntransmitted) << k;
    }
    EXPECT_EQ(ggs.Sent(), 2);
}

TEST(KordaleVoiceTexts, TheIntercomsOwnTextsInBothLanguages)
{
    tavrtest::ScopedHome home;
    tavrtest::ResetStringTables();
    CAppStart::FillLibTables();
    Kordale_rc();
    KordaleENU_rc();
    g_StringENU = false;
    EXPECT_EQ(DBString(_S_(IDS_TALK_ENDED)), DBString(L"Разговор завершён другой стороной"));
    EXPECT_EQ(DBString(_S_(IDS_NO_V7_VOICE)),
              DBString(L"Блок лифта не сообщил, что принимает голос монитора по V7; разговор невозможен:"));
    g_StringENU = true;
    EXPECT_EQ(DBString(_S_(IDS_TALK_ENDED)), DBString(L"The talk was ended by the other side"));
    EXPECT_EQ(DBString(_S_(IDS_NO_V7_VOICE)),
              DBString(L"The lift unit has not reported that it takes the monitor's voice over V7; no talk is possible:"));
    g_StringENU = false;
}

} // namespace
