// The memory image tool's command line and start-up checks, as its starters write them.
#include "SorvaneApp.h"
#include "SorvaneRes.h"

#include "base/ErrorXML.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

wxIMPLEMENT_APP_NO_MAIN(SorvaneApp);

namespace {

CSorvaneOpt Parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "Sorvane");
    return CSorvaneOpt::Parse(args);
}

std::string CheckText(CSorvaneOpt o)
{
    try {
        o.Check();
    } catch (ErrorXML& e) {
        return e.m_Text.ToStr();
    }
    return "";
}

}  // namespace

TEST(SorvaneOpt, ConsoleFormAndChecks)
{
    tavrtest::ResetStringTables();
    Sorvane_rc();
    CSorvaneOpt o = Parse({"-i12", "-p40000"});
    EXPECT_EQ(CheckText(o), "");
    o.Check();
    EXPECT_TRUE(o.unitMode);
    EXPECT_EQ(o.subnet, 0);
    EXPECT_EQ(o.unit, 0);
    EXPECT_EQ(o.slot, 7);
    EXPECT_EQ(o.addr, 1);

    EXPECT_EQ(CheckText(Parse({})), "Missing -p<Hubrik port>");
    EXPECT_EQ(CheckText(Parse({"-p40000"})), _S_(IDS_SV_NO_SLOT).ToStr());
    CSorvaneOpt s = Parse({"-P40000", "-S0"});
    EXPECT_EQ(CheckText(s), "");
    EXPECT_EQ(s.subnet, -1);
    EXPECT_FALSE(s.unitMode);

    CSorvaneOpt v = Parse({"-G77", "-e::1", "-h5000", "enux"});
    EXPECT_EQ(CheckText(v), "");
    EXPECT_TRUE(v.V7());
    EXPECT_TRUE(v.unitMode);
    EXPECT_TRUE(v.enu);
    EXPECT_FALSE(Parse({"-g0", "-p1", "-s0"}).V7());
    // A name is resolved once, here: the link sends to the address.
    const CSorvaneOpt named = Parse({"-g77", "-elocalhost", "-h5000", "-qlocalhost"});
    for (const in6_addr& a : {named.unitAddr, named.relayAddr})
        EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&a) || (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127));
    EXPECT_FALSE(Parse({"-g-3", "-p1", "-s0"}).unitMode);
}

// Each part of a bus address within the field the bus carries it in, the node and ports
// within theirs: a value past its field or no number at all refuses the start, and the
// value is never used (-u256 was unit 0, -a999 address 231).
TEST(SorvaneOpt, NumbersOutsideTheirFieldsRefuseTheStart)
{
    tavrtest::ResetStringTables();
    struct Case
    {
        std::vector<std::string> args;
        const char* option;  // "" when the start goes on
        const char* text;
    } cases[] = {
        {{"-n65534", "-u255", "-s15", "-a255", "-p65535"}, "", ""},
        {{"-n1", "-u256", "-s3", "-a4", "-p40000"}, "-u", "RUS41401"},
        {{"-n1", "-u2", "-s3", "-a999", "-p40000"}, "-a", "RUS41401"},
        {{"-n1", "-u2", "-s16", "-a4", "-p40000"}, "-s", "RUS41401"},
        {{"-n65535", "-u2", "-s3", "-a4", "-p40000"}, "-n", "RUS41401"},
        {{"-i-1", "-p40000"}, "-i", "RUS41401"},
        {{"-i12", "-p0"}, "-p", "RUS41401"},
        {{"-G16711679", "-e::1", "-h5000"}, "-G", "RUS41401"},
        {{"-g77", "-e::1", "-h65536"}, "-h", "RUS41401"},
        {{"-n1", "-u12abc", "-s3", "-p40000"}, "-u", "RUS41402"},
        {{"-i 12", "-p40000"}, "-i", "RUS41402"},
        // An address, IPv4, IPv6 or a name that resolves, or the start is refused.
        {{"-g77", "-elocalhost", "-h5000"}, "", ""},
        {{"-g77", "-emyhost.invalid", "-h5000"}, "-e", "RUS41403"},
        {{"-g77", "-e", "-h5000"}, "-e", "RUS41403"},
        {{"-n1", "-u2", "-s3", "-a4", "-p40000", "-q127.0.0.1:40000"}, "-q", "RUS41403"},
        {{"-n1", "-u2", "-s3", "-a4", "-p40000", "-Q[::1]"}, "-Q", "RUS41403"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const CSorvaneOpt o = Parse(c.args);
        EXPECT_EQ(o.refusal.option, c.option);
        EXPECT_EQ(CheckText(o), c.text);
    }
}

TEST(SorvaneOpt, TablesHoldTheSameIds)
{
    tavrtest::ResetStringTables();
    Sorvane_rc();
    SorvaneENU_rc();
    for (int id = 3101; id <= 3151; ++id) {
        g_StringENU = false;
        const std::string ru = _S_(static_cast<unsigned short>(id)).ToStr();
        g_StringENU = true;
        const std::string en = _S_(static_cast<unsigned short>(id)).ToStr();
        EXPECT_EQ(ru.rfind("RUS", 0) == 0, en.rfind("ENU", 0) == 0) << id;
        EXPECT_EQ(id == 3146, ru == "RUS3146") << id;
    }
    g_StringENU = true;
    EXPECT_EQ(_S_(3147).ToStr(), "Sorvane");
    g_StringENU = false;
    EXPECT_EQ(_S_(3147).ToStr(), "Sorvane ");
    tavrtest::ResetStringTables();
}
