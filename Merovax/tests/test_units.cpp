// The unit documents: loading, the edit states, the SetUnit body and the export file, the
// bus-network units.
#include "documents/Units.h"
#include "server/UnitSave.h"

#include "support/MerovaxTestSupport.h"

#include "base/ErrorXML.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

using namespace merovaxtest;

namespace {

const char* const kUnits =
    "<?xml version=\"1.0\"?>\n"
    "<Status>"
    "<Unit Ident=\"1001\" Flags=\"32772\" Interface=\"2\" IP=\"16777343\" IPv6=\"2001:db8::7\" Port=\"48100\" "
    "LastIP=\"05.03.2024 14:07:09\" LastInp=\"06.03.2024 1:2:3\" Key=\"00112233445566778899AABBCCDDEEFF\" "
    "Note=\" lobby \" Typ=\"14\" TypExt=\"3\" Vers=\"-5\" InstalPlace=\"Roof\">"
    "<Term Addr=\"1\" Typ=\"2\" Flags=\"3\" Vers=\"4\" LastInp=\"01.01.2024 00:00:01\"/>"
    "<Term Addr=\"1\" Typ=\"9\"/>"
    "<Term Addr=\"5\" Typ=\"6\"/>"
    "</Unit>"
    "<Unit Ident=\"1002\" Status=\"2\" Note=\"changed\"/>"
    "<Unit Ident=\"1003\" Status=\"3\"/>"
    "<Unit Ident=\"20000000\"/>"
    "<Other/>"
    "</Status>";

TEST(Units, LoadsEveryField)
{
    Env env;
    Unit7Array list;
    list.XMLLoadUnit(kUnits);
    ASSERT_EQ(list.size(), 4u);
    const Unit7& u = *list[0];
    EXPECT_EQ(u.Ident.GetNode(), 1001);
    EXPECT_EQ(u.Ident.GetDev(), 0);
    EXPECT_EQ(u.Flags, 32772);
    EXPECT_EQ(u.NumInterface, 2);
    EXPECT_EQ(u.IPAddr, 16777343);
    EXPECT_EQ(u.UDPPort, 48100);
    EXPECT_EQ(u.DataSet.DatTimForLog(), "05.03.2024 14:07.09");
    EXPECT_EQ(u.DataLast.DatTimForLog(), "06.03.2024 01:02.03");
    EXPECT_EQ(u.KeyLU.GetString(), L"00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(u.Note, L"lobby");
    EXPECT_EQ(u.TypDev, 14);
    EXPECT_EQ(u.TypExt, 3);
    EXPECT_EQ(u.VersSoft, -5);
    EXPECT_EQ(u.InstalPlace, L"Roof");
    EXPECT_EQ(u.Status, 0);
    ASSERT_EQ(u.m_Terms.size(), 2u);
    EXPECT_EQ(u.m_Terms.at(1).Typ, 2) << "a repeated terminal address keeps the first";
    EXPECT_EQ(u.m_Terms.at(1).LastInp.DatTimForLog(), "01.01.2024 00:00.01");
    EXPECT_EQ(list[3]->Ident.GetNode(), 0) << "an identifier out of range is none";
    EXPECT_FALSE(list.OnlyExisting());
    EXPECT_EQ(list.FindIdent(1002).GetNode(), 1002);
    EXPECT_EQ(list.FindIdent(7).GetNode(), 0);
    EXPECT_EQ(list.FindKey(u.KeyLU).GetNode(), 1001);
}

TEST(Units, EmptyAndForeignDocumentsGiveAnEmptyList)
{
    Env env;
    Unit7Array list;
    // Only "Unit" children of the root count, and "Term" only inside a "Unit".
    list.XMLLoadUnit("<Status><Other><Unit Ident=\"5\"/></Other><Unit Ident=\"6\"><X><Term Addr=\"1\"/></X>"
                     "</Unit><Term Addr=\"2\"/></Status>");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Ident.GetNode(), 6);
    EXPECT_TRUE(list[0]->m_Terms.empty());
    for (const char* text : {"<Status/>", "<Units><Unit Ident=\"5\"/></Units>"})
    {
        list.XMLLoadUnit(text);
        EXPECT_TRUE(list.empty()) << text;
        EXPECT_TRUE(list.OnlyExisting());
    }
    for (const char* broken : {"<Status>", "<Status><Unit Ident=\"1\"/><Unit Ident=\"2\"></Status>", ""})
    {
        try
        {
            list.XMLLoadUnit(broken);
            ADD_FAILURE() << "no error: " << broken;
        }
        catch (ErrorXML& e)
        {
            EXPECT_EQ(e.m_Text, L"Error loadXML");
        }
        EXPECT_TRUE(list.empty()) << "no half list is left: " << broken;
    }
}

TEST(Units, TheSetUnitBodyHoldsThePendingUnitsAndOnlyWhatTheServerTakes)
{
    Env env;
    Unit7Array list;
    list.XMLLoadUnit(kUnits);
    list[0]->Status = Unit7::stChanged;
    list[3]->Status = Unit7::stUnchanged;
    std::string body;
    list.XMLSaveUnit(body);
    EXPECT_EQ(body, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Status>"
                    "<Unit Ident=\"1001\" Flags=\"32772\" IP=\"16777343\" IPv6=\"2001:db8::7\" Port=\"48100\" "
                    "Key=\"00112233445566778899AABBCCDDEEFF\" Note=\"lobby\" Status=\"2\" InstalPlace=\"Roof\"/>"
                    "<Unit Ident=\"1002\" Key=\"00000000000000000000000000000000\" Note=\"changed\" Status=\"2\"/>"
                    "<Unit Ident=\"1003\" Key=\"00000000000000000000000000000000\" Status=\"3\"/>"
                    "</Status>\n");
}

TEST(Units, TheExportHoldsTheUnchangedUnitsAndReadsBackAsNew)
{
    Env env;
    Unit7Array list;
    list.XMLLoadUnit(kUnits);
    const std::string path = env.Home() + "/units.xml";
    list.XMLSaveUnitToFile(path.c_str());
    EXPECT_EQ(FileMode(path), 0600) << "the file holds the units' keys";
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("<Unit Ident=\"1001\""), std::string::npos);
    EXPECT_EQ(text.find("1002"), std::string::npos);
    EXPECT_EQ(text.find("Status=\""), std::string::npos);
    EXPECT_EQ(text.find("Interface"), std::string::npos);

    Unit7Array back;
    back.XMLLoadUnitFromFile(path.c_str());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->Status, Unit7::stNew);
    EXPECT_EQ(back[0]->KeyLU, list[0]->KeyLU);
    EXPECT_EQ(back[0]->InstalPlace, L"Roof");
}

TEST(Units, BusNetworkUnits)
{
    Env env;
    UnitZevrArray list;
    ASSERT_TRUE(list.XMLLoadUnit("<Status><Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"4\" Flags=\"5\" TypDev=\"6\" "
                                 "TypExt=\"7\" Vers=\"8\" Note=\" n \"/></Status>"));
    ASSERT_EQ(list.size(), 1u);
    const UnitZevr& u = *list[0];
    EXPECT_EQ(u.Ident.GetNode(), 16909060);
    EXPECT_EQ(u.TypNode(), 4);
    EXPECT_EQ(u.TypDev, 6);
    EXPECT_EQ(u.VersSoft, 8);
    EXPECT_EQ(u.Note, L"n");
    EXPECT_TRUE(list.XMLLoadUnit("<Other/>"));
    EXPECT_TRUE(list.empty());

    TavrMessageBoxScript boxes;
    EXPECT_FALSE(list.XMLLoadUnit("<Status"));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(boxes.LastText(), "Error loadXML");
    EXPECT_EQ(env.LogWith("Error loadXML"), std::vector<std::string>{"Error loadXML"});
}

// A unit list's value outside its field, or with letters after it, is told in the error log
// with its element and attribute and read as none: never as the node, port or state it would
// wrap into, nor as the day a 32nd would carry over into; a bus unit's address part past its
// byte never spills into its neighbour.
TEST(Units, ValuesPastTheirFieldAreToldAndReadAsNone)
{
    Env env;
    struct Row
    {
        const char* element;  // "Unit" of the V7 list, "Term" under it, or "Zevr" for a bus unit
        const char* attribute;
        const char* text;
        int (*get)(Unit7Array&, UnitZevrArray&);
    } rows[] = {
        {"Unit", "Ident", "16711679", [](Unit7Array& l, UnitZevrArray&) { return l[0]->Ident.GetNode(); }},
        {"Unit", "Ident", "4294968296", [](Unit7Array& l, UnitZevrArray&) { return l[0]->Ident.GetNode(); }},
        {"Unit", "Ident", "1001x", [](Unit7Array& l, UnitZevrArray&) { return l[0]->Ident.GetNode(); }},
        {"Unit", "Port", "70000", [](Unit7Array& l, UnitZevrArray&) { return l[0]->UDPPort; }},
        {"Unit", "Port", "48100ab", [](Unit7Array& l, UnitZevrArray&) { return l[0]->UDPPort; }},
        {"Unit", "Status", "5", [](Unit7Array& l, UnitZevrArray&) { return l[0]->Status; }},
        {"Unit", "Status", "3x", [](Unit7Array& l, UnitZevrArray&) { return l[0]->Status; }},
        {"Unit", "LastIP", "32.01.2024 10:00:00",
         [](Unit7Array& l, UnitZevrArray&) { return static_cast<int>(l[0]->DataSet.GetTime()); }},
        {"Unit", "LastInp", "05.03.2024 14:07:09x",
         [](Unit7Array& l, UnitZevrArray&) { return static_cast<int>(l[0]->DataLast.GetTime()); }},
        {"Term", "LastInp", "05.03.2024 25:00:00",
         [](Unit7Array& l, UnitZevrArray&) { return static_cast<int>(l[0]->m_Terms.at(1).LastInp.GetTime()); }},
        {"Zevr", "SubNet", "256", [](Unit7Array&, UnitZevrArray& z) { return z[0]->Ident.GetNode(); }},
        {"Zevr", "UM", "2x", [](Unit7Array&, UnitZevrArray& z) { return z[0]->Ident.GetNode(); }},
        {"Zevr", "Slot", "-1", [](Unit7Array&, UnitZevrArray& z) { return z[0]->Ident.GetNode(); }},
        {"Zevr", "Address", "260", [](Unit7Array&, UnitZevrArray& z) { return z[0]->Ident.GetNode(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.element) + "." + r.attribute + "=" + r.text);
        const std::string bad = std::string(r.attribute) + "=\"" + r.text + "\"";
        Unit7Array list;
        UnitZevrArray bus;
        const std::string element = std::string(r.element) == "Zevr" ? "Unit" : r.element;
        if (std::string(r.element) == "Zevr") {
            std::string unit = "<Unit SubNet=\"0\" UM=\"0\" Slot=\"0\" Address=\"0\"/>";
            const std::string was = std::string(r.attribute) + "=\"0\"";
            unit.replace(unit.find(was), was.size(), bad);
            ASSERT_TRUE(bus.XMLLoadUnit("<Status>" + unit + "</Status>"));
            ASSERT_EQ(bus.size(), 1u);
        } else {
            const bool term = element == "Term";
            list.XMLLoadUnit("<Status><Unit " + (term ? std::string() : bad) + "><Term Addr=\"1\" " +
                             (term ? bad : std::string()) + "/></Unit></Status>");
            ASSERT_EQ(list.size(), 1u);
        }
        EXPECT_EQ(r.get(list, bus), 0) << "none, never the value wrapped into the field";
        const std::vector<std::string> told =
            env.LogWith("Element " + element + ", attribute " + r.attribute + ": the value \"" + r.text + "\" is ");
        EXPECT_EQ(told.size(), 1u);
    }
}

}  // namespace

namespace {

// The list's edits laid over what the server holds now, the list having read `kRead`: what
// goes (node, state, note), the units the server keeps as they are, and those gone.
const char* const kRead = "<Status><Unit Ident=\"1001\" Note=\"a\"/><Unit Ident=\"1002\" Note=\"b\"/></Status>";

struct UnitMerge
{
    const char* name;
    const char* edits;   // a SetUnit body
    const char* server;  // GetUnit now
    // Outcomes when a clash keeps the server's unit, and when it takes the edit.
    std::string theirsSent, theirsKept, mineSent;
    std::size_t clashes;
    std::string gone = "";
};

std::string Sent(const std::vector<Unit7>& units)
{
    std::string out;
    for (const Unit7& u : units)
        out += (out.empty() ? "" : " ") + std::to_string(u.Ident.GetNode()) + ":" + std::to_string(u.Status) + ":" +
               std::string(toWxString(u.Note).utf8_str());
    return out;
}

TEST(UnitSave, EachEditMeetsWhatTheServerHoldsNow)
{
    const UnitMerge cases[] = {
        {"added here, the same number added there otherwise", "<Status><Unit Ident=\"1003\" Status=\"3\" Note=\"m\"/></Status>",
         "<Status><Unit Ident=\"1001\" Note=\"a\"/><Unit Ident=\"1002\" Note=\"b\"/><Unit Ident=\"1003\" Note=\"t\"/></Status>",
         "", "1003:0:t", "1003:2:m", 1},
        {"added here, the same unit added there", "<Status><Unit Ident=\"1003\" Status=\"3\" Note=\"m\"/></Status>",
         "<Status><Unit Ident=\"1003\" Note=\"m\"/></Status>", "", "", "", 0},
        {"added here alone", "<Status><Unit Ident=\"1003\" Status=\"3\" Note=\"m\"/></Status>", kRead, "1003:3:m", "",
         "1003:3:m", 0},
        {"deleted here, changed there", "<Status><Unit Ident=\"1002\" Status=\"1\" Note=\"b\"/></Status>",
         "<Status><Unit Ident=\"1001\" Note=\"a\"/><Unit Ident=\"1002\" Note=\"t\"/></Status>", "", "1002:0:t",
         "1002:1:b", 1},
        {"deleted here, untouched there", "<Status><Unit Ident=\"1002\" Status=\"1\" Note=\"b\"/></Status>", kRead,
         "1002:1:b", "", "1002:1:b", 0},
        {"deleted here, gone there", "<Status><Unit Ident=\"1002\" Status=\"1\" Note=\"b\"/></Status>",
         "<Status><Unit Ident=\"1001\" Note=\"a\"/></Status>", "", "", "", 0},
        {"changed here, deleted there", "<Status><Unit Ident=\"1002\" Status=\"2\" Note=\"m\"/></Status>",
         "<Status><Unit Ident=\"1001\" Note=\"a\"/></Status>", "", "", "", 0, "1002"},
    };
    Unit7Array read;
    read.XMLLoadUnit(kRead);
    for (const UnitMerge& c : cases)
    {
        SCOPED_TRACE(c.name);
        Unit7Array edits, server;
        edits.XMLLoadUnit(c.edits);
        server.XMLLoadUnit(c.server);
        std::vector<CMergeClash> clashes;
        std::vector<int> gone;
        std::vector<Unit7> kept;
        EXPECT_EQ(Sent(CUnitSave::Merged(edits, read.m_Read, server, CDocMerge::Side::Theirs, &clashes, &gone, &kept)),
                  c.theirsSent);
        EXPECT_EQ(Sent(kept), c.theirsKept);
        EXPECT_EQ(clashes.size(), c.clashes);
        std::string goneText;
        for (int n : gone)
            goneText += std::to_string(n);
        EXPECT_EQ(goneText, c.gone);
        kept.clear();
        EXPECT_EQ(Sent(CUnitSave::Merged(edits, read.m_Read, server, CDocMerge::Side::Mine, nullptr, nullptr, &kept)),
                  c.mineSent);
        EXPECT_TRUE(kept.empty());
    }
}

}  // namespace
