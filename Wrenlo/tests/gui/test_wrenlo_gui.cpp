// The parameter editor run in-process under Xvfb, started with the command lines of its
// starters (the console through the stand-in relay, the server configurator over V7 to the
// stand-in unit, the bus-network list through a relay at a peer address): it reads the
// unit's words, lets them be changed, writes them back, restarts the unit and keeps files.
#include "LoadingDialog.h"
#include "WrenloApp.h"
#include "WrenloFrame.h"
#include "WrenloRes.h"

#include "LiftUnit.h"
#include "LiftUnitExt.h"
#include "ToolGuiTest.h"
#include "ToolXWindows.h"
#include "UtilRelay.h"

#include "base/FileSave.h"
#include "support/LogRepeats.h"
#include "support/TestHome.h"
#include "support/V7TestSupport.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <wx/dialog.h>
#include <wx/weakref.h>

wxIMPLEMENT_APP_NO_MAIN(WrenloApp);

using namespace tooltest;
using namespace words;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Wrenlo"), true);

const char* const kKey = "00112233445566778899AABBCCDDEEFF";

// A configured unit of kind 7: the table in use, USER1 an input, USER2 an output, the
// lift number automatic, some states allowed, latched and switching power.
std::array<std::uint16_t, 32> UnitWords()
{
    std::array<std::uint16_t, 32> w{};
    w[0] = (3 << 8) | 25;           // firmware 2.5.3
    w[1] = (3 << 8) | 1;            // OUT1 mode 1, 3 reversals
    w[2] = (53 << 8) | 255;         // CAN POWER always on, USER1 input 53
    w[3] = (0 << 8) | 212;          // USER2 output 2, USER3 entry 0
    w[4] = (12 << 8) | 0;           // 12 floors
    w[5] = (7 << 8) | 30;           // voice test 30, ABL 7
    w[6] = (0x05 << 8) | 255;       // lift number automatic; sounds 0 and 2
    w[7] = 0x0082;                  // two negative floors and floor 0
    w[8] = 85 << 8;                 // the table in use
    w[9] = 0x00FF;
    w[14] = 0x0103;
    w[17] = 0x0001;
    w[13] = 0x2811;
    w[22] = 0x4321;
    return w;
}

std::array<std::uint16_t, 32> UnitDefaults()
{
    std::array<std::uint16_t, 32> d = UnitWords();
    d[1] = (5 << 8) | 1;
    d[9] = 0x00FE;
    d[8] = 0;
    return d;
}

class WrenloGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        ::unsetenv("TAVR_UNIT_KEY");
        LoadingDialog::s_TickMs = 3000;
        WrenloFrame::s_ConfirmMs = 15000;
        m_Model->SetWords(UnitWords(), UnitDefaults());
    }
    void TearDown() override
    {
        if (WrenloFrame* f = Frame())
            f->Destroy();
        Pump();
        App().OnExit();
        tavrtest::ResetStringTables();
    }

    static WrenloApp& App() { return wxGetApp(); }
    static WrenloFrame* Frame() { return wxGetApp().Frame(); }

    bool Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), "Wrenlo");
        return App().Start(args);
    }

    void StartByConsole(bool english = false)
    {
        m_Relay.Start();
        std::vector<std::string> args{"-i15", "-v" + std::to_string(m_Relay.Port())};
        if (english)
            args.insert(args.begin(), "enu");
        ASSERT_TRUE(Start(args));
        ASSERT_NE(Frame(), nullptr);
        Pump();
    }

    // The stand-in unit 4711 answering with the fixture's model, or with `model`.
    void StartUnit(std::shared_ptr<CUnitBusModel> model = nullptr)
    {
        CLiftUnitOptions uo;
        uo.node = 4711;
        uo.key.Set(DBString(kKey).c_str());
        m_Unit = std::make_unique<CLiftUnit>(uo);
        m_Unit->SetExt(std::make_shared<CUnitBusExt>(model ? model : m_Model));
        m_Unit->Start();
    }

    std::string Log() { return tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Wrenlo/bad/C0000001.log"); }
    // Every file of the error log.
    std::string AllLogs()
    {
        std::string all;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(m_Home.Path() + "/TAVR/logs/Wrenlo/bad", ec))
            all += tavrtest::ReadFile(e.path().string());
        return all;
    }

    tavrtest::ScopedHome m_Home;
    const std::string m_Keys = tavrtest::WriteTestKeys();
    TavrMessageBoxScript m_Boxes;
    std::shared_ptr<CUnitBusModel> m_Model = std::make_shared<CUnitBusModel>();
    CUtilRelay m_Relay{m_Model};
    std::unique_ptr<CLiftUnit> m_Unit;
};

}  // namespace

TEST_F(WrenloGui, StartedByTheConsoleItReadsChangesWritesAndRestartsTheUnit)
{
    StartByConsole();
    WrenloFrame* f = Frame();
    EXPECT_TRUE(f->GetTitle().StartsWith("Wrenlo CodLift:15 - ")) << f->GetTitle();
    EXPECT_EQ(f->UnitKind(), 7);
    EXPECT_TRUE(f->DefaultsKnown());
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(GetWord(App().LastSaved(), i), UnitWords()[i]) << i;
    EXPECT_EQ(GetWord(App().Defaults(), 8), 0x5500);
    EXPECT_EQ(f->Words(), App().LastSaved());
    // Opening changes nothing, so there is nothing to write.
    EXPECT_FALSE(f->MenuItem(293)->IsEnabled());
    EXPECT_FALSE(f->MenuItem(292)->IsEnabled());
    EXPECT_TRUE(f->MenuItem(290)->IsEnabled());
    EXPECT_TRUE(f->Highlighted(150));   // 3 reversals, default 5
    EXPECT_FALSE(f->Highlighted(156));
    EXPECT_TRUE(f->Highlighted(147));   // the table flag differs
    EXPECT_EQ(f->Page().VersionText(), "2.5.3");
    EXPECT_EQ(f->Grid()->GetCellValue(0, 1), "1");
    EXPECT_EQ(f->Grid()->GetCellValue(8, 4).utf8_string(), "0.3 сек.");
    EXPECT_TRUE(f->Grid()->IsReadOnly(0, 2));  // latched while it switches power

    // A change on each page, then the write.
    f->ServiceChanged(idReversals, 5);
    f->CellClicked(4, 3);  // state 4 may switch the power off: it is latched too
    EXPECT_EQ(f->Grid()->GetCellValue(4, 2), "1");
    EXPECT_TRUE(f->MenuItem(293)->IsEnabled());
    EXPECT_FALSE(f->Highlighted(150));
    f->OnWriteNVRAM();
    EXPECT_TRUE(f->AwaitingSave());
    EXPECT_FALSE(f->MenuItem(293)->IsEnabled());
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() == 1; }));
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Параметры успешно сохранены");
    const std::vector<CUnitBusModel::Write> writes = m_Model->Writes();
    EXPECT_EQ(writes, (std::vector<CUnitBusModel::Write>{{3, 5}, {28, 0x13}, {34, 0x11}}));
    EXPECT_EQ(m_Model->Words()[1], (5 << 8) | 1);
    EXPECT_EQ(m_Model->Words()[14], 0x0113);
    EXPECT_EQ(m_Model->Words()[17], 0x0011);
    EXPECT_FALSE(f->MenuItem(293)->IsEnabled());
    EXPECT_EQ(App().LastSaved(), f->Words());

    f->OnSendRestart();
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Restarts() == 1; }));

    // Files hold the last saved words; a loaded file is only shown until it is written.
    const wxString path = wxString::FromUTF8(m_Home.Path() + "/unit.046");
    ASSERT_TRUE(f->SaveFile(path));
    const std::string bytes = tavrtest::ReadFile(m_Home.Path() + "/unit.046");
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 5);
    std::string changed = bytes;
    changed[3] = 9;
    tavrtest::WriteFile(m_Home.Path() + "/other.046", changed);
    ASSERT_TRUE(f->LoadFile(wxString::FromUTF8(m_Home.Path() + "/other.046")));
    EXPECT_EQ(GetHighByte(f->Words(), 1), 9);
    EXPECT_TRUE(f->MenuItem(293)->IsEnabled());
    f->OnReturnToLastSaved();
    EXPECT_EQ(GetHighByte(f->Words(), 1), 5);
    EXPECT_FALSE(f->MenuItem(293)->IsEnabled());
    EXPECT_FALSE(f->LoadFile(wxString::FromUTF8(m_Home.Path() + "/missing.046")));
    EXPECT_EQ(m_Boxes.Count(), 2u);
    // A file that cannot be written whole is told, in the box and the log; the old one stays.
    const std::string nowhere = m_Home.Path() + "/missing/unit.046";
    EXPECT_FALSE(f->SaveFile(wxString::FromUTF8(nowhere)));
    ASSERT_EQ(m_Boxes.Count(), 3u);
    const std::string told = SaveFailureText(nowhere, ENOENT).ToStr();
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
    EXPECT_TRUE(PumpUntil([&] { return Log().find(told) != std::string::npos; })) << Log();

    f->Close();
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    App().OnExit();
    ASSERT_TRUE(m_Relay.WaitStats([](const CUtilRelay::Stats& s) { return s.closes >= 1; }));
    const std::string log = Log();
    EXPECT_NE(log.find("Start v1.1.2"), std::string::npos);
    EXPECT_NE(log.find("Stop"), std::string::npos);
}

TEST_F(WrenloGui, AWriteTheUnitRefusesOrLeavesUnconfirmedIsReportedNotSaved)
{
    StartByConsole(true);
    WrenloFrame* f = Frame();
    m_Model->SetWriteFault(true);
    f->ServiceChanged(idFloors, 20);
    f->OnWriteNVRAM();
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() == 1; }));
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "The unit refused to write the parameters");
    EXPECT_EQ(GetHighByte(App().LastSaved(), 4), 12);
    EXPECT_TRUE(f->MenuItem(293)->IsEnabled());

    m_Model->SetWriteFault(false);
    m_Model->SetSilent(true);
    WrenloFrame::s_ConfirmMs = 50;
    f->OnWriteNVRAM();
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() == 2; }));
    // Who left it unconfirmed is named, with what to check.
    EXPECT_EQ(m_Boxes.LastText().utf8_string(),
              "The unit did not confirm the parameters written; write them again: the LU of lift code 15 (relay ::1, "
              "port " + std::to_string(m_Relay.Port()) +
                  ") did not answer: check that the program that started this one runs and the lift is online");
    EXPECT_EQ(GetHighByte(App().LastSaved(), 4), 12);
    EXPECT_TRUE(f->MenuItem(293)->IsEnabled());
}

// An empty, short or unreadable parameter file used to load as words of 0 (version 0.0.0,
// every field 0) and leave "Записать параметры в ЛБ" enabled, sending nothing and saying
// nothing. Each is refused with its reason and the words shown stay; a Write with nothing
// to send says so.
TEST_F(WrenloGui, AFileThatIsNotAUnitsWordsIsRefusedAndWriteNeverDoesNothingSilently)
{
    StartByConsole();
    WrenloFrame* f = Frame();
    const WordMap shown = f->Words();
    struct Case
    {
        std::string name;
        std::string bytes;  // written as the file; "/" makes a folder of that name
        std::string told;
    };
    const std::string dir = m_Home.Path();
    const Case cases[] = {
        {"empty.046", "", "Файл " + dir + "/empty.046 пуст: в нём нет параметров ЛБ. Файл не загружен"},
        {"short.046", std::string(10, '\x11'),
         "Файл " + dir + "/short.046 содержит 10 байт, а параметры ЛБ занимают 64 байта. Файл не загружен"},
        {"odd.046", std::string(63, '\x11'),
         "Файл " + dir + "/odd.046 содержит 63 байт, а параметры ЛБ занимают 64 байта. Файл не загружен"},
        {"folder.046", "/", "Не удалось прочитать файл: " + dir + "/folder.046\nэто папка"},
    };
    for (const Case& c : cases) {
        if (c.bytes == "/")
            ::mkdir((dir + "/" + c.name).c_str(), 0700);
        else
            tavrtest::WriteFile(dir + "/" + c.name, c.bytes);
        const size_t boxes = m_Boxes.Count();
        EXPECT_FALSE(f->LoadFile(wxString::FromUTF8(dir + "/" + c.name))) << c.name;
        ASSERT_EQ(m_Boxes.Count(), boxes + 1) << c.name;
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), c.told);
        EXPECT_EQ(m_Boxes.Calls().back().style & wxICON_ERROR, wxICON_ERROR);
        EXPECT_EQ(f->Words(), shown) << c.name;
        EXPECT_EQ(f->Page().VersionText(), "2.5.3");
        EXPECT_FALSE(f->MenuItem(293)->IsEnabled()) << c.name;
    }
    EXPECT_TRUE(PumpUntil([&] { return Log().find("short.046 содержит 10 байт") != std::string::npos; })) << Log();

    // Values the unit's parameters cannot take are refused, naming the parameter, the value
    // and its values: 64 bytes of noise, or one byte out of its range.
    std::vector<std::uint8_t> unit = SaveBytes(shown);
    ASSERT_EQ(unit.size(), 64u);
    std::string noise;
    for (int i = 0; i < 64; ++i)
        noise += static_cast<char>((i * 97 + 31) & 0xFF);
    std::string reversals(unit.begin(), unit.end());
    reversals[3] = 0;  // parameter 4, door reversals
    const Case ranges[] = {
        {"noise.046", noise,
         "Файл " + dir + "/noise.046: параметр «3. Режим выхода OUT1» имеет значение " +
             std::to_string(static_cast<unsigned char>(noise[2])) + ", а его значения 0..17. Файл не загружен"},
        {"reversals.046", reversals,
         "Файл " + dir + "/reversals.046: параметр «4. Число реверсов дверей» имеет значение 0, а его значения "
                         "1..15. Файл не загружен"},
    };
    for (const Case& c : ranges) {
        tavrtest::WriteFile(dir + "/" + c.name, c.bytes);
        const size_t boxes = m_Boxes.Count();
        EXPECT_FALSE(f->LoadFile(wxString::FromUTF8(dir + "/" + c.name))) << c.name;
        ASSERT_EQ(m_Boxes.Count(), boxes + 1) << c.name;
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), c.told);
        EXPECT_EQ(f->Words(), shown) << c.name;
        EXPECT_FALSE(f->MenuItem(293)->IsEnabled()) << c.name;
    }

    // A longer file gives its first 32 words; the firmware version shown stays the unit's.
    std::string longer(unit.begin(), unit.end());
    longer[0] = 99;
    longer[1] = 9;
    longer[3] = 7;
    longer += std::string(16, '\x00');
    tavrtest::WriteFile(dir + "/longer.046", longer);
    EXPECT_TRUE(f->LoadFile(wxString::FromUTF8(dir + "/longer.046")));
    EXPECT_EQ(f->Words().size(), 32u);
    EXPECT_EQ(GetHighByte(f->Words(), 1), 7);
    EXPECT_EQ(GetWord(f->Words(), 0), GetWord(shown, 0));
    EXPECT_EQ(f->Page().VersionText(), "2.5.3");
    f->OnReturnToLastSaved();

    // Nothing differs from the unit's words: the press says there is nothing to write.
    m_Boxes.Clear();
    const size_t writes = m_Model->Writes().size();
    f->OnWriteNVRAM();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Параметры ЛБ не изменены: записывать нечего");
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(m_Model->Writes().size(), writes);
    EXPECT_FALSE(f->AwaitingSave());
}

TEST_F(WrenloGui, StartedByTheServerConfiguratorItReachesTheUnitOverV7)
{
    StartUnit();
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    ASSERT_TRUE(Start({"-e::1", "-h" + std::to_string(m_Unit->Port()), "-g4711"}));
    WrenloFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->GetTitle().StartsWith("Wrenlo ID:4711 - "));
    f->ServiceChanged(idLiftNumberAuto, 0);
    f->ServiceChanged(idLiftNumber, 3);
    f->OnWriteNVRAM();
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() == 1; }));
    EXPECT_EQ(m_Model->Words()[6] & 0xFF, 3);
    f->Close();
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    App().OnExit();
    ASSERT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& s) { return s.closed >= 1; }));
    EXPECT_EQ(Log().find(kKey), std::string::npos);
}

// Every box that ends the editor over V7, while the words load or once the editor is up, is
// also the error log's line with the same text: the lost unit, the unit's busy notice and the
// relay's refusal were boxes alone. A load that ends so is not a refused start: the program
// ends as when its window closes.
TEST_F(WrenloGui, EveryBoxThatEndsTheEditorOverV7IsALineOfTheErrorLog)
{
    enum typEnd { endLost, endLostDirect, endBusy, endRelayFull };
    struct Case
    {
        const char* name;
        typEnd end;
        bool loading;  // the end comes while the words load, else once the editor is up
    };
    const Case cases[] = {
        {"lost while loading", endLost, true},     {"busy while loading", endBusy, true},
        {"relay full while loading", endRelayFull, true}, {"lost in the editor", endLost, false},
        {"busy in the editor", endBusy, false},    {"relay full in the editor", endRelayFull, false},
        {"lost while loading, the unit reached directly", endLostDirect, true},
        {"lost in the editor, the unit reached directly", endLostDirect, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Boxes.Clear();
        StartUnit();
        ::setenv("TAVR_UNIT_KEY", kKey, 1);  // the editor takes it out of its environment
        const int port = m_Unit->Port();
        std::string told;
        switch (c.end) {
        case endLost:
            // Given at ::1, as a starter gives its V7 relay: the stand-in, which reads, is the
            // relay with the unit behind it silent.
            told = "Нет связи с устройством: ЛБ 4711 (ретранслятор ::1, порт " + std::to_string(port) +
                   ") не ответил: проверьте, что блок включён и запустившая программа на связи с ним";
            break;
        case endLostDirect:
            told = "Нет связи с устройством: ЛБ 4711 (127.0.0.1, порт " + std::to_string(port) +
                   ") не ответил: проверьте адрес, порт и ключ";
            break;
        case endBusy: told = "В ЛБ заняты все связи, подключение невозможно"; break;
        case endRelayFull:
            // Refused while loading; once in the editor the relay has given its place away.
            told = c.loading ? tooltest::RelayFullText(port, false) : tooltest::RelayPlaceLostText(port, false);
            break;
        }
        const auto end = [&] {
            CToolLink& link = App().Pult()->Link();
            if (c.end == endLost || c.end == endLostDirect)
                link.m_SendNet.IsNoLink();  // what the send window does when it gives the unit up
            else
                m_Unit->SendPacket(tooltest::BusyNotice(link.OwnIdent(), 4711, c.end == endRelayFull));
        };
        const std::vector<std::string> args{c.end == endLostDirect ? "-e127.0.0.1" : "-e::1",
                                            "-h" + std::to_string(port), "-g4711"};
        if (c.loading) {
            // The unit keeps the load waiting; the end comes inside the loading dialog's run,
            // once the unit has heard the editor (its notice goes where the editor spoke from).
            m_Model->SetSilent(true);
            std::function<void()> endOnceHeard = [&] {
                if (m_Unit->GetStats().received > 0)
                    end();
                else
                    wxTheApp->CallAfter(endOnceHeard);
            };
            wxTheApp->CallAfter(endOnceHeard);
            EXPECT_FALSE(Start(args));
            EXPECT_TRUE(App().LoadEnded());
            m_Model->SetSilent(false);
        } else {
            ASSERT_TRUE(Start(args)) << AllLogs();
            ASSERT_NE(Frame(), nullptr);
            end();
            ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
        }
        ASSERT_EQ(m_Boxes.Count(), 1u);
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
        EXPECT_EQ(m_Boxes.Calls()[0].caption, "Wrenlo");
        // The log's writer has its own thread.
        EXPECT_TRUE(PumpUntil([&] { return AllLogs().find(told) != std::string::npos; })) << AllLogs();
        App().OnExit();
        m_Unit->Stop();
        m_Unit.reset();
        std::filesystem::remove_all(m_Home.Path() + "/TAVR/logs/Wrenlo/bad");
    }
}

// The unit ends the link over V7, while the words load or once the editor is up: the error
// log says that the unit closed it, no box is shown, and the editor goes as when its window
// is closed (the close was dropped: the editor stayed open on a unit that had gone).
TEST_F(WrenloGui, TheUnitsCloseOverV7EndsTheEditorWithALineOfTheLog)
{
    for (bool loading : {true, false}) {
        SCOPED_TRACE(loading ? "while loading" : "in the editor");
        m_Boxes.Clear();
        StartUnit();
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        const int port = m_Unit->Port();
        const std::string told = "Нет связи с устройством: ЛБ 4711 (::1, порт " + std::to_string(port) + ") закрыл связь";
        const std::vector<std::string> args{"-e::1", "-h" + std::to_string(port), "-g4711"};
        if (loading) {
            // The unit keeps the load waiting and closes once it has heard the editor.
            m_Model->SetSilent(true);
            std::function<void()> closeOnceHeard = [&] {
                if (m_Unit->GetStats().received > 0)
                    m_Unit->SendCloseLink();
                else
                    wxTheApp->CallAfter(closeOnceHeard);
            };
            wxTheApp->CallAfter(closeOnceHeard);
            EXPECT_FALSE(Start(args));
            EXPECT_TRUE(App().LoadEnded()) << "the unit's close is no refused start";
            m_Model->SetSilent(false);
        } else {
            ASSERT_TRUE(Start(args)) << AllLogs();
            ASSERT_NE(Frame(), nullptr);
            ASSERT_TRUE(m_Unit->SendCloseLink());
            ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; })) << AllLogs();
        }
        EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
        EXPECT_TRUE(PumpUntil([&] { return AllLogs().find(told) != std::string::npos; })) << AllLogs();
        App().OnExit();
        m_Unit->Stop();
        m_Unit.reset();
        std::filesystem::remove_all(m_Home.Path() + "/TAVR/logs/Wrenlo/bad");
    }
}

// The starter's V7 relay (the configurator's) closes the link: one box names the relay and the
// unit it reached, the same line in the log (it said the unit had closed), and the editor goes.
TEST_F(WrenloGui, TheV7RelayClosingTheLinkEndsTheEditorSayingWhy)
{
    StartUnit();
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    const int port = m_Unit->Port();
    ASSERT_TRUE(Start({"enu", "-e::1", "-h" + std::to_string(port), "-g4711"})) << AllLogs();
    ASSERT_NE(Frame(), nullptr);
    ASSERT_TRUE(m_Unit->SendPacket(tooltest::RelayClose()));
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; })) << AllLogs();
    const std::string told = tooltest::RelayClosedText(_W_(IDS_NO_LINK).utf8_string(), port, 4711, true);
    ASSERT_EQ(m_Boxes.Count(), 1u) << AllLogs();
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
    EXPECT_TRUE(PumpUntil([&] { return AllLogs().find(told) != std::string::npos; })) << AllLogs();
    EXPECT_EQ(AllLogs().find("LU 4711 (::1, port " + std::to_string(port) + ") closed the link"), std::string::npos);
}

// The starter's relay closes the link while the words still load (the unit has gone silent
// after three of them, by itself: silenced on seeing the third ask it lost the race to a
// loaded machine's quick load): the start ends as the editor does on that close, with one box
// that names the relay and the unit it reached and the same line in the log (it used to end
// quietly, with neither), for the console's relay and for the configurator's V7 relay.
TEST_F(WrenloGui, TheRelayClosingTheLinkWhileTheWordsLoadEndsTheStartSayingWhy)
{
    struct SilentAfterWords : CUnitBusModel
    {
        void Answer(const CMes& request, std::vector<CMes>& out) override
        {
            CUnitBusModel::Answer(request, out);
            if (WordAsks() >= 3)
                SetSilent(true);
        }
    };
    const struct
    {
        const char* relay;
        bool v7;
    } rows[] = {{"the console's relay", false}, {"the configurator's V7 relay", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.relay);
        m_Boxes.Clear();
        auto model = std::make_shared<SilentAfterWords>();
        model->SetWords(UnitWords(), UnitDefaults());
        CUtilRelay relay(model);
        std::vector<std::string> args;
        int port = 0;
        if (row.v7) {
            StartUnit(model);
            ::setenv("TAVR_UNIT_KEY", kKey, 1);
            port = m_Unit->Port();
            args = {"enu", "-e::1", "-h" + std::to_string(port), "-g4711"};
        } else {
            relay.Start();
            port = relay.Port();
            args = {"enu", "-i15", "-v" + std::to_string(port)};
        }
        bool sent = false;
        std::thread close([&] {
            if (!v7test::WaitUntil([&] { return model->WordAsks() >= 3; }))
                return;
            if (row.v7)
                sent = m_Unit->SendPacket(tooltest::RelayClose());
            else {
                relay.CloseAll();
                sent = true;
            }
        });
        const bool started = Start(args);
        close.join();
        ASSERT_TRUE(sent);
        EXPECT_FALSE(started);
        EXPECT_EQ(Frame(), nullptr);
        EXPECT_TRUE(App().LoadEnded()) << "the load's end is no refused start";
        const std::string told =
            row.v7 ? tooltest::RelayClosedText(_W_(IDS_NO_LINK).utf8_string(), port, 4711, true)
                   : "Not link with device: the relay (::1, port " + std::to_string(port) +
                         ") closed the link to the LU of lift code 15";
        ASSERT_EQ(m_Boxes.Count(), 1u) << AllLogs();
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
        EXPECT_EQ(m_Boxes.Calls()[0].caption, "Wrenlo");
        EXPECT_TRUE(PumpUntil([&] { return tavrtest::Occurrences(AllLogs(), told) == 1; })) << AllLogs();
        EXPECT_TRUE(PumpUntil([&] { return AllLogs().find("Stop") != std::string::npos; })) << AllLogs();
        App().OnExit();
        if (row.v7) {
            m_Unit->Stop();
            m_Unit.reset();
            ::unsetenv("TAVR_UNIT_KEY");
        }
        relay.Stop();
        std::filesystem::remove_all(m_Home.Path() + "/TAVR/logs/Wrenlo/bad");
    }
}

// The starter's relay without a place for another tool refuses it with the long busy notice
// (it names the tool and its unit): the box names the relay, not the unit's links.
TEST_F(WrenloGui, TheRelaysRefusalEndsTheEditorNamingTheRelay)
{
    StartUnit();
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    ASSERT_TRUE(Start({"enu", "-e::1", "-h" + std::to_string(m_Unit->Port()), "-g4711"}));
    ASSERT_NE(Frame(), nullptr);
    const CPackV7 notice = tooltest::BusyNotice(App().Pult()->Link().OwnIdent(), 4711, true);
    const size_t boxes = m_Boxes.Count();
    m_Unit->SendPacket(notice);
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_EQ(m_Boxes.Count(), boxes + 1);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), tooltest::RelayPlaceLostText(m_Unit->Port(), true));
}

TEST_F(WrenloGui, StartedFromTheBusNetworkListItTalksToItsSubnet)
{
    m_Relay.Start();
    ASSERT_TRUE(Start({"-n1", "-u2", "-s3", "-a4", "-v" + std::to_string(m_Relay.Port()), "-q::1"}));
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->GetTitle().StartsWith("Wrenlo 1:2:3:4 - "));
    for (int d : m_Relay.GetStats().destinations)
        EXPECT_EQ(d, 1);
}

TEST_F(WrenloGui, ASilentUnitEndsTheStart)
{
    LoadingDialog::s_TickMs = 20;
    m_Model->SetSilent(true);
    m_Relay.Start();
    EXPECT_FALSE(Start({"-i15", "-v" + std::to_string(m_Relay.Port())}));
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_TRUE(App().LoadEnded()) << "the load's end is no refused start";
    // One failure, one box: who did not answer, behind which relay, and what to check (a
    // second box, "no link", used to follow it).
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.Calls()[0].text.utf8_string(),
              "Устройство не отвечает: ЛБ лифта с кодом 15 (ретранслятор ::1, порт " + std::to_string(m_Relay.Port()) +
                  ") не ответил: проверьте, что запустившая программа работает и лифт на связи");
    EXPECT_EQ(m_Boxes.Calls()[0].caption, "Wrenlo");
}

// The loading window over a silent unit tells the silence as it goes on between the load's
// 3-s ticks, as measured: by the time it tells some, at least that much has passed since the
// window came, and never "0 s" (it said "0 s" until the first tick, whatever had passed).
TEST_F(WrenloGui, TheLoadingWindowTellsTheSilenceAsMeasured)
{
    LoadingDialog::s_TickMs = 3000;
    m_Model->SetSilent(true);
    m_Relay.Start();
    const wxString before = wxString::FromUTF8(", без ответа ");
    std::chrono::steady_clock::time_point shown{};
    wxString told;
    bool seen = false;
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<LoadingDialog*>(w); dialog && dialog->IsShown()) {
                if (shown == std::chrono::steady_clock::time_point{})
                    shown = std::chrono::steady_clock::now();
                wxString wait = dialog->WaitText();
                wait.Replace("\n", " ");
                if (wait.Find(before) != wxNOT_FOUND) {
                    told = wait;
                    seen = std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(2500);
                    dialog->Close();
                    return;
                }
            }
        look.StartOnce(20);
    });
    look.StartOnce(20);
    EXPECT_FALSE(Start({"-i15", "-v" + std::to_string(m_Relay.Port())}));
    look.Stop();
    ASSERT_FALSE(told.empty()) << "the window never told the silence";
    EXPECT_TRUE(seen) << "the silence was told only at the load's tick: " << told;
    long seconds = -1;
    // " без ответа N с" after the last comma.
    told.AfterLast(',').Mid(before.length() - 1).BeforeFirst(' ').ToLong(&seconds);
    EXPECT_GE(seconds, 1) << told;
    m_Model->SetSilent(false);
}

// The unit falls silent after a few words: the load ends at its sixth tick without a word,
// with one box that names the unit and what to check (it used to ask for words for ever,
// behind an empty wait window).
TEST_F(WrenloGui, AUnitSilentAfterSomeWordsEndsTheStartNamingIt)
{
    LoadingDialog::s_TickMs = 20;
    m_Relay.Start();
    std::thread silence([&] {
        m_Relay.WaitStats([&](const CUtilRelay::Stats&) { return m_Model->WordAsks() >= 3; }, 10000);
        m_Model->SetSilent(true);
    });
    const bool started = Start({"-i15", "-v" + std::to_string(m_Relay.Port())});
    silence.join();
    EXPECT_FALSE(started);
    EXPECT_EQ(Frame(), nullptr);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.Calls()[0].text.utf8_string(),
              "Устройство не отвечает: ЛБ лифта с кодом 15 (ретранслятор ::1, порт " + std::to_string(m_Relay.Port()) +
                  ") не ответил: проверьте, что запустившая программа работает и лифт на связи");
    m_Model->SetSilent(false);
}

// The starter's relay itself falls silent: it acknowledges nothing, and the send window
// gives the requests up well within the load's six ticks and the write's wait. The load
// (from its start, or after some words) and a write end naming the relay and what to check,
// not a unit that was never asked.
TEST_F(WrenloGui, ASilentRelayIsNamedByTheLoadAndByAWrite)
{
    const auto relayText = [&] {
        return "ретранслятор (::1, порт " + std::to_string(m_Relay.Port()) +
               ") не ответил: проверьте, что запустившая программа работает, и адрес, порт и ключи установки";
    };
    for (int words : {0, 3}) {
        SCOPED_TRACE(words);
        m_Boxes.Clear();
        m_Relay.Start();
        std::thread silence([&] {
            m_Relay.WaitStats([&](const CUtilRelay::Stats&) { return m_Model->WordAsks() >= words; }, 10000);
            m_Relay.SetSilent(true);
        });
        if (words == 0)
            silence.join();
        EXPECT_FALSE(Start({"-i15", "-v" + std::to_string(m_Relay.Port())}));
        if (silence.joinable())
            silence.join();
        EXPECT_EQ(Frame(), nullptr);
        ASSERT_EQ(m_Boxes.Count(), 1u);
        EXPECT_EQ(m_Boxes.Calls()[0].text.utf8_string(), "Устройство не отвечает: " + relayText());
        m_Relay.SetSilent(false);
        App().OnExit();
        m_Relay.Stop();
    }
    // A write into a relay fallen silent after the load.
    StartByConsole();
    WrenloFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    m_Boxes.Clear();
    m_Relay.SetSilent(true);
    f->ServiceChanged(idFloors, 20);
    f->OnWriteNVRAM();
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(m_Boxes.LastText().utf8_string(),
              "ЛБ не подтвердил запись параметров; запишите их ещё раз: " + relayText());
    m_Relay.SetSilent(false);
}

// The send window drops a relay that acknowledged nothing: the editor cannot reach the unit
// any more and ends with one box naming the relay (it used to vanish without a word).
TEST_F(WrenloGui, ARelayTheSendWindowDropsEndsTheEditorNamingIt)
{
    StartByConsole();
    m_Boxes.Clear();
    m_Relay.SetSilent(true);
    // What the window's procedure does when its losses pass what it bears.
    App().Core().Link()->m_SendUtil.Disconnect(in6addr_loopback, m_Relay.Port());
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(),
              "Нет связи с устройством: ретранслятор (::1, порт " + std::to_string(m_Relay.Port()) +
                  ") не ответил: проверьте, что запустившая программа работает, и адрес, порт и ключи установки");
    m_Relay.SetSilent(false);
}

// While it waits the dialog says for what, since when and how long nothing came: the
// silence as measured, in whole seconds, and nothing of it in its first second (it said
// "0 s" for a unit silent for almost three, its tick's granularity).
TEST(WrenloWait, TheWaitLineSaysWhatSinceWhenAndHowLong)
{
    tavrtest::ResetStringTables();
    Wrenlo_rc();
    WrenloENU_rc();
    const wxDateTime since(29, wxDateTime::Dec, 2026, 15, 2, 11);
    struct Row {
        bool enu;
        int words;
        long long ms;
        const char* told;
    };
    const Row rows[] = {
        {false, -1, 0, "Ожидание параметров устройства с 15:02:11"},
        {false, -1, 999, "Ожидание параметров устройства с 15:02:11"},
        {false, -1, 1000, "Ожидание параметров устройства с 15:02:11, без ответа 1 с"},
        {false, -1, 2900, "Ожидание параметров устройства с 15:02:11, без ответа 2 с"},
        {false, 7, 400, "Ожидание слов параметров (получено 7 из 32) с 15:02:11"},
        {false, 7, 17999, "Ожидание слов параметров (получено 7 из 32) с 15:02:11, без ответа 17 с"},
        {true, -1, 0, "Waiting for the device parameters since 15:02:11"},
        {true, -1, 4000, "Waiting for the device parameters since 15:02:11, 4 s without an answer"},
        {true, 7, 0, "Waiting for the parameter words (7 of 32 in) since 15:02:11"},
        {true, 7, 15500, "Waiting for the parameter words (7 of 32 in) since 15:02:11, 15 s without an answer"},
    };
    for (const Row& r : rows) {
        g_StringENU = r.enu;
        EXPECT_EQ(LoadingDialog::WaitLine(r.words, since, r.ms).utf8_string(), r.told) << r.ms;
    }
    g_StringENU = false;
    tavrtest::ResetStringTables();
}

// The relay closes the link while the file chooser or a box stands over the editor: the
// window is ended and returns to its caller with the editor still there, and the editor goes
// after it (destroyed inside the chooser's loop, it took the chooser with it and the program
// died of SIGSEGV when the chooser was answered).
TEST_F(WrenloGui, TheRelayClosingTheLinkUnderAModalWindowEndsTheEditorOnceItReturns)
{
    TavrModalWindows::Install();
    StartByConsole();
    wxWeakRef<WrenloFrame> frame(Frame());
    ASSERT_TRUE(frame);
    bool returned = false;
    bool frameOnReturn = false;
    int answer = 0;
    wxTheApp->CallAfter([&] {
        wxDialog chooser(frame.get(), wxID_ANY, "Wrenlo", wxDefaultPosition, wxSize(300, 160));
        chooser.CallAfter([this] { m_Relay.CloseAll(); });
        answer = chooser.ShowModal();
        frameOnReturn = frame;
        returned = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return returned && !frame; }));
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_TRUE(frameOnReturn) << "the editor went from under its chooser";
}

// The relay's close comes while the editor's "no link" box is open: the close is a line of
// the log at once; neither it nor a second failure opens a box inside the first, and the
// editor stays under the box until it is answered, then goes.
TEST_F(WrenloGui, TheRelayClosingTheLinkUnderTheFailuresBoxEndsTheEditorOnceItIsAnswered)
{
    StartByConsole(true);
    const std::string closed = "the relay (::1, port " + std::to_string(m_Relay.Port()) +
                               ") closed the link to the LU of lift code 15";
    wxWeakRef<WrenloFrame> frame(Frame());
    bool loggedWhileOpen = false;
    bool frameWhileOpen = false;
    m_Boxes.WhileNextOpen([&] {
        loggedWhileOpen = PumpUntil([&] { return Log().find(closed) != std::string::npos; });
        frame->NoLink();
        Pump();
        frameWhileOpen = frame && !frame->IsBeingDeleted();
    });
    // The close reaches the link just before the failure stops it: the box's loop handles it.
    Pump();
    m_Relay.CloseAll();
    ASSERT_TRUE(WaitPosted());
    Frame()->NoLink();
    EXPECT_TRUE(loggedWhileOpen) << Log();
    EXPECT_TRUE(frameWhileOpen) << "the editor went from under its box";
    ASSERT_TRUE(PumpUntil([&] { return !frame; }));
    ASSERT_EQ(m_Boxes.Count(), 1u) << m_Boxes.LastText();
    EXPECT_TRUE(m_Boxes.LastText().StartsWith(_W_(IDS_NO_LINK))) << m_Boxes.LastText();
    EXPECT_EQ(tavrtest::Occurrences(Log(), closed), 1u) << Log();
}

TEST_F(WrenloGui, StartsRefusedWithTheirTexts)
{
    EXPECT_FALSE(Start({}));
    EXPECT_FALSE(App().LoadEnded());
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Missing -v<Hubrik port>");
    m_Boxes.Clear();
    EXPECT_FALSE(Start({"enu", "-n2", "-u-1", "-v4000"}));
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Option -u: the value -1 is outside its range 0...255");
    m_Boxes.Clear();
    EXPECT_FALSE(Start({"enu", "-u1", "-s3", "-a4", "-v4000"}));
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Not defined parameter -n<number_subnet>");
    EXPECT_NE(Log().find("Start v1.1.2"), std::string::npos);
}

TEST_F(WrenloGui, ScreenshotsInBothLanguages)
{
    if (std::getenv("TOOL_SHOT_DIR") == nullptr)
        GTEST_SKIP() << "set TOOL_SHOT_DIR to write the pictures";
    for (bool english : {false, true}) {
        const std::string lang = english ? "en" : "ru";
        StartByConsole(english);
        Frame()->SetSize(1024, 768);
        Shot(Frame(), "wrenlo-" + lang + "-service");
        Frame()->Book()->SetSelection(1);
        Shot(Frame(), "wrenlo-" + lang + "-config");
        Frame()->Destroy();
        Pump();
        App().OnExit();
        m_Relay.Stop();
    }
}

TEST_F(WrenloGui, TheProgramStartedAsTheConsoleStartsItTellsWhenTheRelayCloses)
{
    m_Relay.Start();
    Child child(Program("Wrenlo"), {"-i15", "-v" + std::to_string(m_Relay.Port())}, {{"HOME", m_Home.Path()}});
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(m_Relay.WaitStats([&](const CUtilRelay::Stats&) { return m_Model->WordAsks() >= 32; }, 20000));
    // The close this test is about comes once the editor's window is up (a close while the
    // words still load has a test of its own).
    ASSERT_TRUE(WaitForWindow(child.Pid(), "Wrenlo"));
    m_Relay.CloseAll();
    // A line of the log before its box (the box pressed with the pointer and the end are
    // the process test's).
    EXPECT_TRUE(tavrtest::FileComesToHold(m_Home.Path() + "/TAVR/logs/Wrenlo/bad/C0000001.log",
                                          "ретранслятор (::1, порт " + std::to_string(m_Relay.Port()) +
                                              ") закрыл связь с ЛБ лифта с кодом 15"))
        << Log();
}
