// The adapter configurator run in-process under Xvfb against the stand-in adapter behind a
// stand-in lift unit (over UDP, over a pseudo-terminal as the USB serial line, through the
// stand-in cloud service): it connects as a user or a command line asks, reads the
// adapter's memory, shows and changes the settings, writes them, has them confirmed and
// restarts the adapter.
#include "ConnectionDialog.h"

#include "DeviceSilence.h"
#include "QuenbyApp.h"
#include "QuenbyFrame.h"
#include "QuenbyRes.h"

#include "AdapterModel.h"
#include "CloudRelay.h"
#include "LiftUnit.h"
#include "ToolGuiTest.h"

#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

wxIMPLEMENT_APP_NO_MAIN(QuenbyApp);

using namespace tooltest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Quenby"), true);

const char* const kKeyHex = "00112233445566778899AABBCCDDEEFF";
const wchar_t* const kPhrase = L"Adapter8key";
constexpr int kNode = 4711;
constexpr int kCode = 33;

CKeySys HexKey()
{
    CKeySys k;
    k.Set(DBString(kKeyHex).c_str());
    return k;
}

CKeySys PhraseKey()
{
    CKeySys k;
    k.Create(kPhrase);
    return k;
}

// Sends the window manager's close request (WM_DELETE_WINDOW) to every shown top-level
// window of the process `pid` with the given title; false when there was none.
bool AskToClose(int pid, const char* title)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    bool sent = false;
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (pidAtom != None && XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* value = nullptr;
            bool mine = XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                           &after, &value) == Success &&
                        value && items == 1 && static_cast<int>(*reinterpret_cast<unsigned long*>(value)) == pid;
            if (value)
                XFree(value);
            char* name = nullptr;
            XWindowAttributes attr{};
            if (!mine || !XFetchName(d, children[i], &name) || !name)
                continue;
            const bool titled = std::strcmp(name, title) == 0;
            XFree(name);
            if (!titled || !XGetWindowAttributes(d, children[i], &attr) || attr.map_state != IsViewable)
                continue;
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = children[i];
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(del);
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, children[i], False, NoEventMask, &e);
            sent = true;
        }
        XFree(children);
    }
    XCloseDisplay(d);
    return sent;
}

template <typename T>
T* FindIn(wxWindow* parent)
{
    for (wxWindow* w : parent->GetChildren())
        if (auto* t = dynamic_cast<T*>(w))
            return t;
    return nullptr;
}

class QuenbyGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        ::unsetenv("TAVR_UNIT_KEY");
        ::unsetenv("TAVR_SERIAL_DIR");
        ConnectionDialog::s_TickMs = 500;
        QuenbyFrame::s_ConfirmMs = 15000;
    }
    void TearDown() override
    {
        Finish();
        if (m_Cloud)
            m_Cloud->Stop();
        if (m_Unit)
            m_Unit->Stop();
        ::unsetenv("TAVR_UNIT_KEY");
        ::unsetenv("TAVR_SERIAL_DIR");
        tavrtest::ResetStringTables();
    }

    static QuenbyApp& App() { return wxGetApp(); }
    static QuenbyFrame* Frame() { return wxGetApp().Frame(); }
    static ConnectionDialog* Dialog() { return wxGetApp().Dialog(); }

    void Finish()
    {
        if (ConnectionDialog* d = Dialog()) {
            App().ForgetDialog();
            d->Destroy();
        }
        if (QuenbyFrame* f = Frame())
            f->Destroy();
        Pump();
        App().OnExit();
        // A second start in the same process fills the tables anew.
        tavrtest::ResetStringTables();
    }

    bool Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), "Quenby");
        return App().Start(args);
    }

    void StartUnit(const CKeySys& key, bool pty = false)
    {
        CLiftUnitOptions uo;
        uo.node = pty ? 0 : kNode;
        uo.key = key;
        uo.pty = pty;
        m_Unit = std::make_unique<CLiftUnit>(uo);
        m_Unit->SetExt(m_Ext);
        m_Unit->Start();
    }

    // The command-line connection over IP, as a starter runs it.
    void StartByCommandLine(bool withCode = true, bool english = false)
    {
        if (!m_Unit)
            StartUnit(HexKey());
        ::setenv("TAVR_UNIT_KEY", kKeyHex, 1);
        std::vector<std::string> args{"-a", "-e::1", "-h" + std::to_string(m_Unit->Port()),
                                      "-g" + std::to_string(kNode)};
        if (withCode)
            args.push_back("-d" + std::to_string(kCode));
        if (english)
            args.insert(args.begin(), "enu");
        ASSERT_TRUE(Start(args));
    }

    static bool Shown() { return Frame() && Frame()->IsShown() && Dialog() == nullptr; }

    // The frame after the status and statistics replies too.
    bool WaitRead()
    {
        return PumpUntil([] { return Shown() && Frame()->m_Host == "modbus_0ABC.local" && Frame()->m_Accepted != 0; });
    }

    // The save with the operator's yes; the boxes it showed.
    void Save()
    {
        m_Boxes.Clear();
        m_Boxes.Answer(wxYES);
        Frame()->OnSaveBtnClicked();
        ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() == 2; }));
        EXPECT_EQ(m_Boxes.Calls()[0].text, _W_(IDS_SAVE_QUESTION));
        EXPECT_EQ(m_Boxes.Calls()[0].caption, _W_(IDS_TITLE));
    }

    // A change saved while the unit says nothing: the box nobody's confirmation closes.
    wxString SaveUnitSilent()
    {
        QuenbyFrame::s_ConfirmMs = 300;
        m_Unit->SetSilent(true);
        Frame()->PortSpin()->SetValue(Frame()->PortSpin()->GetValue() == 2001 ? 2002 : 2001);
        Save();
        m_Unit->SetSilent(false);
        return m_Boxes.Count() == 2 ? m_Boxes.Calls()[1].text : wxString();
    }

    static wxSpinCtrl* CodeSpin(int page) { return FindIn<wxSpinCtrl>(Dialog()->Book()->GetPage(page)); }

    std::string LogPath() const { return m_Home.Path() + "/TAVR/logs/Quenby/bad/C0000001.log"; }
    std::string Log() { return tavrtest::ReadFile(LogPath()); }

    tavrtest::ScopedHome m_Home;
    const std::string m_Keys = tavrtest::WriteTestKeys();
    TavrMessageBoxScript m_Boxes;
    std::shared_ptr<CAdapterExt> m_Ext = std::make_shared<CAdapterExt>(kCode);
    std::unique_ptr<CLiftUnit> m_Unit;
    std::unique_ptr<CCloudRelay> m_Cloud;
};

}  // namespace

TEST_F(QuenbyGui, ByCommandLineItReadsChangesWritesAndRestartsTheAdapter)
{
    StartByCommandLine();
    // Before anything is read the frame waits hidden in its start state.
    QuenbyFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->IsShown());
    EXPECT_EQ(f->PortSpin()->GetValue(), 502);
    EXPECT_FALSE(f->PortSpin()->IsEnabled());
    EXPECT_TRUE(f->DhcpToggle()->GetValue());
    for (wxTextCtrl* t : f->IPv4Fields())
        EXPECT_FALSE(t->IsEnabled());
    for (wxTextCtrl* t : f->IPv6Fields())
        EXPECT_FALSE(t->IsEnabled());
    EXPECT_FALSE(f->IPv6ManualBox()->IsEnabled());

    ASSERT_TRUE(WaitRead());
    EXPECT_TRUE(f->ModbusBox()->GetValue());
    EXPECT_TRUE(f->PortSpin()->IsEnabled());
    EXPECT_EQ(f->IPv4Fields()[0]->GetValue(), "192.168.1.50");
    EXPECT_EQ(f->IPv4Fields()[3]->GetValue(), "8.8.8.8");
    EXPECT_EQ(f->IPv6Fields()[0]->GetValue(), "2001:db8::50");
    EXPECT_EQ(f->IPv6Fields()[1]->GetValue(), "64");
    EXPECT_TRUE(f->IPv6Box()->GetValue());
    EXPECT_TRUE(f->IPv6ManualBox()->IsEnabled());
    EXPECT_FALSE(f->IPv6Fields()[0]->IsEnabled());
    EXPECT_EQ(f->m_Mac, "00 1A 2B 3C 0A BC");
    EXPECT_EQ(f->m_RestartCodes, "01 00 03 00 00 00 00 00 00 00 00 00 00 00 00 02");
    EXPECT_EQ(f->m_Accepted, 123456u);
    // Every request goes from this program to the adapter's device on the unit.
    const CAdapterExt::Stats s = m_Ext->GetStats();
    EXPECT_EQ(s.reads, 16);
    for (const CAdapterExt::Ask& a : s.asks) {
        EXPECT_TRUE(a.src.FullEQ(App().Receiver().m_Ident));
        EXPECT_TRUE(a.dst.FullEQ(CIdentV7(kNode, kCode)));
    }

    f->PortSpin()->SetValue(1502);
    Save();
    EXPECT_EQ(m_Boxes.Calls()[1].text, _W_(IDS_SAVED));
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->GetStats().restarts == 1; }));
    EXPECT_EQ(m_Ext->GetStats().writes, std::vector<int>{2048});
    EXPECT_EQ(m_Ext->Memory()[2050], 0x05);
    EXPECT_EQ(m_Ext->Memory()[2051], 0xDE);
    EXPECT_FALSE(f->SavePending());

    // Unchanged, a save only restarts.
    Save();
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->GetStats().restarts == 2; }));
    EXPECT_EQ(m_Ext->GetStats().writes.size(), 1u);

    f->Close();
    ASSERT_TRUE(PumpUntil([] { return Frame() == nullptr; }));
    App().OnExit();
    ASSERT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& st) { return st.closed >= 1; }));
    const std::string log = Log();
    EXPECT_NE(log.find("Start v1.2.1"), std::string::npos);
    EXPECT_NE(log.find(" -a -e::1"), std::string::npos);
    EXPECT_EQ(log.find(kKeyHex), std::string::npos);
    EXPECT_NE(log.find("Stop"), std::string::npos);
}

TEST_F(QuenbyGui, WithoutADeviceCodeTheUnitIsAskedAndTheUserChoosesOne)
{
    StartByCommandLine(false);
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() == 1; }));
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_SELECT_CODE));
    EXPECT_TRUE(m_Boxes.Calls()[0].style & wxICON_INFORMATION);
    ASSERT_EQ(m_Ext->GetStats().asks.size(), 1u);
    EXPECT_TRUE(m_Ext->GetStats().asks[0].dst.FullEQ(CIdentV7(kNode, 0)));
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Dialog()->DeviceCodeAsked());
    CodeSpin(0)->SetValue(kCode);
    Dialog()->OnBtnConnectClicked();
    ASSERT_TRUE(WaitRead());
    const CAdapterExt::Stats s = m_Ext->GetStats();
    EXPECT_EQ(s.whos, 1);
    EXPECT_EQ(s.reads, 16);
}

// Writes nobody confirms are reported, with who fell silent and what to check, and nothing
// restarts: the adapter behind a unit that answers, or the unit itself (named as every
// device tool names it).
TEST_F(QuenbyGui, WritesTheAdapterDoesNotConfirmAreReportedAndNotRestarted)
{
    StartByCommandLine();
    ASSERT_TRUE(WaitRead());
    QuenbyFrame::s_ConfirmMs = 300;
    const wxString unitSilent = toWxString(devsilence::Unit(kNode, in6addr_loopback, m_Unit->Port()));
    for (const bool unit : {true, false}) {
        SCOPED_TRACE(unit ? "the unit silent" : "the adapter silent");
        m_Unit->SetSilent(unit);
        m_Ext->SetIgnoreWrites(!unit);
        Frame()->PortSpin()->SetValue(2000);
        Save();
        EXPECT_EQ(m_Boxes.Calls()[1].text,
                  _W_(IDS_NOT_CONFIRMED) + ": " + (unit ? unitSilent : _W_(IDS_CODE_NO_RESPONSE)));
        EXPECT_TRUE(m_Boxes.Calls()[1].style & wxICON_ERROR);
        EXPECT_EQ(m_Ext->GetStats().restarts, 0);
    }
    m_Unit->SetSilent(false);
    EXPECT_TRUE(Frame()->SaveButton()->IsEnabled());
    // The read image still holds what the adapter confirmed, so the next save tries again.
    EXPECT_EQ(adapter::GetPort(App().m_Read, adapter::aModbusPort), 502);
    m_Ext->SetIgnoreWrites(false);
    Frame()->PortSpin()->SetValue(2000);
    Save();
    EXPECT_EQ(m_Boxes.Calls()[1].text, _W_(IDS_SAVED));
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->GetStats().restarts == 1; }));
}

TEST_F(QuenbyGui, OverTheSerialLineEveryRequestLeavesFromDevice1)
{
    StartUnit(CKeySys(), true);
    const std::string dir = m_Home.Path() + "/serial";
    ::mkdir(dir.c_str(), 0700);
    ASSERT_EQ(::symlink(m_Unit->PtyName().c_str(), (dir + "/usb-TAVR_Adapter-if00").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", (dir + "/usb-TAVR_MMI-if00").c_str()), 0);
    ::setenv("TAVR_SERIAL_DIR", dir.c_str(), 1);
    ASSERT_TRUE(Start({}));
    ConnectionDialog* d = Dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Book()->GetSelection(), 0);
    ASSERT_EQ(d->Ports()->GetCount(), 1u);
    EXPECT_EQ(d->Ports()->GetString(0), "usb-TAVR_Adapter-if00");
    d->Ports()->SetSelection(0);
    CodeSpin(0)->SetValue(kCode);
    d->OnBtnConnectClicked();
    ASSERT_TRUE(WaitRead());
    for (const CAdapterExt::Ask& a : m_Ext->GetStats().asks) {
        EXPECT_TRUE(a.src.FullEQ(CIdentV7(0, 1)));
        EXPECT_TRUE(a.dst.FullEQ(CIdentV7(0, kCode)));
    }

    QuenbyFrame* f = Frame();
    f->SelectMode(QuenbyFrame::tcStatic);
    EXPECT_TRUE(f->IPv4Fields()[0]->IsEnabled());
    f->IPv4Fields()[0]->ChangeValue("10.0.0.5 ");
    Save();
    EXPECT_EQ(m_Boxes.Calls()[1].text, _W_(IDS_SAVED));
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->GetStats().restarts == 1; }));
    EXPECT_EQ(m_Ext->GetStats().writes, std::vector<int>{1280});
    EXPECT_EQ(m_Ext->Memory()[1280], 1);
    EXPECT_EQ(m_Ext->Memory()[1285], 10);
    EXPECT_EQ(m_Ext->Memory()[1288], 5);
    // Writes nobody confirms name the port and what to check.
    EXPECT_EQ(SaveUnitSilent(), _W_(IDS_NOT_CONFIRMED) + ": " + toWxString(devsilence::Port("usb-TAVR_Adapter-if00")));
}

TEST_F(QuenbyGui, ADeviceThatNeverAnswersTimesTheConnectionOut)
{
    StartUnit(CKeySys(), true);
    const std::string dir = m_Home.Path() + "/serial";
    ::mkdir(dir.c_str(), 0700);
    ASSERT_EQ(::symlink(m_Unit->PtyName().c_str(), (dir + "/usb-TAVR_Adapter-if00").c_str()), 0);
    ::setenv("TAVR_SERIAL_DIR", dir.c_str(), 1);
    ConnectionDialog::s_TickMs = 20;
    ASSERT_TRUE(Start({}));
    Dialog()->Ports()->SetSelection(0);
    CodeSpin(0)->SetValue(40);
    Dialog()->OnBtnConnectClicked();
    EXPECT_TRUE(App().Port().IsOpened());
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() == 1; }));
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_CODE_NO_RESPONSE));
    EXPECT_FALSE(App().Port().IsOpened());
    EXPECT_FALSE(Dialog()->IsWaiting());
    for (const CAdapterExt::Ask& a : m_Ext->GetStats().asks)
        EXPECT_EQ(a.dst.GetDev(), 40);
}

// Over IP a connection that hears nothing from the adapter tells why, each cause its own:
// the unit's key is not the one given (the unit drops what it cannot read and says
// nothing), nothing listens at the port (the address refuses the datagrams), or the unit
// answers but no device has the adapter's number on its CAN bus.
TEST_F(QuenbyGui, AnAdapterThatSaysNothingOverIPIsToldByItsCause)
{
    ConnectionDialog::s_TickMs = 20;
    struct Case
    {
        const char* name;
        const char* key;  // the key the program is given
        int code;         // the adapter's number asked for
        bool nobody;      // nothing listens at the port
        unsigned short text;
    } cases[] = {
        {"a wrong key", "FFEEDDCCBBAA99887766554433221100", kCode, false, IDS_IP_WRONG_KEY},
        {"nothing at the port", kKeyHex, kCode, true, IDS_IP_NOTHING_AT_PORT},
        {"no such adapter on the bus", kKeyHex, kCode + 7, false, IDS_CODE_NO_RESPONSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Boxes.Clear();
        StartUnit(HexKey());
        const int port = m_Unit->Port();
        if (c.nobody)
            m_Unit->Stop();
        ::setenv("TAVR_UNIT_KEY", c.key, 1);
        ASSERT_TRUE(Start({"-a", "-e::1", "-h" + std::to_string(port), "-g" + std::to_string(kNode),
                           "-d" + std::to_string(c.code)}));
        ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() >= 1; }, std::chrono::seconds(30))) << Log();
        const wxString want = c.text == IDS_CODE_NO_RESPONSE
                                  ? _W_(IDS_CODE_NO_RESPONSE)
                                  : wxString::Format(_W_(c.text), kNode, wxS("::1"), port);
        EXPECT_EQ(m_Boxes.LastText(), want);
        Finish();
        if (!c.nobody)
            m_Unit->Stop();
        m_Unit.reset();
    }
}

TEST_F(QuenbyGui, APortThatCannotBeOpenedIsReportedAndLogged)
{
    const std::string dir = m_Home.Path() + "/serial";
    ::mkdir(dir.c_str(), 0700);
    ASSERT_EQ(::symlink((dir + "/gone").c_str(), (dir + "/usb-TAVR_Adapter-if00").c_str()), 0);
    ::setenv("TAVR_SERIAL_DIR", dir.c_str(), 1);
    ASSERT_TRUE(Start({}));
    Dialog()->Ports()->SetSelection(0);
    Dialog()->OnBtnConnectClicked();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_FAILED_CONNECT));
    EXPECT_FALSE(App().Port().IsOpened());
    App().Bad().Close();
    EXPECT_NE(Log().find("/serial/usb-TAVR_Adapter-if00 - "), std::string::npos) << Log();
}

TEST_F(QuenbyGui, ByIPTheFieldsAreCheckedAndRememberedWithoutTheKey)
{
    StartUnit(PhraseKey());
    ASSERT_TRUE(Start({}));
    ConnectionDialog* d = Dialog();
    d->Book()->SetSelection(1);
    Pump();
    ASSERT_EQ(App().m_Kind, 1);
    d->m_ipIdent = 0;
    inet_pton(AF_INET6, "::1", &d->m_ipAddress);
    d->m_ipPort = m_Unit->Port();
    d->m_ipKey = DBString(kPhrase);
    d->m_ipCode = kCode;
    d->Book()->GetPage(1)->TransferDataToWindow();
    d->OnBtnConnectClicked();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    // Told as every number field tells it, with the node range the unit can be reached in.
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), (_W_(IDS_LU_IDENT) + ": 0 - " + _W_(25002) + " 1...16711422").utf8_string());
    EXPECT_FALSE(App().Receiver().IsRunning());

    d->m_ipIdent = kNode;
    d->m_ipKey = DBString(L"abc");
    d->Book()->GetPage(1)->TransferDataToWindow();
    d->OnBtnConnectClicked();
    EXPECT_TRUE(m_Boxes.LastText().StartsWith(_W_(10127)));

    d->m_ipKey = DBString(kPhrase);
    d->Book()->GetPage(1)->TransferDataToWindow();
    d->OnBtnConnectClicked();
    ASSERT_TRUE(WaitRead());
    const std::string ini = m_Home.Path() + "/TAVR/etc/Quenby/config.ini";
    const std::string config = tavrtest::ReadFile(ini);
    EXPECT_NE(config.find("Ident=4711"), std::string::npos) << config;
    EXPECT_NE(config.find("TypeConnection=1"), std::string::npos);
    EXPECT_EQ(config.find("Adapter8key"), std::string::npos);
    struct stat st{};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // The next start takes up the remembered page and values.
    Finish();
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(Dialog()->Book()->GetSelection(), 1);
    EXPECT_EQ(Dialog()->m_ipIdent, static_cast<unsigned>(kNode));
    EXPECT_EQ(Dialog()->m_ipCode, kCode);
    EXPECT_TRUE(Dialog()->m_ipKey.empty());
}

// A settings file edited by hand with values the fields cannot hold: the dialog opens with
// the defaults in their place and one box names each bad line, key and value (they used to
// be wrapped or clamped without a word: Ident -5 shown as 4294967291, Port 999999 as 65535).
TEST_F(QuenbyGui, BadRememberedValuesAreToldWithTheirLinesNotWrapped)
{
    const std::string ini = m_Home.EtcDir() + "/Quenby/config.ini";
    tavrtest::WriteFile(ini, "TypeConnection=1\n[ByIp]\nIp=::1\nPort=999999\nIdent=-5\nDC=40\nPwd Adapter8key\n");
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Russian");
        m_Boxes.Clear();
        ASSERT_TRUE(Start(english ? std::vector<std::string>{"enu"} : std::vector<std::string>{}));
        Pump();
        ASSERT_EQ(m_Boxes.Count(), 1u);
        const std::string told = m_Boxes.LastText().utf8_string();
        const std::string want =
            english ? "The settings file " + ini +
                          " has errors; wrong values are replaced with their defaults:\n"
                          "line 4: Port=999999 - allowed values 0...65535\n"
                          "line 5: Ident=-5 - allowed values 0...16711422\n"
                          "line 7: the line cannot be read"
                    : "В файле настроек " + ini +
                          " есть ошибки; вместо неверных значений взяты значения по умолчанию:\n"
                          "строка 4: Port=999999 - допустимые значения 0...65535\n"
                          "строка 5: Ident=-5 - допустимые значения 0...16711422\n"
                          "строка 7: строка не прочитана";
        EXPECT_EQ(told, want);
        EXPECT_EQ(m_Boxes.Calls().back().caption, "Quenby");
        EXPECT_EQ(told.find("Adapter8key"), std::string::npos);
        // The page and the good values are taken; the bad ones show their defaults.
        ConnectionDialog* d = Dialog();
        EXPECT_EQ(d->Book()->GetSelection(), 1);
        EXPECT_EQ(d->m_ipPort, 46000);
        EXPECT_EQ(d->m_ipIdent, 0u);
        EXPECT_EQ(d->m_ipCode, 40);
        EXPECT_EQ(FindIn<wxSpinCtrl>(d->Book()->GetPage(1))->GetValue(), 46000);
        EXPECT_TRUE(tavrtest::FileComesToHold(LogPath(), "config.ini: ")) << Log();
        EXPECT_EQ(Log().find("Adapter8key"), std::string::npos);
        Finish();
    }
}

TEST_F(QuenbyGui, ThroughTheCloudWithTheUnitsKey)
{
    StartUnit(PhraseKey());
    const CKeySys key = PhraseKey();
    m_Ext->ExpectKey({key.Data(), key.Data() + 16});
    CCloudRelay::Options co;
    co.mode = CCloudRelay::byKey;
    co.unitPort = m_Unit->Port();
    co.key = key;
    m_Cloud = std::make_unique<CCloudRelay>(co);
    m_Cloud->Start();
    ASSERT_TRUE(Start({"-c::1"}));
    App().m_KeyPort = m_Cloud->Port();
    ConnectionDialog* d = Dialog();
    d->Book()->SetSelection(3);
    Pump();
    ASSERT_EQ(App().m_Kind, 3);
    d->m_keyIdent = kNode;
    d->m_cloudKey = DBString(kPhrase);
    d->m_keyCode = kCode;
    d->Book()->GetPage(3)->TransferDataToWindow();
    d->OnBtnConnectClicked();
    ASSERT_TRUE(WaitRead());
    EXPECT_NE(App().Receiver().LastCloudTime(), 0);
    QuenbyFrame* f = Frame();
    EXPECT_TRUE(f->LinkRunning());
    f->SendKeepAlive();
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->GetStats().keepAlives == 1 && App().m_LinkConfirmed; }));
    const std::uint32_t sent = m_Ext->GetStats().lastKeepAlive;
    const std::uint32_t now = static_cast<std::uint32_t>(std::time(nullptr) + 2208988800LL);
    EXPECT_LE(now - sent, 5u);
    // Writes nobody confirms, the unit not heard meanwhile: the unit behind the cloud is named.
    EXPECT_EQ(SaveUnitSilent().utf8_string(), (_W_(IDS_NOT_CONFIRMED) + ": " +
                                    toWxString(devsilence::Unit(kNode, in6addr_loopback, m_Cloud->Port()))).utf8_string());
    f->Close();
    ASSERT_TRUE(PumpUntil([] { return Frame() == nullptr; }));
    App().OnExit();
    ASSERT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& st) { return st.closed >= 1; }));
}

TEST_F(QuenbyGui, ThroughTheCloudAuthorisedByTheUnitsButtons)
{
    ASSERT_TRUE(Start({"-c::1"}));
    CKeySys guest;
    guest.Set(App().m_Guest);
    StartUnit(guest);
    CCloudRelay::Options co;
    co.mode = CCloudRelay::byButtons;
    co.unitPort = m_Unit->Port();
    co.key = guest;
    m_Cloud = std::make_unique<CCloudRelay>(co);
    m_Cloud->Start();
    App().m_ButtonsPort = m_Cloud->Port();
    ConnectionDialog* d = Dialog();
    d->Book()->SetSelection(2);
    Pump();
    d->m_buttonsIdent = kNode;
    d->m_buttonsCode = kCode;
    d->Book()->GetPage(2)->TransferDataToWindow();
    d->OnBtnConnectClicked();
    ASSERT_TRUE(WaitRead());
    ASSERT_EQ(m_Boxes.Count(), 2u);
    EXPECT_EQ(m_Boxes.Calls()[0].text, _W_(IDS_PRESS_BUTTONS));
    EXPECT_EQ(m_Boxes.Calls()[1].text, _W_(IDS_AUTHORISED));
    EXPECT_TRUE(App().m_CloudAnswered);
    EXPECT_TRUE(Frame()->LinkRunning());
    EXPECT_EQ(SaveUnitSilent(), _W_(IDS_NOT_CONFIRMED) + ": " +
                                    toWxString(devsilence::Unit(kNode, in6addr_loopback, m_Cloud->Port())));
}

TEST_F(QuenbyGui, AnAdapterThatClosesTheLinkEndsTheProgramWithItsReason)
{
    const struct
    {
        int reason;
        unsigned short text;
    } cases[] = {{1, IDS_BUSY}, {7, IDS_INVALID_LU}};
    for (const auto& c : cases) {
        // A unit of its own for every program instance, whose packet numbers start anew.
        m_Unit.reset();
        m_Boxes.Clear();
        m_Ext->SetRefuse(c.reason);
        StartByCommandLine(false);
        ASSERT_TRUE(PumpUntil([] { return Frame() == nullptr && Dialog() == nullptr; })) << c.reason;
        ASSERT_GE(m_Boxes.Count(), 1u);
        EXPECT_EQ(m_Boxes.Calls()[0].text, _W_(c.text));
        EXPECT_EQ(m_Boxes.Calls()[0].caption, "Quenby");
        EXPECT_TRUE(m_Boxes.Calls()[0].style & wxICON_ERROR);
        EXPECT_FALSE(App().Receiver().IsRunning());
        Finish();
    }
    // A long busy notice about another program is not this program's concern.
    m_Unit.reset();
    m_Boxes.Clear();
    m_Ext->SetRefuse(1, true, CIdentV7(12000001, 0), CIdentV7(kNode, 0));
    StartByCommandLine();
    ASSERT_TRUE(WaitRead());
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(QuenbyGui, TheFrameFollowsTheAdaptersStateAndItsOwnRules)
{
    m_Ext->SetStatusMode(1);
    StartByCommandLine();
    ASSERT_TRUE(WaitRead());
    QuenbyFrame* f = Frame();
    // The adapter works with a static address: the queued toggle shows it.
    ASSERT_TRUE(PumpUntil([&] { return f->StaticToggle()->GetValue(); }));
    EXPECT_FALSE(f->DhcpToggle()->GetValue());
    EXPECT_EQ(f->m_ModeText, _W_(IDS_STATIC));
    EXPECT_TRUE(f->IPv4Fields()[0]->IsEnabled());

    // Clear reads the counters and zeroes them; the next refresh shows zero.
    wxCommandEvent press(wxEVT_BUTTON);
    f->ClearButton()->GetEventHandler()->ProcessEvent(press);
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->GetStats().statAsks == 2; }));
    f->RefreshButton(2)->GetEventHandler()->ProcessEvent(press);
    ASSERT_TRUE(PumpUntil([&] { return f->m_Accepted == 0; }));
    f->RefreshButton(0)->GetEventHandler()->ProcessEvent(press);
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->GetStats().statusAsks == 2; }));

    // Modbus off disables the port; the IPv6 boxes follow "Allow IPv6".
    f->ModbusBox()->SetValue(false);
    wxCommandEvent box(wxEVT_CHECKBOX);
    box.SetInt(0);
    f->ModbusBox()->GetEventHandler()->ProcessEvent(box);
    EXPECT_FALSE(f->PortSpin()->IsEnabled());
    f->IPv6ManualBox()->SetValue(true);
    f->OnIPv6Manual();
    f->DnsManualBox()->SetValue(true);
    f->OnDNSManual();
    EXPECT_TRUE(f->IPv6Fields()[0]->IsEnabled());
    EXPECT_TRUE(f->IPv6Fields()[4]->IsEnabled());
    f->IPv6Box()->SetValue(false);
    f->OnAllowIPv6();
    EXPECT_FALSE(f->IPv6ManualBox()->GetValue());
    EXPECT_FALSE(f->IPv6ManualBox()->IsEnabled());
    EXPECT_FALSE(f->DnsManualBox()->GetValue());
    for (wxTextCtrl* t : f->IPv6Fields())
        EXPECT_FALSE(t->IsEnabled());
    // Ticking a manual box while IPv6 is off does not stick.
    f->IPv6ManualBox()->SetValue(true);
    f->OnIPv6Manual();
    EXPECT_FALSE(f->IPv6ManualBox()->GetValue());

    // A prefix out of range stops the save before any question.
    f->IPv6Fields()[1]->ChangeValue("129");
    m_Boxes.Clear();
    f->OnSaveBtnClicked();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_PREFIX) + ": 129 - " + _W_(25002) + " 0...128");
    // A number past 64 bits is no prefix either, told the same way, never wrapped into one.
    f->IPv6Fields()[1]->ChangeValue("18446744073709551680");
    m_Boxes.Clear();
    f->OnSaveBtnClicked();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_PREFIX) + ": 18446744073709551680 - " + _W_(25002) + " 0...128");
    f->IPv6Fields()[1]->ChangeValue("64");
    Save();
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->GetStats().restarts == 1; }));
    const auto m = m_Ext->Memory();
    EXPECT_EQ(m[1280], 1);
    EXPECT_EQ(m[2049], 0);
    EXPECT_EQ(m[2304], 0);
    EXPECT_EQ(m[2305], 0);
    EXPECT_EQ(m[2306], 0);
    EXPECT_EQ(m_Ext->GetStats().writes, (std::vector<int>{1280, 2048, 2304}));
}

TEST_F(QuenbyGui, ScreenshotsInBothLanguages)
{
    if (std::getenv("TOOL_SHOT_DIR") == nullptr)
        GTEST_SKIP() << "set TOOL_SHOT_DIR to write the pictures";
    const char* pages[] = {"modbus", "ipv4", "ipv6", "statistics"};
    const char* ways[] = {"serial", "ip", "buttons", "key"};
    for (bool english : {false, true}) {
        const std::string lang = english ? "en" : "ru";
        ASSERT_TRUE(Start(english ? std::vector<std::string>{"enu"} : std::vector<std::string>{}));
        for (int i = 0; i < 4; ++i) {
            Dialog()->Book()->SetSelection(i);
            Pump();
            Shot(Dialog(), "quenby-" + lang + "-dialog-" + ways[i]);
        }
        Finish();
        m_Unit.reset();
        StartByCommandLine(true, english);
        ASSERT_TRUE(WaitRead());
        for (int i = 0; i < 4; ++i) {
            Frame()->Book()->SetSelection(i);
            Pump();
            Shot(Frame(), "quenby-" + lang + "-frame-" + pages[i]);
        }
        Finish();
    }
}

TEST_F(QuenbyGui, TheProgramStartedByACommandLineReadsAndEndsWithItsWindow)
{
    StartUnit(HexKey());
    Child child(Program("Quenby"),
                {"-a", "-e::1", "-h" + std::to_string(m_Unit->Port()), "-g4711", "-d" + std::to_string(kCode)},
                {{"HOME", m_Home.Path()}, {"TAVR_UNIT_KEY", kKeyHex}});
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(m_Unit->WaitStats([&](const CLiftUnit::Stats&) { return m_Ext->GetStats().statAsks >= 1; }, 20000));
    // The window manager's close request, as a user's close of the window sends it.
    int status = -1;
    for (int i = 0; i < 60 && status == -1; ++i) {
        AskToClose(child.Pid(), "Quenby");
        status = child.Wait(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(status, 0);
    EXPECT_NE(Log().find("Stop"), std::string::npos);
    EXPECT_EQ(Log().find(kKeyHex), std::string::npos);
    ASSERT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& st) { return st.closed >= 1; }));
}

// The adapter's unit answering from a new port (its address mapping renewed) is followed
// once it acknowledges there what the configurator sent there: the next request reaches it
// at its new port, and nothing of it is a box.
TEST_F(QuenbyGui, TheUnitAnsweringFromANewPortIsFollowedOnceItProvesItIsThere)
{
    StartByCommandLine();
    ASSERT_TRUE(WaitRead());
    QuenbyFrame* f = Frame();
    const int moved = m_Unit->ChangePort();
    ASSERT_TRUE(m_Unit->SendReport({2}));
    const auto at = [&] {
        in6_addr addr{};
        int port = 0;
        App().Sender().GetAddrLU(addr, port);
        return port;
    };
    ASSERT_TRUE(PumpUntil([&] { return at() == moved; })) << Log();
    const int asked = m_Ext->GetStats().statusAsks;
    wxCommandEvent press(wxEVT_BUTTON);
    f->RefreshButton(0)->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(PumpUntil([&] { return m_Ext->GetStats().statusAsks == asked + 1; }));
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

// The link giving the unit up is recorded as that, not as the cloud's close; the frame stays
// for the confirmation's timeout and the user to deal with.
TEST_F(QuenbyGui, AUnitTheLinkGaveUpIsLoggedWithItsOwnCause)
{
    StartByCommandLine();
    ASSERT_TRUE(WaitRead());
    App().Sender().IsNoLink();
    ASSERT_TRUE(PumpUntil([&] { return Log().find("the link gave it up") != std::string::npos; })) << Log();
    EXPECT_EQ(Log().find("cloud service closed"), std::string::npos) << Log();
    EXPECT_NE(Frame(), nullptr);
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

TEST(QuenbyConnect, ACloudRequestLeftUnansweredNamesWhereItStopped)
{
    const struct
    {
        bool keyPage, cloudHeard, linkConfirmed;
        int text;
    } cases[] = {
        {false, false, false, IDS_CLOUD_NOT_FOUND}, {false, false, true, IDS_CLOUD_NOT_FOUND},
        {false, true, false, IDS_LU_NOT_FOUND},     {false, true, true, IDS_BUTTONS_NOT_PRESSED},
        {true, false, false, IDS_CLOUD_NOT_FOUND},  {true, false, true, IDS_CLOUD_NOT_FOUND},
        {true, true, false, IDS_LU_NOT_FOUND},      {true, true, true, IDS_INVALID_KEY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionDialog::WhoUnanswered(c.keyPage, c.cloudHeard, c.linkConfirmed), c.text)
            << c.keyPage << c.cloudHeard << c.linkConfirmed;
}

// The adapter stops answering while nothing is asked of it (the frame left open on its
// settings): it is asked for its state once the link's give-up has passed, shown lost past
// the horizon, with who fell silent, and logged once for the span; its first answer again
// takes the mark away. The frame showed the last state it had read as if the adapter were
// still there.
TEST_F(QuenbyGui, AnAdapterSilentWhileIdleIsShownLostUntilItAnswers)
{
    StartByCommandLine();
    ASSERT_TRUE(WaitRead());
    QuenbyFrame* f = Frame();
    // The watch's ticks are the test's own.
    ASSERT_TRUE(f->WatchTimer().IsRunning());
    f->WatchTimer().Stop();
    const auto t0 = std::chrono::steady_clock::now();
    const auto ms = [&](int n) { return t0 + std::chrono::milliseconds(n); };
    m_Unit->SetSilent(true);
    const auto asks = [&] { return m_Ext->GetStats().statusAsks; };
    const int before = asks();

    f->WatchSilence(ms(devsilence::s_WindowGiveUpMs - 500));
    EXPECT_FALSE(f->ShowsLost());
    f->WatchSilence(ms(devsilence::s_WindowGiveUpMs + 500));
    EXPECT_FALSE(f->ShowsLost()) << "asked first";
    f->WatchSilence(ms(devsilence::s_HorizonMs + 500));
    ASSERT_TRUE(f->ShowsLost());
    const std::string told = (_W_(IDS_NO_RESPONSE) + ": " +
                              toWxString(devsilence::Unit(kNode, in6addr_loopback, m_Unit->Port()))).utf8_string();
    EXPECT_EQ(f->LostText().utf8_string(), told);
    f->WatchSilence(ms(devsilence::s_HorizonMs + 5000));
    EXPECT_TRUE(f->ShowsLost());
    ASSERT_TRUE(PumpUntil([&] { return Log().find(told) != std::string::npos; })) << Log();
    EXPECT_EQ(Log().find(told), Log().rfind(told)) << "one line for the span";
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();

    // The adapter answers the next ask: the mark goes.
    m_Unit->SetSilent(false);
    f->WatchSilence(ms(2 * devsilence::s_HorizonMs + 1000));
    EXPECT_TRUE(PumpUntil([&] { return !f->ShowsLost(); }));
    EXPECT_GT(asks(), before) << "the watch's ask reached the adapter";
}
