// Starting the service tools, the dispatcher monitor and the camera command for a lift.
// Stub programs on a temporary PATH record their arguments and the secrets they find in
// their environment.
#include "lift/LiftLaunch.h"
#include "test_lift_menu_support.h"
#include "ui/MessageBox.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using namespace lifttest;
namespace fs = std::filesystem;

namespace {

// Lift 1001 of the fixture must carry this same key: the tests that start tools for it compare the
// stub's TAVR_UNIT_KEY with this text without setting the key themselves.
const char* const s_Key = "00112233445566778899AABBCCDDEEFF";

// Programs named after the tools, each a shell script that writes its arguments (NUL
// separated, its own name first) and the secret variables it sees, then renames the record
// into place so that a reader never sees half of it.
class StubPath
{
public:
    // What one run of a stub saw. argv[0] is the stub's own base name. env holds the text
    // "<unset>" for a variable that was absent, so an absent variable can be told from one that is
    // set but empty.
    struct Record
    {
        std::vector<std::string> argv;
        std::map<std::string, std::string> env;
    };

    explicit StubPath(const std::vector<std::string>& names)
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array, not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zandor-launch-XXXXXX";
        m_Dir = mkdtemp(tmpl);
        fs::create_directories(m_Dir + "/bin");
        fs::create_directories(m_Dir + "/out");
        // The process number in the file name keeps two runs of one program apart. The .args file
        // is complete before the rename makes the .env file appear, so whoever sees the .env file
        // can read both.
        const std::string script =
            "#!/bin/sh\n"
            "f=\"$STUB_OUT/$(basename \"$0\").$$\"\n"
            "{ printf '%s\\0' \"$(basename \"$0\")\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$f.args\"\n"
            "{ printf 'TAVR_UNIT_KEY=%s\\n' \"${TAVR_UNIT_KEY-<unset>}\";"
            "  printf 'TAVR_PASSWORD=%s\\n' \"${TAVR_PASSWORD-<unset>}\";"
            "  printf 'STUB_KEEP=%s\\n' \"${STUB_KEEP-<unset>}\"; } > \"$f.tmp\"\n"
            "mv \"$f.tmp\" \"$f.env\"\n";
        for (const std::string& n : names)
        {
            std::string path = m_Dir + "/bin/" + n;
            // The temporary stream closes the file at the end of this statement, so the script is
            // fully written before it is made executable and started.
            std::ofstream(path) << script;
            chmod(path.c_str(), 0755);
        }
        const char* old = std::getenv("PATH");
        m_OldPath = old ? old : "";
        // The stub folder comes first, so that a stub wins over an installed program of the same
        // name. The old PATH has to follow, because the script itself needs basename and mv.
        setenv("PATH", (m_Dir + "/bin:" + m_OldPath).c_str(), 1);
        // The scripts learn the output folder from their environment, so records arrive only if
        // the launcher hands the ordinary variables on.
        setenv("STUB_OUT", (m_Dir + "/out").c_str(), 1);
    }
    ~StubPath()
    {
        setenv("PATH", m_OldPath.c_str(), 1);
        unsetenv("STUB_OUT");
        // With an error code remove_all reports a failed removal instead of throwing, which a
        // destructor must not do.
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    // Waits for n records (at most 10 s) and returns them; each is taken away.
    std::vector<Record> Take(size_t n)
    {
        // May return fewer than n records after the timeout, or more than n if more are ready.
        // They come in directory order, not in order of starting, so a caller that expects several
        // has to sort them. With n of 0 it does not wait at all and takes what is there.
        std::vector<Record> out;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until && Done().size() < n)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Done() returns a finished list, so deleting files in the loop body does not disturb a
        // directory walk in progress.
        for (const std::string& base : Done())
        {
            Record r;
            std::string args = zandortest::ReadFile(base + ".args");
            // Each argument ends with a NUL, the last one too: "camview\0kept\0" gives "camview"
            // and "kept". An empty argument gives an empty string, and spaces, quotes and newlines
            // inside an argument survive.
            size_t start = 0;
            for (size_t i = 0; i < args.size(); ++i)
                if (args[i] == '\0')
                {
                    r.argv.push_back(args.substr(start, i - start));
                    start = i + 1;
                }
            // Each line is cut at its first '=', so a value that contains '=' stays whole.
            std::ifstream env(base + ".env");
            for (std::string line; std::getline(env, line);)
                r.env[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
            out.push_back(r);
            fs::remove(base + ".args");
            fs::remove(base + ".env");
        }
        return out;
    }
    // One record, or an empty one when none arrived.
    Record TakeOne()
    {
        // The count is checked with EXPECT, so the test goes on after a failure. A caller that
        // indexes into argv must first assert its size, since the empty record has none.
        std::vector<Record> v = Take(1);
        EXPECT_EQ(v.size(), 1u);
        return v.empty() ? Record() : v[0];
    }

    const std::string& Dir() const { return m_Dir; }

private:
    std::vector<std::string> Done() const
    {
        // Only the .env file marks a finished record; a .tmp file is still being written. The stem
        // drops just the last extension, so "Pellick.812.env" gives the base
        // ".../out/Pellick.812", to which Take adds both extensions again.
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(m_Dir + "/out"))
            if (e.path().extension() == ".env")
                v.push_back((e.path().parent_path() / e.path().stem()).string());
        return v;
    }

    // The root of bin (the stubs) and out (their records); the object owns it and deletes it at
    // the end.
    std::string m_Dir;
    std::string m_OldPath;
};

// Every program the tests start must be named here, otherwise the search goes on to the rest of
// the PATH. The last one stands for the camera viewer that the administrator's command names.
const std::vector<std::string> s_Tools = {"Sorvane", "Pellick", "Vassen",   "Wrenlo", "Ambrel",
                                          "Tessarine", "Idrellan", "Idrell", "Kordale", "camview"};

// GoogleTest builds a new object for each test, so the stubs member exists before SetUp and goes
// after TearDown. Each test thus has its own folder, and no record of one test is taken by
// another.
class LiftLaunch : public LiftFixture
{
protected:
    void SetUp() override
    {
        LiftFixture::SetUp();
        // The list of lifts with a running tool is shared by the whole process. Without this, a
        // lift recorded by an earlier test would make the IsToolLift checks fail.
        CLaunch::ClearToolLifts();
        // Secrets of the console's own environment never reach a started program.
        setenv("TAVR_UNIT_KEY", "CONSOLE-KEY", 1);
        setenv("TAVR_PASSWORD", "console-password", 1);
        // A harmless variable as the counterpart: it must arrive, which shows that the launcher
        // removes the secrets and not the whole environment.
        setenv("STUB_KEEP", "kept", 1);
    }
    void TearDown() override
    {
        unsetenv("TAVR_UNIT_KEY");
        unsetenv("TAVR_PASSWORD");
        unsetenv("STUB_KEEP");
        LiftFixture::TearDown();
    }
    // The expected address is built by the lift itself, so it follows any change the test makes to
    // the lift's name.
    std::string Adr(CLift* l) { return l->AdrNoID().ToStr(); }

    StubPath stubs{s_Tools};
};

using Argv = std::vector<std::string>;

// Each tool goes through the console's relay, so it gets the lift's database number 1001 and the
// relay port 40123. LoadProgIAP belongs here only because the fixture's unit port is 0; with port,
// node and key set it starts another program.
TEST_F(LiftLaunch, RelayToolsGetLiftAndRelayPortInBothLanguages)
{
    struct Case
    {
        int (*op)(CLift&);
        Argv expected;
    };
    const Case cases[] = {
        {&CLiftTools::LoadNVRAM, {"Sorvane", "-i1001", "-p40123"}},
        {&CLiftTools::LoadTerm, {"Pellick", "-i1001", "-v40123"}},
        {&CLiftTools::LoadDovrin, {"Vassen", "-i1001", "-v40123"}},
        {&CLiftTools::LoadWrenlo, {"Wrenlo", "-i1001", "-v40123"}},
        {&CLiftTools::LoadProgIAP, {"Idrell", "-i1001", "-p40123"}},  // unit port 0
        {&CLiftTools::LoadBattery, {"Ambrel", "-i1001", "-p40123", "-l" + Adr(l1)}},
    };
    for (bool english : {false, true})
        for (const Case& c : cases)
        {
            g_StringENU = english;
            EXPECT_EQ(c.op(*l1), 1);
            StubPath::Record r = stubs.TakeOne();
            Argv expected = c.expected;
            // The language word goes directly after the program name and before every option.
            if (english)
                expected.insert(expected.begin() + 1, "enu");
            EXPECT_EQ(r.argv, expected);
            // A relay tool gets no key, not even the console's own. If the stub had written no
            // such line, operator[] would give an empty string, which does not equal "<unset>" and
            // so fails the check as well.
            EXPECT_EQ(r.env["TAVR_UNIT_KEY"], "<unset>");
            EXPECT_EQ(r.env["TAVR_PASSWORD"], "<unset>");
            EXPECT_EQ(r.env["STUB_KEEP"], "kept");
        }
    // The language is a global and would stay English for the tests that follow.
    g_StringENU = false;
    // Starting through the relay records the lift by its database number; lift 1002 was not
    // started and must not appear.
    EXPECT_TRUE(CLaunch::IsToolLift(1001));
    EXPECT_FALSE(CLaunch::IsToolLift(1002));
}

TEST_F(LiftLaunch, RelayAndPortsAreReadAtTheCall)
{
    liftHost.relayPort = 51000;
    CLiftTools::LoadTerm(*l2);
    EXPECT_EQ(stubs.TakeOne().argv, Argv({"Pellick", "-i1002", "-v51000"}));
    // A second port for the same lift shows that nothing is kept from the first start.
    liftHost.relayPort = 7;
    CLiftTools::LoadTerm(*l2);
    EXPECT_EQ(stubs.TakeOne().argv, Argv({"Pellick", "-i1002", "-v7"}));
}

TEST_F(LiftLaunch, BatteryAddressPassedWholeAndTestRightThroughSetting)
{
    // Quotes, a semicolon and command substitutions in the name: if the command line passed
    // through a shell, these would split the argument or create the files looked for below.
    l1->m_Name = DBString("1\"; touch PWNED; $(touch PWNED2) `x` ;");
    Grant(2);  // setting, without right 15 itself
    CLiftTools::LoadBattery(*l1);
    StubPath::Record r = stubs.TakeOne();
    ASSERT_EQ(r.argv.size(), 5u);
    EXPECT_EQ(r.argv[3], "-lLenina,5,1\"; touch PWNED; $(touch PWNED2) `x` ;");
    EXPECT_EQ(r.argv[4], "-m");
    EXPECT_FALSE(fs::exists("PWNED"));
    EXPECT_FALSE(fs::exists("PWNED2"));

    // The rights are zeroed first, because right 2 from above would still bring the "-m" option.
    // Right 14 alone gives four words: the name, lift, port and address.
    std::fill(std::begin(host.rights), std::end(host.rights), 0u);
    Grant(14);  // viewing the results only
    CLiftTools::LoadBattery(*l1);
    EXPECT_EQ(stubs.TakeOne().argv.size(), 4u);
}

// Tools that connect directly are given the unit's node number (1234) after -i, where the relay
// tools are given the database number (1001). The lift's key replaces the console's own
// TAVR_UNIT_KEY, and the password is removed.
TEST_F(LiftLaunch, DirectToolsGetTheKeyInTheEnvironmentOnly)
{
    host.typServer = 4;
    liftHost.unitPort = 5000;
    CLiftTools::LoadTessaral(*l1);
    StubPath::Record r = stubs.TakeOne();
    EXPECT_EQ(r.argv, Argv({"Tessarine", "-l::ffff:10.0.0.1", "-h5000", "-i1234"}));
    EXPECT_EQ(r.env["TAVR_UNIT_KEY"], s_Key);
    EXPECT_EQ(r.env["TAVR_PASSWORD"], "<unset>");

    CLiftTools::LoadIdrexan(*l1);
    r = stubs.TakeOne();
    EXPECT_EQ(r.argv, Argv({"Idrellan", "-l::ffff:10.0.0.1", "-h5000", "-i1234", "-d0"}));
    EXPECT_EQ(r.env["TAVR_UNIT_KEY"], s_Key);

    CLiftTools::LoadProgIAP(*l1);  // port, node and key all set
    r = stubs.TakeOne();
    EXPECT_EQ(r.argv, Argv({"Idrellan", "-l::ffff:10.0.0.1", "-h5000", "-i1234", "-d0"}));
    // None of these starts uses the relay, so the lift is not recorded for it.
    EXPECT_FALSE(CLaunch::IsToolLift(1001));
}

TEST_F(LiftLaunch, CloudAddsUAndCloudHostLast)
{
    host.typServer = 2;
    liftHost.unitPort = 4997;
    g_StringENU = true;
    CLiftTools::LoadTessaral(*l1);
    EXPECT_EQ(stubs.TakeOne().argv,
              Argv({"Tessarine", "enu", "-l::ffff:10.0.0.1", "-h4997", "-i1234", "-u", "-ccloud.example"}));
    CLiftTools::LoadIdrexan(*l1);
    EXPECT_EQ(stubs.TakeOne().argv,
              Argv({"Idrellan", "enu", "-l::ffff:10.0.0.1", "-h4997", "-i1234", "-d0", "-u", "-ccloud.example"}));
    g_StringENU = false;
}

// Before the console knows its server's address (a cloud-only console, say) the tools are
// started without an address option, which they would refuse empty.
TEST_F(LiftLaunch, NoServerAddressYetLeavesTheAddressOptionOut)
{
    host.typServer = 2;
    liftHost.unitPort = 4997;
    // Only the -l option disappears; the others keep their order and values.
    liftHost.serverAddr.clear();
    CLiftTools::LoadTessaral(*l1);
    EXPECT_EQ(stubs.TakeOne().argv, Argv({"Tessarine", "-h4997", "-i1234", "-u", "-ccloud.example"}));
    CLiftTools::LoadIdrexan(*l1);
    EXPECT_EQ(stubs.TakeOne().argv, Argv({"Idrellan", "-h4997", "-i1234", "-d0", "-u", "-ccloud.example"}));
}

// A lift without a node gives -i0, and its missing key is sent as 32 zeros. The variable is still
// set, so the tool does not see the console's own key. LoadProgIAP differs: without node or key it
// turns to the relay tool.
TEST_F(LiftLaunch, LiftWithoutNodeOrKeyStillStartsConfigurator)
{
    host.typServer = 3;
    liftHost.unitPort = 4996;
    CLiftTools::LoadTessaral(*l2);
    StubPath::Record r = stubs.TakeOne();
    EXPECT_EQ(r.argv, Argv({"Tessarine", "-l::ffff:10.0.0.1", "-h4996", "-i0"}));
    EXPECT_EQ(r.env["TAVR_UNIT_KEY"], "00000000000000000000000000000000");
}

// ProgIAP only builds the command, so the structures are filled by hand and nothing is started.
// The first check has all three conditions met; each row then takes away one of them.
TEST(LiftLaunchChoice, ProgrammerNeedsPortNodeAndKey)
{
    CLaunchLift l;
    l.idDB = 9;
    l.node = 5;
    l.key = s_Key;
    CLaunchConsole c;
    c.unitPort = 5000;
    c.relayPort = 3;
    EXPECT_EQ(CLaunchArgs::ProgIAP(l, c).program, "Idrellan");
    struct Case
    {
        const char* name;
        int unitPort, node;
        const char* key;
    };
    const Case idrell[] = {
        {"Disp connection: unit port 0", 0, 5, s_Key},
        {"no node", 5000, 0, s_Key},
        {"all-zero key", 5000, 5, "00000000000000000000000000000000"},
        {"no key text", 5000, 5, ""},
    };
    for (const Case& k : idrell)
    {
        // Every row sets all three fields, so the condition removed by one row is back in the
        // next.
        c.unitPort = k.unitPort;
        l.node = k.node;
        l.key = k.key;
        CLaunchCmd cmd = CLaunchArgs::ProgIAP(l, c);
        EXPECT_EQ(cmd.Argv(), Argv({"Idrell", "-i9", "-p3"})) << k.name;
        EXPECT_TRUE(cmd.env.empty()) << k.name;
    }
}

TEST_F(LiftLaunch, MissingProgramIsReportedAndNothingRecorded)
{
    fs::remove(stubs.Dir() + "/bin/Sorvane");
    // The PATH is narrowed to the stub folder, so that a program of the same name installed on the
    // machine is not found instead. The destructor of StubPath puts the old PATH back.
    setenv("PATH", (stubs.Dir() + "/bin").c_str(), 1);
    // Takes the place of the real message boxes while it lives and keeps their texts, so the test
    // does not stop to wait for a click.
    TavrMessageBoxScript boxes;
    EXPECT_EQ(CLiftTools::LoadNVRAM(*l1), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), wxString::FromUTF8("Не удалось запустить программу \"Sorvane\": она не установлена "
                                                   "или не найдена в путях поиска (PATH)."));
    EXPECT_EQ(boxes.Calls()[0].caption, wxString("Zandor"));
    // The lift is recorded only for a start that succeeded.
    EXPECT_FALSE(CLaunch::IsToolLift(1001));
    ASSERT_FALSE(host.log.empty());
    EXPECT_NE(host.log.back().find("Sorvane"), std::string::npos);

    g_StringENU = true;
    CLaunchCmd cmd;
    cmd.program = "Idrell";
    fs::remove(stubs.Dir() + "/bin/Idrell");
    EXPECT_FALSE(CLaunch::Start(cmd));
    EXPECT_EQ(boxes.LastText(), wxString("Cannot start the program \"Idrell\": it is not installed or cannot be "
                                         "found on the search path (PATH)."));
    g_StringENU = false;
}

// ---- dispatcher monitor -----------------------------------------------------------------

class MonitorLaunch : public LiftLaunch
{
protected:
    // Lift 1001 as the launcher sees it, with the rights given.
    CLaunchLift Lift1() { return CLaunchLift::From(*l1); }
    // The values go through the host and FromHost rather than straight into the structure, so
    // reading them is tested too. The result is a copy: a later change of the host needs another
    // call.
    CLaunchConsole Console(int kind, int unitPort, int busPort)
    {
        host.typServer = kind;
        liftHost.unitPort = unitPort;
        liftHost.busUnitPort = busPort;
        return CLaunchConsole::FromHost();
    }
};

TEST_F(MonitorLaunch, FormsByServerKindNodeKeyAndBusPort)
{
    const std::string adr = "-l" + Adr(l1);
    const Argv tail = {"-f-1;1;2", "-w/home/op/TAVR/etc/Zandor/srv_op.xml"};
    // Puts the program name before the options of a row and the common tail after them. The head
    // is taken by value, so each row gets its own list.
    auto with = [&](Argv head) {
        head.insert(head.begin(), "Kordale");
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case
    {
        const char* name;
        int kind, unitPort, busPort, node;
        const char* key;
        char form;
        Argv expected;
        bool keyInEnv;
    };
    // Form A connects directly and needs node and key, with a unit port or the cloud. Form B goes
    // by the bus port when there is no node, on server kind 4. The rest take form C through the
    // relay: a node with a zero key gets C although bus port 6000 is set, and so does bus port
    // 6000 on kind 3.
    const Case cases[] = {
        {"Disp connection with node and key", 1, 0, 0, 1234, s_Key, 'C',
         with({"-d1001", "-v40123", "-b1", adr, "-x0"}), false},
        {"cloud", 2, 4997, 0, 1234, s_Key, 'A',
         with({"-e::ffff:10.0.0.1", "-h4997", "-g1234", "-b1", adr, "-x0", "-o", "-ccloud.example"}), true},
        {"cloud without a unit port", 2, 0, 0, 1234, s_Key, 'A',
         with({"-e::ffff:10.0.0.1", "-g1234", "-b1", adr, "-x0", "-o", "-ccloud.example"}), true},
        {"server, direct", 4, 5000, 6000, 1234, s_Key, 'A',
         with({"-e::ffff:10.0.0.1", "-h5000", "-g1234", "-b1", adr, "-x0"}), true},
        {"server, node but zero key: not the bus form", 4, 5000, 6000, 1234, "00000000000000000000000000000000",
         'C', with({"-d1001", "-v40123", "-b1", adr, "-x0"}), false},
        {"server bus port, no node", 4, 5000, 6000, 0, s_Key, 'B',
         with({"-n0", "-u0", "-s0", "-a0", "-v6000", "-q::ffff:10.0.0.1", "-b1", adr, "-x0"}), false},
        {"bus port on a domain server", 3, 0, 6000, 0, s_Key, 'C',
         with({"-d1001", "-v40123", "-b1", adr, "-x0"}), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Node and key are changed in this copy, so the fixture's lift stays as it was for the
        // next row.
        CLaunchLift l = Lift1();
        l.node = c.node;
        l.key = c.key;
        CLaunchConsole con = Console(c.kind, c.unitPort, c.busPort);
        EXPECT_EQ(CLaunchArgs::MonitorForm(l, con), c.form);
        CLaunchCmd cmd = CLaunchArgs::Monitor(l, con);
        EXPECT_EQ(cmd.Argv(), c.expected);
        // Forms B and C must add nothing to the environment, so their expected list is empty.
        const std::vector<std::pair<std::string, std::string>> keyEnv = {{"TAVR_UNIT_KEY", s_Key}};
        EXPECT_EQ(cmd.env, c.keyInEnv ? keyEnv : decltype(keyEnv){});
    }
}

TEST_F(MonitorLaunch, BusFormCarriesTheBusAddress)
{
    CLaunchLift l = CLaunchLift::From(*l3);
    CLaunchConsole con = Console(4, 0, 6000);
    // The four bus numbers are all different, so options swapped with each other would be noticed.
    // The port after -v is the bus port here, not the relay port as in form C.
    EXPECT_EQ(CLaunchArgs::Monitor(l, con).Argv(),
              Argv({"Kordale", "-n1", "-u2", "-s3", "-a4", "-v6000", "-q::ffff:10.0.0.1", "-b0", "-l" + Adr(l3),
                    "-x0", "-w/home/op/TAVR/etc/Zandor/srv_op.xml"}));
}

TEST_F(MonitorLaunch, TailOptions)
{
    CLaunchConsole con = Console(1, 0, 0);
    CLaunchLift l = Lift1();
    l.floorNames.clear();
    l.idText = "ab";  // two characters: left out
    EXPECT_EQ(CLaunchArgs::Monitor(l, con).args.back(), "-w/home/op/TAVR/etc/Zandor/srv_op.xml");
    // Six options without the program name: -d, -v, -b, -l, -x and -w. Without floor names there
    // is no -f, and the short identifier adds no -i.
    EXPECT_EQ(CLaunchArgs::Monitor(l, con).args.size(), 6u);
    l.idText = "ЛБ7";  // three characters, six bytes
    con.multiLine = true;
    con.english = true;
    Argv a = CLaunchArgs::Monitor(l, con).Argv();
    EXPECT_EQ(Argv(a.begin(), a.begin() + 2), Argv({"Kordale", "enu"}));
    // The identifier comes before the settings file, and the multi-line option is the very last.
    EXPECT_EQ(Argv(a.end() - 3, a.end()), Argv({"-iЛБ7", "-w/home/op/TAVR/etc/Zandor/srv_op.xml", "-m"}));
}

// The mask 8388606 is 2^23 - 2: bits 1 to 22 are set and bit 0 is clear.
TEST_F(MonitorLaunch, StartedWithRightsMaskAndKeyInEnvironment)
{
    host.typServer = 2;
    liftHost.unitPort = 4997;
    Grant(2);
    EXPECT_EQ(CLiftTools::ViewDinamic(*l1), 1);
    StubPath::Record r = stubs.TakeOne();
    // Right 2 (setting) grants every right but 0.
    EXPECT_EQ(r.argv, Argv({"Kordale", "-e::ffff:10.0.0.1", "-h4997", "-g1234", "-b1", "-l" + Adr(l1), "-x8388606",
                            "-o", "-ccloud.example", "-f-1;1;2", "-w/home/op/TAVR/etc/Zandor/srv_op.xml"}));
    EXPECT_EQ(r.env["TAVR_UNIT_KEY"], s_Key);
    // Other users of the machine can read a program's arguments in the process list, so the key
    // may travel only in the environment.
    for (const std::string& a : r.argv)
        EXPECT_EQ(a.find(s_Key), std::string::npos) << a;

    // Through the console's relay: the lift is recorded for the relay.
    host.typServer = 1;
    // With connection kind 1 and no unit port the same call takes the relay form, so no key is
    // sent and the console's own is removed.
    liftHost.unitPort = 0;
    CLiftTools::ViewDinamic(*l2);
    r = stubs.TakeOne();
    EXPECT_EQ(r.argv, Argv({"Kordale", "-d1002", "-v40123", "-b0", "-l" + Adr(l2), "-x8388606", "-iЛБ7",
                            "-w/home/op/TAVR/etc/Zandor/srv_op.xml"}));
    EXPECT_EQ(r.env["TAVR_UNIT_KEY"], "<unset>");
    EXPECT_TRUE(CLaunch::IsToolLift(1002));
}

// ---- camera command ---------------------------------------------------------------------

// Runs a line through /bin/sh in folder dir and waits for it.
int RunShell(const std::string& line, const std::string& dir)
{
    pid_t pid = fork();
    if (pid == 0)
    {
        // The child leaves by _exit, which does not run the exit handlers or flush the buffers it
        // copied from the test process. The codes 126 and 127 show a failed chdir or exec as a
        // non-zero result.
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        // The list of arguments is variadic, so the closing null has to be given as a pointer
        // type.
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; then it is simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A shell ended by a signal has no exit code and gives -1, which no caller takes for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Hostile addresses in every place the administrator may put the placeholder: the command
// interpreter receives each address whole, as one literal word, and runs nothing of it.
TEST(LiftLaunchCamera, NoAddressLeavesItsQuotes)
{
    char tmpl[] = "/tmp/zandor-cam-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // The address "%1" shows that inserted text is not searched for placeholders again.
    const std::string addresses[] = {
        "Lenina, 5, 1",
        "a'b",
        "a\"b",
        "a\\b",
        "a\\",
        "\\'",
        "$(touch PWNED)",
        "`touch PWNED`",
        "${HOME}",
        "a\ntouch PWNED\n",
        "'; touch PWNED; '",
        "\"; touch PWNED; \"",
        "x' \"$(touch PWNED)\" '",
        "%1",
        "# touch PWNED",
        "*",
    };
    struct Form
    {
        const char* line;    // the administrator's command; %1 is the placeholder
        const char* prefix;  // what the word holds around the address
        const char* suffix;
    };
    const Form forms[] = {
        {"printf '%s' %1 > out", "", ""},
        {"printf '%s' x%1y > out", "x", "y"},
        {"printf '%s' \"cam %1 !\" > out", "cam ", " !"},
        {"printf '%s' 'cam %1 !' > out", "cam ", " !"},
        {"printf '%s' \"a\\\\\"%1 > out", "a\\", ""},
        {"printf '%s' x > out # %1", nullptr, nullptr},
    };
    for (const Form& f : forms)
        for (const std::string& adr : addresses)
        {
            std::string line;
            ASSERT_EQ(CCameraCmd::Expand(f.line, adr, line), CCameraCmd::resOk) << f.line;
            // An output left by the previous round could otherwise pass for the result of a
            // command that wrote nothing.
            std::filesystem::remove(dir + "/out");
            EXPECT_EQ(RunShell(line, dir), 0) << line;
            const std::string expected = f.prefix != nullptr ? f.prefix + adr + f.suffix : std::string("x");
            EXPECT_EQ(zandortest::ReadFile(dir + "/out"), expected) << line;
            EXPECT_FALSE(fs::exists(dir + "/PWNED")) << line;
            // If a round did create the file, removing it keeps the rounds after it from failing
            // for the same reason.
            fs::remove(dir + "/PWNED");
        }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(LiftLaunchCamera, OnlyPercentOneIsThePlaceholder)
{
    const std::string adr = "St, 5, %1";
    // The address has no single quote, so its quoted form is simply the text between two of them.
    const std::string q = "'" + adr + "'";
    struct Case
    {
        const char* line;
        std::string expected;
    };
    // Inside the administrator's quotes the expansion closes them, adds the quoted address and
    // opens them again: "t %1" becomes "t "'St, 5, %1'"", still one word for the shell. In %%1 the
    // first percent stays and the rest is the placeholder, while %10 is left alone.
    const Case cases[] = {
        {"cam %1", "cam " + q},
        {"cam --title=%1;%1", "cam --title=" + q + ";" + q},
        {"cam %10 %2 % %+1 % 1", "cam %10 %2 % %+1 % 1"},
        {"cam %%1", "cam %" + q},
        {"cam x%1y", "cam x" + q + "y"},
        {"cam \"t %1\"", "cam \"t \"" + q + "\"\""},
        {"cam 't %1'", "cam 't '" + q + "''"},
        {"cam | tee log & echo $HOME %1", "cam | tee log & echo $HOME " + q},
        {"cam \\\\%1", "cam \\\\" + q},
        {"cam \"\\\\%1\"", "cam \"\\\\\"" + q + "\"\""},
    };
    for (const Case& c : cases)
    {
        std::string out;
        EXPECT_EQ(CCameraCmd::Expand(c.line, adr, out), CCameraCmd::resOk) << c.line;
        EXPECT_EQ(out, c.expected) << c.line;
    }
}

TEST(LiftLaunchCamera, PlacesWhereTheAddressCannotBeQuotedAreRefused)
{
    struct Case
    {
        const char* line;
        CCameraCmd::typResult result;
    };
    // After a lone backslash the opening quote of the address would be literal, and in a
    // here-document quotes are plain text. A substitution elsewhere on the line does no harm, as
    // the row with $(date) shows. An unclosed quote is refused even when the line has no
    // placeholder.
    const Case cases[] = {
        {"cam \\%1", CCameraCmd::resUnsafe},
        {"cam \"\\%1\"", CCameraCmd::resUnsafe},
        {"cam $(echo %1)", CCameraCmd::resUnsafe},
        {"cam \"$(echo %1)\"", CCameraCmd::resUnsafe},
        {"cam `echo %1`", CCameraCmd::resUnsafe},
        {"cam ${X:-%1}", CCameraCmd::resUnsafe},
        {"cam $'x' %1", CCameraCmd::resUnsafe},
        {"cat <<E\n%1\nE", CCameraCmd::resUnsafe},
        {"cam %1 $(date) `id`", CCameraCmd::resOk},
        {"cam 'open %1", CCameraCmd::resUnclosed},
        {"cam \"open", CCameraCmd::resUnclosed},
    };
    for (const Case& c : cases)
    {
        // Filled beforehand, so that the check below proves a refusal clears the result and leaves
        // no half-built command.
        std::string out = "left over";
        EXPECT_EQ(CCameraCmd::Expand(c.line, "a", out), c.result) << c.line;
        if (c.result != CCameraCmd::resOk)
        {
            EXPECT_TRUE(out.empty()) << c.line;
        }
    }
}

TEST_F(LiftLaunch, CameraCommandRunsThroughTheInterpreterWithTheAddressQuoted)
{
    l1->m_Name = DBString("1'; touch PWNED; $(touch PWNED2) \"%1");
    // The placeholder stands in double quotes, bare and in single quotes, and %10 must stay as it
    // is. In the second command the shell replaces $STUB_KEEP before the assignment in front of it
    // takes effect, so the argument is "kept", not "x".
    l1->m_VideoCmd = DBString("camview --title \"Cam %1\" %1 '%1' %10 | cat; STUB_KEEP=x camview $STUB_KEEP");
    CLiftTools::LoadCam(*l1);
    std::vector<StubPath::Record> r = stubs.Take(2);
    ASSERT_EQ(r.size(), 2u);
    const std::string adr = Adr(l1);
    // The two records come in no fixed order; the longer command, six words against two, is put
    // first.
    std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.argv.size() > b.argv.size(); });
    EXPECT_EQ(r[0].argv, Argv({"camview", "--title", "Cam " + adr, adr, adr, "%10"}));
    EXPECT_EQ(r[1].argv, Argv({"camview", "kept"}));
    EXPECT_EQ(r[0].env["TAVR_PASSWORD"], "<unset>");
    EXPECT_EQ(r[0].env["TAVR_UNIT_KEY"], "<unset>");
    for (const char* f : {"PWNED", "PWNED2"})
        EXPECT_FALSE(fs::exists(f)) << f;
    ASSERT_FALSE(host.log.empty());
    // The log holds the expanded line. A single quote in the address is written as '\'': close the
    // quotes, add an escaped quote, open them again. rfind with position 0 tests only the
    // beginning of the line.
    EXPECT_EQ(host.log.back().rfind("camview --title \"Cam \"'Lenina,5,1'\\''; touch", 0), 0u) << host.log.back();
}

TEST_F(LiftLaunch, EmptyUnclosedOrUnsafeCameraCommand)
{
    TavrMessageBoxScript boxes;
    // An empty command means that the lift has no camera: nothing is started, shown or logged.
    l1->m_VideoCmd.clear();
    CLiftTools::LoadCam(*l1);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(host.log.empty());

    l1->m_VideoCmd = DBString("camview 'open");
    CLiftTools::LoadCam(*l1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), wxString::FromUTF8("Командная строка видеокамеры лифта не запущена: в ней не закрыта "
                                                   "кавычка: camview 'open"));
    l1->m_VideoCmd = DBString("camview $(echo %1)");
    g_StringENU = true;
    CLiftTools::LoadCam(*l1);
    ASSERT_EQ(boxes.Count(), 2u);
    // Only the beginning is compared, enough to tell this message from the one for an unclosed
    // quote.
    EXPECT_EQ(boxes.LastText().rfind("The camera command of the lift was not run: \"%1\" stands where", 0), 0u);
    g_StringENU = false;
    EXPECT_TRUE(stubs.Take(0).empty());
}

}  // namespace
