// The dump tool's command line, key rules, port list and string tables.
#include "HolliskApp.h"
#include "HolliskRes.h"
#include "MainFrame.h"

#include "support/TestHome.h"
#include "text/StringTable.h"
#include "v7/KeySys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Puts the program's name in front, as in a real argument list, so the cases can list just the
// options.
CHolliskOpt Parse(std::vector<std::string> a)
{
    a.insert(a.begin(), "Hollisk");
    return CHolliskOpt::Parse(a);
}

TEST(HolliskOpt, NetworkModeEnglishAndValues)
{
    struct Case
    {
        std::vector<std::string> args;
        bool network, enu;
        int node, port;
        const char* refused;  // the option refused, "" when none
    } cases[] = {
        {{}, false, false, 0, 0, ""},
        {{"enu"}, false, true, 0, 0, ""},
        {{"enux"}, false, false, 0, 0, ""},
        {{"xenu"}, false, false, 0, 0, ""},
        {{"-h4000"}, true, false, 0, 4000, ""},
        {{"-G12", "-H7", "-g13"}, true, false, 13, 7, ""},
        {{"-g16711678", "-h65535"}, true, false, 16711678, 65535, ""},
        {{"-kx"}, true, false, 0, 0, ""},
        {{"-x1", "other"}, false, false, 0, 0, ""},
        // A node or port that is not a number of its field is refused, and not used.
        {{"-g"}, true, false, 0, 0, "-g"},
        {{"-gabc", "-h5"}, true, false, 0, 5, "-g"},
        {{"-g-1", "-h5"}, true, false, 0, 5, "-g"},
        {{"-g16711679", "-h5"}, true, false, 0, 5, "-g"},
        {{"-g5", "-H65536"}, true, false, 5, 0, "-H"},
        {{"-g5", "-h0"}, true, false, 5, 0, "-h"},
        // The address, or a name that resolves; anything else is refused, never ::.
        {{"-g5", "-elocalhost"}, true, false, 5, 0, ""},
        {{"-g5", "-emyhost.invalid"}, true, false, 5, 0, "-e"},
        {{"-g5", "-E"}, true, false, 5, 0, "-E"},
        {{"-g5", "-e10.0.0.5:4000"}, true, false, 5, 0, "-e"},
    };
    // The table shows that option letters ignore case and that a later value replaces an earlier
    // one: -G12 followed by -g13 gives 13. A refused option still selects network mode, leaves its
    // field at 0 and keeps its letter as typed. "enu" counts only as a whole word.
    for (const Case& c : cases) {
        const CHolliskOpt o = Parse(c.args);
        EXPECT_EQ(o.network, c.network) << c.args.size();
        EXPECT_EQ(o.enu, c.enu);
        EXPECT_EQ(o.node, c.node);
        EXPECT_EQ(o.port, c.port);
        EXPECT_EQ(o.refusal.option, c.refused);
    }
    const CHolliskOpt o = Parse({"-g1", "-h2"});
    EXPECT_TRUE(IN6_IS_ADDR_UNSPECIFIED(&o.address));
    const CHolliskOpt m = Parse({"-e10.0.0.5"});
    EXPECT_TRUE(IN6_IS_ADDR_V4MAPPED(&m.address));
    const CHolliskOpt named = Parse({"-elocalhost"});
    // localhost may resolve to ::1 or to an IPv4 address kept in mapped form, where byte 12 is the
    // first of the four IPv4 bytes, 127 for loopback.
    EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&named.address) ||
                (IN6_IS_ADDR_V4MAPPED(&named.address) && named.address.s6_addr[12] == 127));
    const CHolliskOpt refused = Parse({"-emyhost.invalid"});
    // Looks the same as when no address was given, so a caller has to ask refusal and not the
    // address.
    EXPECT_TRUE(IN6_IS_ADDR_UNSPECIFIED(&refused.address));
}

TEST(HolliskOpt, StartLineMasksTheKey)
{
    // Four stars stand for the six letters of the key, so its length is not shown either. The
    // option itself stays as typed.
    EXPECT_EQ(CHolliskOpt::StartText({"/usr/bin/Hollisk", "-g5", "-KSecret", "junk"}), " /usr/bin/Hollisk -g5 -K**** junk");
}

TEST(HolliskOpt, RawKeysArePairsOfHexDigitsAnythingElseAPassPhrase)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    auto key = [](const std::string& text) {
        CKeySys k;
        CHolliskOpt::SetKey(k, text);
        return k;
    };
    // Exactly 32 digits in mixed case, which make 16 bytes; the text read back is in upper case.
    const std::string hex = "0123456789abcdefABCDEF0123456789";
    CKeySys raw;
    raw.Set(DBString(hex).c_str());
    EXPECT_EQ(key(hex), raw);
    EXPECT_EQ(raw.GetString().ToStr(), "0123456789ABCDEFABCDEF0123456789");
    // Near misses that must be taken as phrases: 31 digits, 33 digits, 32 characters ending in a
    // "g", and ordinary words.
    for (const std::string& phrase : {hex.substr(1), hex + "0", hex.substr(0, 31) + "g", std::string("my pass phrase")}) {
        CKeySys derived;
        derived.Create(DBString(phrase).c_str());
        EXPECT_EQ(key(phrase), derived) << phrase;
    }
    // An empty text gives an empty key and not one derived from an empty phrase.
    EXPECT_TRUE(key("").IsEmpty());
}

TEST(HolliskPorts, DevicesOfTheToolKindAreListed)
{
    tavrtest::ScopedHome home;
    const std::string dir = home.Path() + "/serial/";
    // Nothing has been written there yet, and the answer is an empty list, not an error.
    EXPECT_TRUE(MainFrame::ListPorts(dir).empty());
    // Names with "MMI" or with "voice" in mixed case are left out; the other two stay.
    for (const char* n : {"usb-A-if00", "usb-MMI-panel", "usb-xVoIcE", "usb-B-if01"})
        tavrtest::WriteFile(dir + n, "");
    std::vector<std::string> names = MainFrame::ListPorts(dir);
    // The order of directory entries is not fixed, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"usb-A-if00", "usb-B-if01"}));
}

TEST(HolliskTables, FortyRowsInEachLanguage)
{
    tavrtest::ResetStringTables();
    Hollisk_rc();
    HolliskENU_rc();
    int ru = 0, en = 0;
    // There are 45 numbers from 11000 to 11044, and the five gaps checked below leave 40. Both
    // counts are needed, as a row could be missing in one language alone.
    for (int id = 11000; id <= 11044; ++id) {
        ru += g_StringLocale.count(id);
        en += g_StringLocaleENU.count(id);
    }
    EXPECT_EQ(ru, 40);
    EXPECT_EQ(en, 40);
    // count() is used because operator[] would add the missing row.
    for (int gap : {11009, 11019, 11020, 11026, 11028})
        EXPECT_EQ(g_StringLocale.count(gap) + g_StringLocaleENU.count(gap), 0u) << gap;
    EXPECT_EQ(g_StringLocale[11000], g_StringLocaleENU[11000]);
    EXPECT_EQ(g_StringLocale[11013], "dmp (*.dmp)|*.dmp");
    EXPECT_EQ(g_StringLocaleENU[11034], "Wrong packet sent");
    // A number without a row gives the language and the number as its text, not an empty string.
    EXPECT_EQ(_S_(11009).ToStr(), "RUS11009");
    // The tables are global, so the rows are dropped before another test runs.
    tavrtest::ResetStringTables();
}

}  // namespace
