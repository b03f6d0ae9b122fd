// The console's error log writes a line that keeps coming back once per 5 minutes, whoever
// writes it: the alert sounds failing on a machine without a sound device, the pool's
// messages, the plain text writers and the error writers alike. Before, only the error
// writers were filtered and a missing sound device wrote its line on every alert.
#include "ZandorCore.h"
#include "ZandorLogs.h"
#include "support/ZandorTestSupport.h"
#include "voice/ConsoleVoice.h"

#include "audio/WavPlay.h"
#include "base/PoolProc.h"
#include "support/LogRepeats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A console started in a temporary HOME.
class BadLogRepeats : public ::testing::Test
{
protected:
    zandortest::TempHome home;
    CZandorCore zc;

    void SetUp() override
    {
        zandortest::ResetStringTables();
        const char* argv[] = {"/opt/Zandor"};
        zc.Start(1, argv, "C.UTF-8");
    }
    void TearDown() override { zandortest::ResetStringTables(); }

    std::string Written()
    {
        zc.BadLog->Close();
        return tavrtest::FolderText(home.Path() + "/TAVR/logs/Zandor/bad");
    }
};

}  // namespace

TEST_F(BadLogRepeats, EveryWriterOfTheErrorLogStandsOncePerInterval)
{
    CBadLog& log = *zc.BadLog;
    std::vector<tavrtest::LogWriter> writers = tavrtest::BaseLogWriters(log);
    writers.push_back({"boxless line", [&] { log.Put(DBString(L"boxless line"), false); }});
    writers.push_back({"error line: 9 - ", [&] { log.PutErr(L"error line", 9, false); }});
    writers.push_back({"pool line", [&] { zc.Pool->PutLog("pool line"); }});
    tavrtest::WriteAcrossInterval(log, writers);
    // An event stands each time it happens: the main frame built again for another view.
    for (int i = 0; i < 3; ++i)
        log.PutEvent("Main frame: 12 lifts");

    const std::string text = Written();
    for (const auto& w : writers)
        EXPECT_EQ(tavrtest::Occurrences(text, w.line), 2u) << w.line;
    EXPECT_EQ(tavrtest::Occurrences(text, "Main frame: 12 lifts"), 3u);
}

TEST_F(BadLogRepeats, AlertSoundWithoutADeviceIsLoggedOncePerInterval)
{
    // The console's own alert sounds, played through its voice layer on a device that
    // does not exist.
    CWavPlay::SetDevice("tavr-no-such-device");
    CConsoleVoice::Env env;
    env.log = zc.BadLog.get();
    env.pool = zc.Pool.get();
    env.soundFolder = home.Path() + "/sounds/";
    std::filesystem::create_directories(env.soundFolder);
    {
        CConsoleVoice voice(std::move(env));
        CSound& sound = voice.Sound();
        sound.Start();
        tavrtest::WriteAcrossInterval(*zc.BadLog, {{"", [&] { sound.Play(CSound::soundRing); }}});
        sound.Stop();
    }
    CWavPlay::SetDevice("pulse");

    const std::string text = Written();
    EXPECT_EQ(tavrtest::Occurrences(text, "Error play " + home.Path() + "/sounds/ringin.wav"), 2u) << text;
}
