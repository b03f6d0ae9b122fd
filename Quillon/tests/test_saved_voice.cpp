// The WAV writer against the RIFF layout byte for byte, and the export of saved
// conversations on rows of a test's own: records, lengths, file names (two conversations of
// a lift in one second keep both files), frames of the kinds the export does not decode,
// gaps in the frame numbers, and a missing WAV folder.
#include "support/ReportTestSupport.h"

#include "report/SavedVoice.h"
#include "report/WavFile.h"

#include "audio/G7231.h"
#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "support/WriteFaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace qtest;
using namespace TAVRCloud;

namespace {

std::string Bytes(const std::string& path)
{
    return ReadText(path);
}

uint32_t U32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The 44 header bytes of a mono 16-bit 8000 Hz file with that many data bytes, written out
// from the layout.
std::string Header(uint32_t data)
{
    std::string h = "RIFF";
    auto u32 = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&h](uint16_t v) {
        h += static_cast<char>(v & 0xFF);
        h += static_cast<char>(v >> 8);
    };
    u32(36 + data);
    h += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    h += "data";
    u32(data);
    return h;
}

std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErrorXML& e) {
        return e.m_Text.ToStr();
    }
    return "(none)";
}

}  // namespace

TEST(WavFileWriter, AConversationThatCannotBeWrittenWholeLeavesTheOldFile)
{
    const std::vector<int16_t> block(960, 7);
    writefaults::Target t;
    t.name = "W0000002_20240305_230000.wav";
    t.save = [&block](const std::string& path) {
        try {
            WavFile w;
            w.Init(path, VoiceWavHeader());
            for (int i = 0; i < 3; ++i)
                w.AppendData(block.data(), 960);
            w.Write();
        } catch (...) {
            return false;
        }
        return true;
    };
    writefaults::ExpectOldFileKept(t);
    EXPECT_EQ(writefaults::ExpectSaved(t).size(), 44u + 5760u);
}

TEST(WavFileWriter, HeaderSizesAndLifecycle)
{
    tavrtest::ScopedHome home;
    const std::string dir = home.Path() + "/";
    const std::vector<int16_t> block(960, 7);
    {
        WavFile w;
        w.Init(dir + "empty.wav", VoiceWavHeader());
        w.Write();
        w.Write();  // does nothing
        EXPECT_EQ(Bytes(dir + "empty.wav"), Header(0));
        EXPECT_EQ(ErrorOf([&] { w.AppendData(block.data(), 960); }), "WavFile not ready for writing");
        // A finished object starts the next file afresh.
        w.Init(dir + "three.wav", VoiceWavHeader());
        for (int i = 0; i < 3; ++i)
            w.AppendData(block.data(), 960);
        w.Write();
    }
    const std::string three = Bytes(dir + "three.wav");
    ASSERT_EQ(three.size(), 44u + 5760u);
    EXPECT_EQ(three.substr(0, 44), Header(5760));
    EXPECT_EQ(U32(three, 4), 5796u);
    {
        // Destroyed without Write: the sizes of what was appended.
        WavFile w;
        w.Init(dir + "left.wav", VoiceWavHeader());
        w.AppendData(block.data(), 960);
        w.AppendData(block.data(), 960);
        EXPECT_EQ(ErrorOf([&] { w.Init(dir + "other.wav", VoiceWavHeader()); }),
                  "WavFile already initialized: " + dir + "left.wav");
    }
    EXPECT_EQ(Bytes(dir + "left.wav").substr(0, 44), Header(3840));

    struct Bad
    {
        std::function<void(WavHeader&)> change;
        const char* text;
    };
    const Bad bad[] = {
        {[](WavHeader& h) { h.audioFormat = 3; }, "Only PCM format (audioFormat = 1) is supported"},
        {[](WavHeader& h) { h.numChannels = 9; }, "Invalid number of channels"},
        {[](WavHeader& h) { h.numChannels = 0; }, "Invalid number of channels"},
        {[](WavHeader& h) { h.sampleRate = 0; }, "Invalid sample rate"},
    };
    for (const Bad& b : bad) {
        WavHeader h = VoiceWavHeader();
        b.change(h);
        WavFile w;
        EXPECT_EQ(ErrorOf([&] { w.Init(dir + "bad.wav", h); }), b.text);
        EXPECT_FALSE(std::filesystem::exists(dir + "bad.wav"));
    }
    WavFile w;
    EXPECT_EQ(ErrorOf([&] { w.Init(dir + "none/x.wav", VoiceWavHeader()); }),
              SaveFailureText(dir + "none/x.wav", ENOENT).ToStr());
    EXPECT_EQ(ErrorOf([&] { w.AppendData(block.data(), 1); }), "WavFile not ready for writing");
}

namespace {

// Conversations and frames of a test's own.
class Rows : public rpt::VoiceRows
{
public:
    struct Conv
    {
        HdrVoiceA h;
        std::vector<FrameVoiceA> frames;
    };
    std::vector<Conv> m_Conv;
    bool Select(const DBTime& from, const DBTime& to, int32_t lift, int seconds) override
    {
        m_Hdr.clear();
        for (const Conv& c : m_Conv)
            if (c.h.CodLift == lift && from <= c.h.DatBeg && c.h.DatBeg <= to && c.h.TotFrame >= seconds * 1000 / 120)
                m_Hdr.push_back(c.h);
        m_Next = 0;
        return true;
    }
    bool Next(HdrVoiceA& row, DBString& user) override
    {
        if (m_Next >= m_Hdr.size())
            return false;
        row = m_Hdr[m_Next++];
        user = L"Иванова";
        return true;
    }
    bool Frames(int32_t conversation) override
    {
        m_Frames.clear();
        for (const Conv& c : m_Conv)
            if (c.h.CodHdrVoice == conversation)
                m_Frames = c.frames;
        m_NextFrame = 0;
        return true;
    }
    bool NextFrame(FrameVoiceA& row) override
    {
        if (m_NextFrame >= m_Frames.size())
            return false;
        row = m_Frames[m_NextFrame++];
        return true;
    }

private:
    std::vector<HdrVoiceA> m_Hdr;
    size_t m_Next = 0;
    std::vector<FrameVoiceA> m_Frames;
    size_t m_NextFrame = 0;
};

HdrVoiceA Hdr(int key, int lift, const DBTime& at, int frames)
{
    HdrVoiceA h;
    h.CodHdrVoice = key;
    h.CodLift = lift;
    h.CodUser = 1;
    h.DatBeg = at;
    h.TotFrame = frames;
    return h;
}

// A frame row whose four codec frames start with these kinds.
FrameVoiceA Frame(int key, int number, std::array<int, 4> kinds)
{
    FrameVoiceA f;
    f.CodHdrVoice = key;
    f.NumFrame = number;
    for (size_t k = 0; k < 4; ++k)
        f.Frame[k * 24] = static_cast<unsigned char>(kinds[k]);
    return f;
}

}  // namespace

TEST(SavedVoiceExport, RecordsFilesAndTheFramesKinds)
{
    ModelCore model(2);
    const std::vector<CLiftB*> lifts = model.Lifts();
    const DBTime day(2024, 3, 5, 0, 0, 0);
    Rows rows;
    // Lift 1: two conversations in the same second (keys 10 and 11), lengths 8 and 9 rows;
    // lift 2: 500 rows, of which rows 1, 2 and 5 are stored; one before the period.
    rows.m_Conv.push_back({Hdr(10, 1, DBTime(2024, 3, 5, 14, 7, 9), 8), {Frame(10, 1, {0, 1, 2, 3})}});
    rows.m_Conv.push_back({Hdr(11, 1, DBTime(2024, 3, 5, 14, 7, 9), 9), {}});
    rows.m_Conv.push_back(
        {Hdr(12, 2, DBTime(2024, 3, 5, 23, 0, 0), 500),
         {Frame(12, 1, {3, 3, 3, 3}), Frame(12, 2, {3, 3, 3, 3}), Frame(12, 5, {3, 3, 3, 3})}});
    rows.m_Conv.push_back({Hdr(13, 2, DBTime(2024, 3, 4, 23, 59, 59), 500), {}});

    tavrtest::ScopedHome home;
    const std::string wav = home.Path() + "/wav/";
    std::filesystem::create_directories(wav);
    CG723Decoder decoder;
    RunFile run(lifts, day, day);
    rpt::VoiceWork(run.R, rows, decoder, wav, 0);
    const std::string addr1 = lifts[0]->FullAdr().ToStr(), addr2 = lifts[1]->FullAdr().ToStr();
    EXPECT_EQ(run.Text(),
              "$1;1$2;" + addr1 + "$3;05.03.2024 14:07:09 $4;0$5;W0000001_20240305_140709.wav$6;Иванова@\n"
              "$1;2$2;" + addr1 + "$3;05.03.2024 14:07:09 $4;1$5;W0000001_20240305_140709_11.wav$6;Иванова@\n"
              "$1;3$2;" + addr2 + "$3;05.03.2024 23:00:00 $4;60$5;W0000002_20240305_230000.wav$6;Иванова@\n");
    EXPECT_EQ(run.R.Records, 3);

    // One decoded quarter and three fill-in blocks.
    const std::string first = Bytes(wav + "W0000001_20240305_140709.wav");
    ASSERT_EQ(first.size(), 44u + 960u * 2);
    const auto& fill = rpt::FillInBlock();
    const std::string fillBytes(reinterpret_cast<const char*>(fill.data()), 480);
    for (size_t k = 1; k < 4; ++k)
        EXPECT_EQ(first.substr(44 + k * 480, 480), fillBytes) << k;
    EXPECT_EQ(Bytes(wav + "W0000001_20240305_140709_11.wav"), Header(0));
    // Rows 1, 2 and 5: 2880 samples, nothing for the gap.
    EXPECT_EQ(Bytes(wav + "W0000002_20240305_230000.wav").substr(0, 44), Header(2880 * 2));

    // The fill-in block: even values within -6..6, 154 zeros, its known start.
    int zeros = 0;
    for (int16_t v : fill) {
        EXPECT_TRUE(v % 2 == 0 && v >= -6 && v <= 6) << v;
        zeros += v == 0;
    }
    EXPECT_EQ(zeros, 154);
    EXPECT_EQ(fill[1], -4);
    EXPECT_EQ(fill[15], -4);

    // A minimum of 10 s leaves out the short ones (83 rows and more stay); no WAV folder:
    // each conversation is listed with its error record after it.
    RunFile noDir(lifts, day, day);
    rpt::VoiceWork(noDir.R, rows, decoder, home.Path() + "/missing/", 10);
    EXPECT_EQ(noDir.Text(), "$1;1$2;" + addr2 +
                                "$3;05.03.2024 23:00:00 $4;60$5;W0000002_20240305_230000.wav$6;Иванова@\n"
                                "$5;" + RepStrmW::Escape(SaveFailureText(home.Path() + "/missing/W0000002_20240305_230000.wav",
                                                                         ENOENT)
                                                             .ToStr()) +
                                "@\n");
}
