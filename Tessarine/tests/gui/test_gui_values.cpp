// Numbers the connection page takes from a person and from its settings store, read within
// their fields: a port past 65535, a node past the three bytes of an identifier and bytes
// that are no number are refused where they were given (the field named with its range,
// the setting named in the log and in one box), never cut into the field or replaced by a
// default without a word.
#include "UnitRun.h"

#include "support/TestHome.h"
#include "text/StringTable.h"

using namespace tessgui;

namespace {

class TessValueRun : public UnitRun
{
};

// Typed into the page: each row refused with the field's range, and no link started.
TEST_F(TessValueRun, TypedPortsAndNodesOutsideTheirFieldsAreRefusedWithTheirRange)
{
    StartApp();
    Choose(1);
    struct Row
    {
        const char* node;
        const char* port;
        unsigned short field;  // the label the box names
        const char* range;     // " 1...65535"; nullptr: no number
    };
    const Row rows[] = {
        {"1234", "78236", IDS_IP_PORT, " 1...65535"},            // no port 12700
        {"1234", "65536", IDS_IP_PORT, " 1...65535"},            // no port 0
        {"1234", "0", IDS_IP_PORT, " 1...65535"},
        {"1234", "4294967297", IDS_IP_PORT, nullptr},            // past 32 bits: no number of the field
        {"1234", "12700x", IDS_IP_PORT, nullptr},
        {"2000000000", "46000", IDS_IDENT_LABEL, " 0...16711678"},
        {"16711679", "46000", IDS_IDENT_LABEL, " 0...16711678"},
        {"-1", "46000", IDS_IDENT_LABEL, " 0...16711678"},
        {"99999999999", "46000", IDS_IDENT_LABEL, nullptr},      // no node 1215752191
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.node) + " / " + r.port);
        Type(Page()->m_EditNode, wxString::FromUTF8(r.node));
        Type(Page()->m_EditAddr, wxS("::1"));
        Type(Page()->m_EditPort, wxString::FromUTF8(r.port));
        m_Boxes.Clear();
        Click(Page()->m_BtnConnect);
        Pump();
        ASSERT_EQ(m_Boxes.Count(), 1u);
        const wxString text = m_Boxes.LastText();
        const wxString typed = wxString::FromUTF8(r.field == IDS_IP_PORT ? r.port : r.node);
        EXPECT_TRUE(text.StartsWith(_W_(r.field) + ": " + typed + " - ")) << text;
        if (r.range != nullptr) {
            EXPECT_TRUE(text.EndsWith(wxString::FromUTF8(r.range))) << text;
        }
        EXPECT_FALSE(App().m_Receiv.IsRunning()) << "nothing is sent";
        EXPECT_TRUE(Page()->m_BtnConnect->IsEnabled());
    }
    // Nothing refused was saved.
    const std::string settings = SettingsText();
    EXPECT_EQ(settings.find("IPPort=78236"), std::string::npos);
    EXPECT_EQ(settings.find("Ident=2000000000"), std::string::npos);
}

// Read from the store: each value outside its field told by name with its text and range,
// in the error log and once on screen; the page and the window take their defaults.
TEST_F(TessValueRun, StoredValuesOutsideTheirFieldsAreToldAndTheDefaultsTaken)
{
    tavrtest::WriteFile(Home().Path() + "/.Tessarine",
                        "[Param]\nTypConnect=1\nIPAddr=::1\nIPPort=abc\xff\xfe\nIdent=99999999999\n"
                        "width=99999999999\nheight=-5\n",
                        0600);
    StartApp();
    Pump();
    ASSERT_TRUE(WaitFor([&] { return m_Boxes.Count() >= 1; })) << ErrorLog();
    EXPECT_EQ(Page()->m_EditPort->GetValue(), wxS("46000"));
    EXPECT_EQ(Page()->m_EditNode->GetValue(), wxS("2")) << "no node 1215752191";
    EXPECT_EQ(Frame()->GetClientSize(), wxSize(800, 600)) << "no window past 32,767 pixels";
    wxString shown;
    for (const auto& call : m_Boxes.Calls())
        shown += call.text + "\n";
    struct Row
    {
        const char* setting;
        const char* text;   // as told (the bytes as the store read them may differ: a prefix)
        const char* range;
    };
    const Row rows[] = {
        {"/Param/IPPort", "abc", "1...65535"},
        {"/Param/Ident", "99999999999", "0...16711678"},
        {"/Param/width", "99999999999", "1...32767"},
        {"/Param/height", "-5", "1...32767"},
    };
    ASSERT_TRUE(tavrtest::FileComesToHold(ErrorLogPath(), "/Param/height"));
    const std::string log = ErrorLog();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setting);
        EXPECT_TRUE(shown.Contains(wxString::FromUTF8(r.setting) + ":")) << shown;
        EXPECT_TRUE(shown.Contains(wxString::FromUTF8(r.text))) << shown;
        EXPECT_TRUE(shown.Contains(wxString::FromUTF8(r.range))) << shown;
        EXPECT_NE(log.find(r.setting), std::string::npos) << log;
    }
    // The bytes that are no UTF-8 text make the store one read in part: the start tells that
    // too (its old text is kept beside it at the next write).
    EXPECT_TRUE(shown.Contains(wxString::FromUTF8(Home().Path() + "/.Tessarine"))) << shown;
    EXPECT_LE(m_Boxes.Count(), 3u) << "told once where each reader is, not a box per value";
}

}  // namespace
