// The configuration of a software bus controller: reading its parameters and link blocks,
// the corrections made on reading, the network key enciphered under the installation's base
// key with a fresh second half, the interface order, and what survives a load and a save.
#include "network/StructVUV.h"

#include "support/MerovaxTestSupport.h"

#include "base/Idea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>

using namespace merovaxtest;

namespace {

std::string Attr(const std::string& doc, const std::string& tagStart, const std::string& attr)
{
    const std::size_t e = doc.find(tagStart);
    if (e == std::string::npos)
        return "<no element>";
    const std::string tag = doc.substr(e, doc.find('>', e) - e);
    const std::size_t a = tag.find(" " + attr + "=\"");
    if (a == std::string::npos)
        return "<none>";
    const std::size_t v = a + attr.size() + 3;
    return tag.substr(v, tag.find('"', v) - v);
}

// The key as the server would write it: 4 key bytes and 4 filler bytes under the base key.
std::string Encipher(const unsigned char key[4], const unsigned char filler[4])
{
    unsigned char b[8];
    std::copy(key, key + 4, b);
    std::copy(filler, filler + 4, b + 4);
    CSlot::LoadBaseKey();
    CIdeaCtx ctx;
    ctx.Key(CSlot::s_KeyNet);
    ctx.Encrypt(b, b, 1);
    char t[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(t + 2 * i, 3, "%02x", b[i]);
    return t;
}

struct Config
{
    CDispVUV disp;
    CPultVUV pult{&disp};
};

TEST(BusControllerConfig, EmptyRootReadsZerosWithTheTwoCorrections)
{
    Env env;
    Config c;
    c.pult.Load(3, 12, "<TabLinkVUV/>");
    EXPECT_EQ(c.pult.m_Name.ToStr(), "Soft JLC");
    ASSERT_NE(c.pult.m_pSlot, nullptr);
    EXPECT_EQ(c.pult.m_pSlot->m_Number, 12);
    EXPECT_EQ(c.pult.m_pSlot->m_pUM->m_Number, 3);
    EXPECT_TRUE(c.pult.m_pSlot->m_Program);
    EXPECT_EQ(c.pult.m_UM, 3);
    EXPECT_EQ(c.pult.m_Slot, 12);
    EXPECT_EQ(c.pult.TotInterf, 1);
    EXPECT_EQ(c.pult.IntervalAnonsSec, 0);
    EXPECT_TRUE(c.pult.Port.empty());
    EXPECT_FALSE(c.pult.IsKeySet());
    EXPECT_EQ(c.pult.LimitLog, 0);
    EXPECT_FALSE(c.pult.OnCommLog);
    EXPECT_FALSE(c.pult.NoRoute);
    EXPECT_TRUE(c.pult.m_pSlot->m_TabLinkVUV.empty());
    // A root of another name: nothing read, no table element, and a save fails.
    Config other;
    other.pult.Load(1, 2, "<Other LimitLog=\"5\"/>");
    EXPECT_EQ(other.pult.LimitLog, 100);
    std::string text;
    EXPECT_EQ(ErrorOf([&] { other.pult.Save(text); }).rfind("Error append", 0), 0u);
    EXPECT_EQ(ErrorOf([&] { other.pult.Load(1, 2, "not xml"); }), "Error loadXML");
}

TEST(BusControllerConfig, ReadingRulesAndWritingBack)
{
    Env env;
    struct Case
    {
        const char* attrs;
        int totInterf;
        int anonsSec;
    };
    const Case cases[] = {
        {"TotInterf=\"7\"", 3, 0},
        {"TotInterf=\"-2\"", 1, 0},
        {"TotInterf=\"2\" IntervalAnons=\"2\"", 2, 120},
        {"IntervalAnons=\"2\" IntervalAnonsSec=\"15\"", 1, 15},
        // Minutes whose seconds pass an int (found by the slot document's fuzz target).
        {"IntervalAnons=\"35791395\"", 1, INT_MAX},
        {"IntervalAnons=\"-35791395\"", 1, INT_MIN},
    };
    for (const Case& k : cases)
    {
        Config c;
        c.pult.Load(1, 5, (std::string("<TabLinkVUV ") + k.attrs + "/>").c_str());
        EXPECT_EQ(c.pult.TotInterf, k.totInterf) << k.attrs;
        EXPECT_EQ(c.pult.IntervalAnonsSec, k.anonsSec) << k.attrs;
    }
    {
        // The document the slot document's fuzz target found: an interval of 80 digits.
        Config c;
        c.pult.Load(1, 5,
                    "<TabLinkVUV IntervalAnons=\"55555555555555555555555555555555555555555555555555555555555555555555"
                    "555555555552\" Unknown=\"kept\" LimitLog=\"7\" VolRec=\"3\"><LinkVUV Number=\"0\" PM=\"1\" "
                    "Slot=\"5\" IP=\"10.0.0.1\" DataPort=\"6000\" VoicePort=\"6001\"/><Lin/></TabLinkVUV>");
        EXPECT_EQ(c.pult.IntervalAnonsSec, std::clamp<long long>(c.pult.IntervalAnons * 60LL, INT_MIN, INT_MAX));
    }
    Config c;
    c.pult.Load(1, 5,
                "<TabLinkVUV IntervalAnons=\"2\" Unknown=\"kept\" LimitLog=\"7\" VolRec=\"3\">"
                "<LinkVUV Number=\"0\" UM=\"1\" Slot=\"5\" IP=\"10.0.0.1\" DataPort=\"6000\" VoicePort=\"6001\"/>"
                "<LinkVUV Number=\"1\" UM=\"2\" Slot=\"6\" IP=\"10.0.0.2\" TypSost=\"1\" MaxRetry=\"0\" "
                "UseInterface=\"21\" Extra=\"x\"/>"
                "<Other/></TabLinkVUV>");
    const auto& tab = c.pult.m_pSlot->m_TabLinkVUV;
    ASSERT_EQ(tab.size(), 2u);
    for (const auto& l : tab)
        ASSERT_NE(dynamic_cast<CMParamVUV*>(l->m_pParam.get()), nullptr) << "every link has a block";
    auto* b1 = dynamic_cast<CMParamVUV*>(tab.Find(1)->m_pParam.get());
    EXPECT_EQ(b1->TypSost, 1);
    EXPECT_EQ(b1->MaxRetry, 0) << "missing attributes read as 0, not the editor's defaults";
    EXPECT_EQ(b1->UseInterfaceText(), "212");
    EXPECT_EQ(b1->RealIndexInterface(0), 1);
    std::string text;
    c.pult.Save(text);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    EXPECT_EQ(Attr(text, "<TabLinkVUV", "IntervalAnonsSec"), "120");
    EXPECT_EQ(Attr(text, "<TabLinkVUV", "Unknown"), "kept");
    EXPECT_EQ(Attr(text, "<TabLinkVUV", "GTW2"), "0.0.0.0");
    EXPECT_EQ(Attr(text, "<TabLinkVUV", "KeyNet"), "<none>");
    EXPECT_NE(text.find("<Other/>"), std::string::npos);
    // A block is written by whoever changes its link: its own attributes, the server's
    // TypSost and the unknown ones stay.
    b1->MaxRetry = 0;
    tab.Find(1)->XMLUpdate();
    c.pult.Save(text);
    const std::string l1 = text.substr(text.find("Number=\"1\"") - 10);
    EXPECT_EQ(Attr(l1, "<LinkVUV", "MaxRetry"), "<none>");
    EXPECT_EQ(Attr(l1, "<LinkVUV", "UseInterface"), "212");
    EXPECT_EQ(Attr(l1, "<LinkVUV", "TypSost"), "1");
    EXPECT_EQ(Attr(l1, "<LinkVUV", "Extra"), "x");
    EXPECT_EQ(Attr(l1, "<LinkVUV", "DynIP"), "0.0.0.0");
    // A second load leaves nothing of the first; a failed one keeps it.
    c.pult.Load(1, 5, "<TabLinkVUV/>");
    EXPECT_TRUE(c.pult.m_pSlot->m_TabLinkVUV.empty());
    c.pult.Load(1, 5, "<TabLinkVUV><LinkVUV Number=\"4\" UM=\"9\"/></TabLinkVUV>");
    EXPECT_EQ(ErrorOf([&] { c.pult.Load(1, 5, "<broken"); }), "Error loadXML");
    ASSERT_EQ(c.pult.m_pSlot->m_TabLinkVUV.size(), 1u);
    EXPECT_EQ(c.pult.m_pSlot->m_TabLinkVUV.front()->m_UM, 9);
}

TEST(BusControllerConfig, InterfaceOrderVectors)
{
    struct Case
    {
        const char* text;
        const char* order;
    };
    const Case cases[] = {{"", "123"}, {"2", "222"}, {"21", "212"}, {"312", "312"},
                          {"4", "123"}, {"1234", "123"}, {"1a", "123"}};
    for (const Case& c : cases)
    {
        CMParamVUV b(nullptr);
        b.SetUseInterface(c.text);
        EXPECT_EQ(b.UseInterfaceText(), c.order) << c.text;
    }
    CMParamVUV b(nullptr);
    b.SetUseInterface("312");
    EXPECT_EQ(b.RealIndexInterface(0), 2);
    EXPECT_EQ(b.RealIndexInterface(1), 0);
    EXPECT_EQ(b.RealIndexInterface(2), 1);
    EXPECT_EQ(b.RealIndexInterface(3), 0);
    EXPECT_EQ(b.RealIndexInterface(-1), 0);
    b.UseInterface[0] = 7;
    EXPECT_EQ(b.RealIndexInterface(0), 0);
}

TEST(BusControllerConfig, NetworkKeyIsReEncipheredWithAFreshHalf)
{
    Env env;
    const unsigned char key[4] = {0x21, 0x43, 0x65, 0x87};
    const unsigned char filler[4] = {1, 2, 3, 4};
    Config c;
    c.pult.Load(1, 5, ("<TabLinkVUV KeyNet=\" " + Encipher(key, filler) + " \"/>").c_str());
    EXPECT_TRUE(c.pult.IsKeySet());
    EXPECT_EQ(std::vector<int>(c.pult.KeyNet, c.pult.KeyNet + 4), std::vector<int>({0x21, 0x43, 0x65, 0x87}));
    std::string first;
    std::string second;
    c.pult.Save(first);
    c.pult.Save(second);
    const std::string k1 = Attr(first, "<TabLinkVUV", "KeyNet");
    const std::string k2 = Attr(second, "<TabLinkVUV", "KeyNet");
    ASSERT_EQ(k1.size(), 16u);
    EXPECT_NE(k1, k2) << "the random half differs";
    for (char ch : k1)
        EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F')) << k1;
    Config back;
    back.pult.Load(1, 5, second.c_str());
    EXPECT_EQ(std::vector<int>(back.pult.KeyNet, back.pult.KeyNet + 4), std::vector<int>({0x21, 0x43, 0x65, 0x87}));

    // A pass phrase never gives a "no key" first byte; an empty one gives no key, and a key
    // without a first byte of 1..254 is not written.
    CSlot::GenKeyNet("phrase", c.pult.KeyNet);
    EXPECT_TRUE(c.pult.IsKeySet());
    CSlot::GenKeyNet("", c.pult.KeyNet);
    EXPECT_FALSE(c.pult.IsKeySet());
    c.pult.Save(first);
    EXPECT_EQ(Attr(first, "<TabLinkVUV", "KeyNet"), "<none>");
    c.pult.KeyNet[0] = 0;
    c.pult.Save(first);
    EXPECT_EQ(Attr(first, "<TabLinkVUV", "KeyNet"), "<none>");
}

// A key text that is not sixteen hexadecimal digits deciphers into no key anybody set: it is
// refused with a word that does not show it, the controller has no key from it, and a save
// leaves the text as the server held it (a key read from its pairs' leading digits, "-1" as
// 0xFF, would be given to the controller by the next save).
TEST(BusControllerConfig, AKeyTextThatIsNoKeyIsToldAndKeptAsWritten)
{
    Env env;
    const unsigned char key[4] = {0x21, 0x43, 0x65, 0x87};
    const unsigned char filler[4] = {1, 2, 3, 4};
    std::string good = Encipher(key, filler);
    std::string shortOne = good.substr(0, 15), longOne = good + "0", signed_ = good, blank = good;
    signed_.replace(2, 2, "-1");
    blank.replace(4, 1, " ");
    for (const std::string& text : {std::string("zz1"), shortOne, longOne, signed_, blank, good.substr(0, 14) + "1g"}) {
        SCOPED_TRACE(text);
        struct Telling : CDispVUV
        {
            std::vector<std::wstring> told;
            void PutLog(const wchar_t* t, bool show) override
            {
                if (show)
                    told.emplace_back(t);
            }
        } disp;
        CPultVUV pult(&disp);
        pult.Load(1, 5, ("<TabLinkVUV KeyNet=\"" + text + "\"/>").c_str());
        EXPECT_FALSE(pult.IsKeySet());
        ASSERT_EQ(disp.told.size(), 1u);
        EXPECT_EQ(disp.told[0], L"Element TabLinkVUV, attribute KeyNet: the value is no key of 16 hexadecimal digits "
                                L"and was not read");
        std::string saved;
        pult.Save(saved);
        EXPECT_EQ(Attr(saved, "<TabLinkVUV", "KeyNet"), text);
        // A key set in the configurator replaces it.
        CSlot::GenKeyNet("phrase", pult.KeyNet);
        pult.Save(saved);
        EXPECT_EQ(Attr(saved, "<TabLinkVUV", "KeyNet").size(), 16u);
        EXPECT_NE(Attr(saved, "<TabLinkVUV", "KeyNet"), text);
    }
    // Either letter case is a hexadecimal digit.
    Config lower;
    std::string small = good;
    for (char& ch : small)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    lower.pult.Load(1, 5, ("<TabLinkVUV KeyNet=\"" + small + "\"/>").c_str());
    EXPECT_EQ(std::vector<int>(lower.pult.KeyNet, lower.pult.KeyNet + 4), std::vector<int>({0x21, 0x43, 0x65, 0x87}));
}

}  // namespace

namespace {

// A driver that keeps what the structure tells.
struct TellingDisp : CDispVUV
{
    std::vector<std::wstring> told;
    void PutLog(const wchar_t* text, bool show) override
    {
        if (show)
            told.emplace_back(text);
    }
};

}  // namespace

// A converter's link whose addresses and ports lie outside their fields, as another writer
// or a damaged server may hold them: each is refused by name, read as none (never wrapped
// into another address or port), and a save leaves its text as the server held it, while
// the values given meanwhile are written.
TEST(BusControllerConfig, ValuesOutsideTheirFieldsAreToldAndKeptAsWritten)
{
    Env env;
    struct Case
    {
        const char* attr;
        const char* text;
    };
    const Case cases[] = {
        {"IP", "300.1.2.3"},    {"IPDop1", "1.2.3.256"},  {"IPDop2", "-1.2.3.4"},
        {"Mask", "1.2.3.4junk"}, {"GTW", "127.1"},         {"DataPort", "70000"},
        {"VoicePort", "-5"},     {"UM", "256"},            {"Slot", "99999999999999999999"},
        {"DynIP", "010.0.0.1"},  {"DynPort", "65536"},
    };
    std::string link = "<LinkVUV Number=\"3\"";
    for (const Case& c : cases)
        link += std::string(" ") + c.attr + "=\"" + c.text + "\"";
    link += " Note=\"n\"/>";
    const std::string doc = "<TabLinkVUV GTW2=\"1.2.3.999\" GTW3=\"10.0.0.9\">" + link + "</TabLinkVUV>";

    TellingDisp disp;
    CPultVUV pult(&disp);
    pult.Load(1, 5, doc.c_str());
    CLinkVUV* l = pult.m_pSlot->m_TabLinkVUV.Find(3);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->m_IP.m_Value, 0u) << "no 44.1.2.3";
    EXPECT_EQ(l->m_IPDop1.m_Value, 0u) << "no 1.2.3.0";
    EXPECT_EQ(l->m_IPDop2.m_Value, 0u) << "no 255.2.3.4";
    EXPECT_EQ(l->m_Mask.m_Value, 0u) << "no 1.2.3.4";
    EXPECT_EQ(l->m_DataPort, 0) << "no 4464";
    EXPECT_EQ(l->m_VoicePort.GetValue(), 0u);
    EXPECT_EQ(l->m_UM, 0);
    EXPECT_EQ(l->m_Slot, 0);
    auto* block = dynamic_cast<CMParamVUV*>(l->m_pParam.get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->DynIP.m_Value, 0u);
    EXPECT_EQ(block->DynPort.GetValue(), 0u);
    ASSERT_EQ(disp.told.size(), std::size(cases) + 1) << "each link's value and the gateway GTW2";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attr));
        const std::wstring attr = L" " + DBString(c.attr) + L":", text = L"\"" + DBString(c.text) + L"\"";
        const bool named = std::any_of(disp.told.begin(), disp.told.end(), [&](const std::wstring& w) {
            return w.find(L"LinkVUV 3") != std::wstring::npos && w.find(attr) != std::wstring::npos &&
                   w.find(text) != std::wstring::npos;
        });
        EXPECT_TRUE(named) << "the element, the attribute and the value as written are named";
    }

    // The configurator's save writes what was read, as its dialog hands it over: the text
    // the server held stays for every value the dialog left as none ...
    std::string saved;
    pult.m_pSlot->m_TabLinkVUV.XMLUpdate();
    l->XMLUpdate();
    pult.Save(saved);
    for (const Case& c : cases)
        EXPECT_EQ(Attr(saved, "<LinkVUV", c.attr), c.text) << c.attr;
    // What the server then holds, read back and written as the dialog's save writes it.
    std::string written;
    {
        TellingDisp again;
        CPultVUV back(&again);
        back.Load(1, 5, saved.c_str());
        EXPECT_EQ(again.told.size(), std::size(cases) + 1) << "told again at the next reading";
        back.m_pSlot->m_TabLinkVUV.Find(3)->XMLUpdate();
        back.m_pSlot->m_TabLinkVUV.XMLUpdate();
        back.Save(written);
    }
    for (const Case& c : cases)
        EXPECT_EQ(Attr(written, "<LinkVUV", c.attr), c.text) << "what the server then holds: " << c.attr;
    // ... and a value given in the dialog replaces it.
    l->m_IP.m_Value = 0x0100000Au;  // 10.0.0.1
    l->m_DataPort = 6000;
    l->XMLUpdate();
    pult.Save(saved);
    EXPECT_EQ(Attr(saved, "<LinkVUV", "IP"), "10.0.0.1");
    EXPECT_EQ(Attr(saved, "<LinkVUV", "DataPort"), "6000");
    EXPECT_EQ(Attr(saved, "<LinkVUV", "GTW"), "127.1");
    // The converter's own gateways as its links: the one that is no address kept as held.
    EXPECT_EQ(Attr(saved, "<TabLinkVUV", "GTW2"), "1.2.3.999");
    EXPECT_EQ(Attr(saved, "<TabLinkVUV", "GTW3"), "10.0.0.9");
}

// The converter's own levels and network key: one outside its field is told (the key's text
// never, it carries the key) and kept as the server held it until it is given a value.
TEST(BusControllerConfig, ConvertersLevelsAndKeyOutsideTheirFieldsAreKeptAsWritten)
{
    Env env;
    const std::string badKey = "0123456789ABCDEZ";
    TellingDisp disp;
    CPultVUV pult(&disp);
    pult.Load(1, 5, ("<TabLinkVUV VolumIn=\"16\" VolumOut=\"-1\" KeyNet=\"" + badKey + "\"/>").c_str());
    EXPECT_EQ(pult.VolumIn, 0);
    EXPECT_EQ(pult.VolumOut, 0);
    EXPECT_FALSE(pult.IsKeySet());
    ASSERT_EQ(disp.told.size(), 3u);
    for (const std::wstring& w : disp.told)
        EXPECT_EQ(w.find(DBString(badKey).c_str()), std::wstring::npos) << "the key's text is not shown";
    std::string saved;
    pult.Save(saved);
    EXPECT_EQ(Attr(saved, "<TabLinkVUV", "VolumIn"), "16");
    EXPECT_EQ(Attr(saved, "<TabLinkVUV", "VolumOut"), "-1");
    EXPECT_EQ(Attr(saved, "<TabLinkVUV", "KeyNet"), badKey);

    pult.VolumIn = 5;
    CSlot::GenKeyNet("phrase", pult.KeyNet);
    pult.Save(saved);
    EXPECT_EQ(Attr(saved, "<TabLinkVUV", "VolumIn"), "5");
    EXPECT_EQ(Attr(saved, "<TabLinkVUV", "VolumOut"), "-1");
    const std::string key = Attr(saved, "<TabLinkVUV", "KeyNet");
    EXPECT_EQ(key.size(), 16u);
    EXPECT_NE(key, badKey);
}
