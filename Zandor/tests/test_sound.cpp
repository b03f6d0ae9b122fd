// The console's sound thread: a file played once or repeated until stopped, a second
// request replacing the first, and failed plays in the error log. The device is the audio
// library's recording stand-in.

#include "audio/WavPlay.h"
#include "audiotest/FakePcm.h"
#include "audiotest/WaitUntil.h"
#include "audiotest/WavBytes.h"
#include "base/PoolThread.h"
#include "sound/SoundThread.h"
#include "support/ZandorTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using audiotest::Bytes;

using audiotest::WaitUntil;

using audiotest::Samples;
using audiotest::WavHeader;
using audiotest::WavSpec;

// Runs CSoundThread against a fake PCM device that records what is written to it. A test writes a
// WAV into a temporary folder, starts a play, waits until the device or the log shows the expected
// result, and then checks the recorded bytes, opens and closes. Sound() creates the thread object
// on first use and routes its error lines into m_Log, which Log() copies under a mutex. The
// shipped files are instead played directly through the static PlaySound.
class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string templ = (std::filesystem::temp_directory_path() / "zandor-sound-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        // mkdtemp replaces the X's inside templ itself, so the folder name is known only after the
        // call.
        m_Dir = templ;
        m_Fake = m_Pcm.state;
        CWavPlay::SetDevice("test-out");
    }
    void TearDown() override
    {
        // The order matters: the sound object goes first because it holds a pointer to the pool,
        // then the pool stops, and the folder is removed last, when no play can still be reading
        // from it.
        m_Sound.reset();
        m_Pool.Stop();
        CWavPlay::SetDevice("pulse");
        std::filesystem::remove_all(m_Dir);
    }

    std::string WriteWav(const std::string& name, const WavSpec& s, const Bytes& data)
    {
        std::string path = m_Dir + "/" + name;
        // The header is built from the data size, so it has to come before the data. A file that
        // cannot be opened fails the test, yet its path is still returned.
        Bytes all = WavHeader(s, data.size());
        all.insert(all.end(), data.begin(), data.end());
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f != nullptr)
        {
            std::fwrite(all.data(), 1, all.size(), f);
            std::fclose(f);
        }
        return path;
    }

    CSoundThread& Sound()
    {
        if (!m_Sound)
            m_Sound = std::make_unique<CSoundThread>(&m_Pool, [this](const DBString& line) {
                std::lock_guard lk(m_LogMutex);
                m_Log.push_back(line);
            });
        return *m_Sound;
    }
    std::vector<std::wstring> Log()
    {
        std::lock_guard lk(m_LogMutex);
        return m_Log;
    }

    std::string m_Dir;
    audiotest::ScopedFakePcm m_Pcm;
    std::shared_ptr<audiotest::FakePcmState> m_Fake;
    BasePoolThread m_Pool{"ZandorApp"};
    // Holds a pointer to m_Pool and a callback that uses m_LogMutex and m_Log. Those two are
    // declared later and so destroyed earlier, which is why TearDown resets this member
    // explicitly.
    std::unique_ptr<CSoundThread> m_Sound;
    std::mutex m_LogMutex;
    std::vector<std::wstring> m_Log;
};

TEST_F(SoundTest, SoundThreadPlaysOnceOrRepeatsUntilStopped)
{
    // The two contents must differ, or the check at the end could not tell which file was played.
    const Bytes a = Samples(2 * 800, 1);
    const Bytes b = Samples(2 * 800, 2);
    const std::string pathA = WriteWav("a.wav", {}, a);
    const std::string pathB = WriteWav("b.wav", {}, b);
    // Slows the fake device so that a play lasts long enough for the test to stop or replace it
    // midway.
    m_Fake->writeDelay = 2ms;

    // Once.
    Sound().PlaySoundAsync(pathA, false);
    ASSERT_TRUE(WaitUntil([&] { return m_Fake->ByteCount() == a.size(); }));
    // The count is already right at this point; the pause gives an unwanted second pass time to
    // show itself.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_Fake->ByteCount(), a.size());
    EXPECT_EQ(m_Fake->opens, 1);

    // Repeated until stopped.
    m_Fake->Reset();
    m_Fake->writeDelay = 2ms;
    Sound().PlaySoundAsync(pathA, true);
    ASSERT_TRUE(WaitUntil([&] { return m_Fake->ByteCount() >= 3 * a.size(); }));
    Sound().PlaySoundStop();
    EXPECT_FALSE(Sound().IsRepeat());
    // The stop is taken on the sound thread: the write under way may still end, and the
    // device is closed after it. Once it is closed nothing more is written.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lk(m_Fake->m);
        return m_Fake->opens == m_Fake->closes;
    }));
    const int writes = m_Fake->Writes();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_Fake->Writes(), writes);
    {
        std::lock_guard lk(m_Fake->m);
        EXPECT_EQ(m_Fake->opens, m_Fake->closes);
        // Only whole passes are compared, since the stop may cut the last one short. With a file
        // of 1600 bytes and 4000 recorded, the passes at 0 and 1600 are checked and the last 800
        // bytes are left out.
        for (size_t i = 0; i + a.size() <= m_Fake->bytes.size(); i += a.size())
            EXPECT_TRUE(std::equal(a.begin(), a.end(), m_Fake->bytes.begin() + static_cast<long>(i)));
    }

    // A second request replaces the first.
    m_Fake->Reset();
    m_Fake->writeDelay = 2ms;
    Sound().PlaySoundAsync(pathA, true);
    ASSERT_TRUE(WaitUntil([&] { return m_Fake->ByteCount() >= a.size(); }));
    Sound().PlaySoundAsync(pathB, false);
    // Taken after the second request has returned; from here exactly one pass of b is expected.
    const size_t before = m_Fake->ByteCount();
    ASSERT_TRUE(WaitUntil([&] { return m_Fake->ByteCount() == before + b.size(); }));
    std::this_thread::sleep_for(50ms);
    std::lock_guard lk(m_Fake->m);
    EXPECT_EQ(m_Fake->bytes.size(), before + b.size());
    EXPECT_TRUE(std::equal(b.begin(), b.end(), m_Fake->bytes.begin() + static_cast<long>(before)));
    EXPECT_TRUE(Log().empty());
}

TEST_F(SoundTest, FailedPlaysOfTheSoundThreadGoToTheErrorLog)
{
    const std::string missing = m_Dir + "/gone.wav";
    Sound().PlaySoundAsync(missing, true);
    ASSERT_TRUE(WaitUntil([&] { return Log().size() >= 2; }));
    // A failed play writes two lines, the file and the reason. The pause lets a repeated attempt
    // add more before the count is checked.
    std::this_thread::sleep_for(20ms);
    auto log = Log();
    ASSERT_EQ(log.size(), 2u);  // no endless repeat of a failing file
    EXPECT_EQ(log[0], DBString("Error play ") + missing.c_str());
    EXPECT_EQ(log[1].rfind(L"fopen", 0), 0u);

    const std::string twelve = WriteWav("12.wav", {1, 8000, 12}, Samples(300));
    Sound().PlaySoundAsync(twelve, false);
    ASSERT_TRUE(WaitUntil([&] { return Log().size() >= 4; }));
    log = Log();
    EXPECT_EQ(log[2], DBString("Error play ") + twelve.c_str());
    EXPECT_EQ(log[3], L"bad PCM format");
    // Covers both plays: neither the missing file nor the 12-bit one got as far as opening the
    // device.
    EXPECT_EQ(m_Fake->opens, 0);
}

// The sound files the build makes for the console: each one its player takes whole, of a
// length a person hears (the bell a little over a second), and not silence.
TEST_F(SoundTest, TheShippedSoundFilesPlayWhole)
{
    struct Case
    {
        const char* name;
        double minSeconds, maxSeconds;
    };
    for (const Case& c : {Case{"ringin.wav", 1.0, 2.5}, Case{"alarm.wav", 0.5, 2.5}, Case{"warn.wav", 0.3, 2.0},
                          Case{"stunned.wav", 0.3, 2.0}})
    {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(TAVR_BINARY_DIR) + "/data/Zandor/" + c.name;
        m_Fake->Reset();
        // This call returns when the play is over, so the recording is read without waiting.
        ASSERT_TRUE(CSoundThread::PlaySound(path.c_str()));
        EXPECT_EQ(m_Fake->format, SND_PCM_FORMAT_S16_LE);
        EXPECT_EQ(m_Fake->channels, 1u);
        EXPECT_EQ(m_Fake->rate, 22050u);
        const std::string file = zandortest::ReadFile(path);
        ASSERT_GT(file.size(), 44u);
        // A plain WAV header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the
        // data chunk's head. The rest must reach the device, so an extra chunk in the file would
        // fail here.
        EXPECT_EQ(m_Fake->bytes.size(), file.size() - 44);
        // Two bytes a sample on one channel, so 44100 bytes last one second.
        const double seconds = static_cast<double>(m_Fake->bytes.size()) / 2 / 22050;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        int loudest = 0;
        // Joins two bytes, low one first, and the cast restores the sign: 0x18 and 0xFC give
        // 0xFC18, which is -1000 and counts as 1000.
        for (size_t i = 0; i + 1 < m_Fake->bytes.size(); i += 2)
            loudest = std::max(loudest, std::abs(static_cast<int16_t>(m_Fake->bytes[i] | m_Fake->bytes[i + 1] << 8)));
        EXPECT_GT(loudest, 8000);
    }
}

}  // namespace
