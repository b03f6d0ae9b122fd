// The V7 programmer as the firmware mass loader runs it: the real process with the unit's
// address, port and node on its command line, the key in its environment and an image to
// load; its exit status read when it ends.
#include "LiftUnit.h"
#include "support/TestHome.h"
#include "testsupport/FirmwareImage.h"
#include "testsupport/RunProgram.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace {

const char* const kKey = "00112233445566778899AABBCCDDEEFF";

// Unit 4321 running version 1.2.2 from page 1, its key in the environment for the programs.
std::unique_ptr<CLiftUnit> StartUnit()
{
    CLiftUnitOptions o;
    o.node = 4321;
    o.restartMs = 200;
    o.key.Set(DBString(kKey).c_str());
    auto unit = std::make_unique<CLiftUnit>(o);
    tooltest::ImageSpec old;
    old.version[3] = 2;
    {
        std::lock_guard lk(unit->Iap().m_Mutex);
        unit->Iap().Install(1, tooltest::MakeImage(old), true);
    }
    unit->Start();
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    return unit;
}

TEST(IdrellanProcess, ANewerImageEndsWithOneAndABadOneWithMinusOne)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    const std::unique_ptr<CLiftUnit> started = StartUnit();
    CLiftUnit& unit = *started;
    const std::string program = std::string(TAVR_BINARY_DIR) + "/Idrellan/Idrellan";
    const std::vector<std::string> link = {"-l::1", "-h" + std::to_string(unit.Port()), "-i4321", "-d0"};
    auto run = [&](const tooltest::ImageSpec& s) {
        std::vector<std::string> args = link;
        args.push_back("-m" + tooltest::WriteImage(home.Path() + "/fw.b05", s));
        return tooltest::RunProgram(program, args);
    };
    const std::string log = home.Path() + "/TAVR/logs/Idrellan/bad/C0000001.log";
    EXPECT_EQ(run(tooltest::ImageSpec()), 1) << tavrtest::ReadFile(log);
    {
        std::lock_guard lk(unit.Iap().m_Mutex);
        EXPECT_EQ(unit.Iap().m_Current, 2);
    }
    tooltest::ImageSpec bad;
    bad.size = 1000;
    EXPECT_EQ(run(bad), 255);
    EXPECT_EQ(tavrtest::ReadFile(log).find("00112233"), std::string::npos);
    ::unsetenv("TAVR_UNIT_KEY");
    unit.Stop();
}

// A script that starts a batch run reads its outcome from one line on the standard error,
// with its cause, in the program's language; a pipe, a device or a folder given as the image
// ends the run at once.
TEST(IdrellanProcess, EachBatchRunTellsItsOutcomeAndCauseInOneLine)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    const std::unique_ptr<CLiftUnit> started = StartUnit();
    CLiftUnit& unit = *started;
    const std::string dir = home.Path();
    ASSERT_EQ(::mkfifo((dir + "/pipe.b05").c_str(), 0600), 0);
    tooltest::ImageSpec fresh;
    fresh.size = 4096;
    tooltest::ImageSpec model;
    model.typ = 0x1002;
    tooltest::ImageSpec odd;
    odd.size = 1000;
    struct Case
    {
        const char* what;
        std::string image;
        bool enu;
        std::function<void()> stage;
        int code;
        std::string line;  // what the one line says after "Idrellan 4321.0: "
        // When given, the line only begins with `line` and ends with this (a silent unit: the
        // page's request or the link, whichever gives up first, and the unit named).
        std::string ends = {};
        std::string address = "-l::1";  // the unit as the command line gives it
    };
    const std::string silentUnit =
        ": ЛБ 4321 (::1, порт " + std::to_string(unit.Port()) + ") не ответил: проверьте адрес, порт и ключ";
    // An IPv4 address is named as the person typed it.
    const std::string silentIPv4 =
        ": ЛБ 4321 (127.0.0.1, порт " + std::to_string(unit.Port()) + ") не ответил: проверьте адрес, порт и ключ";
    auto version = [&dir](const char* name, int v) {
        tooltest::ImageSpec s;
        s.size = 4096;
        s.version[3] = v;
        return tooltest::WriteImage(dir + "/" + name, s);
    };
    auto silent = [&unit] {
        std::lock_guard lk(unit.Iap().m_Mutex);
        unit.Iap().m_SilentAfter = 2;
    };
    const Case cases[] = {
        {"loaded", tooltest::WriteImage(dir + "/new.b05", fresh), false, {}, 1, "прошивка загружена и активирована"},
        {"the same again", dir + "/new.b05", false, {}, 3, "прошивка не загружена: в устройстве эта версия или новее"},
        {"another model", tooltest::WriteImage(dir + "/model.b05", model), true, {}, 2,
         "load failed: Firmware for another type or model of device, need 14.0.4097, in file 14.0.4098"},
        {"a pipe", dir + "/pipe.b05", false, {}, 255,
         "не запущено: Не обычный файл (канал, устройство или папка): " + dir + "/pipe.b05"},
        {"a folder", dir, true, {}, 255, "not started: Not a regular file (a pipe, device or folder): " + dir},
        {"cut short", tooltest::WriteImage(dir + "/odd.b05", odd), false, {}, 255,
         "не запущено: Длина файла образа микропрограммы не кратна 32"},
        {"the link lost", tooltest::WriteImage(dir + "/newer.b05", [] {
             tooltest::ImageSpec s;
             s.size = 4096;
             s.version[3] = 9;
             return s;
         }()),
         false, silent, 3, "прошивка не загружена: ", silentUnit},
        {"the link lost at an IPv4 address", version("v8.b05", 8), false, silent, 3, "прошивка не загружена: ",
         silentIPv4, "-l127.0.0.1"},
        // A name is resolved once and the unit at its address is loaded; one that does not
        // resolve ends the run before any link, told with the option and what was typed.
        {"the unit by name", version("v7.b05", 7), false, {}, 1, "прошивка загружена и активирована", {}, "-llocalhost"},
        {"a name that does not resolve", version("v6.b05", 6), true, {}, 255,
         "not started: Option -l: the value \"myhost.invalid\" is neither an IPv4 or IPv6 address nor a host name "
         "that resolves",
         {}, "-lmyhost.invalid"},
    };
    const std::string program = std::string(TAVR_BINARY_DIR) + "/Idrellan/Idrellan";
    for (const Case& c : cases) {
        if (c.stage)
            c.stage();
        std::vector<std::string> args;
        if (c.enu)
            args.push_back("enu");
        for (const std::string& a : {c.address, "-h" + std::to_string(unit.Port()), std::string("-i4321"),
                                     std::string("-d0"), "-m" + c.image})
            args.push_back(a);
        const std::string err = dir + "/err.txt";
        EXPECT_EQ(tooltest::RunProgram(program, args, 120000, err), c.code) << c.what;
        std::istringstream in(tavrtest::ReadFile(err));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            if (l.rfind("Idrellan 4321.0: ", 0) == 0)
                lines.push_back(l.substr(17));
        if (c.ends.empty()) {
            EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.what;
        } else {
            ASSERT_EQ(lines.size(), 1u) << c.what;
            EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
            EXPECT_TRUE(lines[0].size() >= c.ends.size() &&
                        lines[0].compare(lines[0].size() - c.ends.size(), c.ends.size(), c.ends) == 0)
                << lines[0];
        }
        // The unit answers again, restarted, for the next run.
        {
            std::lock_guard lk(unit.Iap().m_Mutex);
            unit.Iap().m_SilentAfter = -1;
        }
        unit.SetSilent(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ::unsetenv("TAVR_UNIT_KEY");
    unit.Stop();
}

}  // namespace
