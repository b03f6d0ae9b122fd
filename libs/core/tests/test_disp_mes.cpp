// Disp messages: the generic field codings and limits, and every message type's builder
// and reader against byte strings written out by hand from the wire layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "disp/MesDisp.h"
#include "v7/PackV7.h"

namespace {

using u8 = std::uint8_t;
using Bytes = std::vector<u8>;

// Hex bytes separated by blanks, with a few named fields spelled out once:
//   L   the lift code 0x01020304        T1  OLE date 45000.5  (15.03.2023 12:00 local)
//   G   the GUID with bytes 00..0F      T2  OLE date 45001.25 (16.03.2023 06:00 local)
Bytes Hex(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok)
    {
        if (tok == "L")
            out.insert(out.end(), {0x04, 0x03, 0x02, 0x01});
        else if (tok == "T1")
            out.insert(out.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0xF9, 0xE5, 0x40});
        else if (tok == "T2")
            out.insert(out.end(), {0x00, 0x00, 0x00, 0x00, 0x28, 0xF9, 0xE5, 0x40});
        else if (tok == "G")
            for (int i = 0; i < 16; ++i)
                out.push_back(static_cast<u8>(i));
        else
            out.push_back(static_cast<u8>(std::stoul(tok, nullptr, 16)));
    }
    return out;
}

Bytes Image(const CMesDisp& m)
{
    return Bytes(m.Data(), m.Data() + m.Len());
}

// The message made of the first n bytes of `b`, its length field saying n.
CMesDisp Cut(const Bytes& b, int n)
{
    CMesDisp m;
    EXPECT_TRUE(m.Assign(b.data(), n));
    return m;
}

constexpr int kLift = 0x01020304;

DBGUID Guid()
{
    u8 b[16];
    for (int i = 0; i < 16; ++i)
        b[i] = static_cast<u8>(i);
    DBGUID g;
    g.Set(b, 16);
    return g;
}

bool SameGuid(const DBGUID& a, const DBGUID& b)
{
    return std::memcmp(a.Bytes(), b.Bytes(), 16) == 0;
}

const u8 kAB[] = {0xAA, 0xBB};

class DispMes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CMesDisp::s_ConvertToUTC = false;
        CMesDisp::s_Bias = 0;
        t1 = DBTime(2023, 3, 15, 12, 0, 0);
        t2 = DBTime(2023, 3, 16, 6, 0, 0);
    }
    void TearDown() override
    {
        CMesDisp::s_ConvertToUTC = false;
        CMesDisp::s_Bias = 0;
    }
    DBTime t1, t2;
};

// ------------------------------------------------------------------ generic

TEST_F(DispMes, FreshMessageAndValidity)
{
    CMesDisp m;
    EXPECT_EQ(m.Len(), 2);
    EXPECT_EQ(m.TypMes(), 0);
    EXPECT_FALSE(m.IsValid());
    for (int i = 0; i < CMesDisp::MaxLen; ++i)
        ASSERT_EQ(m.Data()[i], i == 0 ? 2 : 0);
    m.SetTypMes(static_cast<CMesDisp::typMes>(255));
    EXPECT_EQ(m.Len(), 3);
    EXPECT_FALSE(m.IsValid());
    m.SetTypMes(CMesDisp::mesEvent);
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.TypMes(), 7);
    EXPECT_EQ(m.FrsParse(), 7);
    EXPECT_EQ(m.ReadPos(), 3);
}

TEST_F(DispMes, AddLimits)
{
    CMesDisp m;
    m.SetTypMes(CMesDisp::mesConfig);
    EXPECT_TRUE(m.Add(std::wstring(243, L'x').c_str()));
    EXPECT_EQ(m.Len(), 490);

    m.SetTypMes(CMesDisp::mesConfig);
    EXPECT_FALSE(m.Add(std::wstring(244, L'x').c_str()));
    EXPECT_EQ(m.Len(), 3);
    EXPECT_FALSE(m.Add(static_cast<const wchar_t*>(nullptr)));
    EXPECT_FALSE(m.Add(nullptr, -1));
    EXPECT_EQ(m.Len(), 3);

    // Dates: 482 + 8 fits exactly, 483 + 8 does not.
    m.SetTypMes(CMesDisp::mesConfig);
    ASSERT_TRUE(m.Add(nullptr, 480));
    EXPECT_FALSE(m.Add(t1));
    EXPECT_EQ(m.Len(), 483);
    m.SetTypMes(CMesDisp::mesConfig);
    ASSERT_TRUE(m.Add(nullptr, 479));
    EXPECT_TRUE(m.Add(t1));
    EXPECT_EQ(m.Len(), 490);
    EXPECT_FALSE(m.Add(nullptr, 1));
}

TEST_F(DispMes, TextCodings)
{
    struct Case
    {
        const char* hex;  // the text field
        std::wstring text;
    };
    const Case cases[] = {
        {"00", L""},
        {"02 41 00 16 04", L"A\u0416"},
        {"03 FE FF 00 41 04 16", L"A\u0416"},  // big-endian after a byte-order mark
        {"03 41 00 00 00 42 00", L"A"},        // ends at an embedded zero unit
        {"01 FE FF", L""},
    };
    for (const auto& c : cases)
    {
        Bytes b = Hex("00 00 1E");
        Bytes f = Hex(c.hex);
        b.insert(b.end(), f.begin(), f.end());
        CMesDisp m = Cut(b, static_cast<int>(b.size()));
        DBString s;
        ASSERT_EQ(m.FrsParse(), 30);
        EXPECT_TRUE(m.Get(s)) << c.hex;
        EXPECT_EQ(s, DBString(c.text)) << c.hex;
        EXPECT_EQ(m.ReadPos(), m.Len()) << c.hex;
    }
    // A count that runs past the end fails; so does reading at the end.
    CMesDisp m = Cut(Hex("06 00 1E 02 41 00"), 6);
    DBString s;
    m.FrsParse();
    EXPECT_FALSE(m.Get(s));
    EXPECT_FALSE(m.Get(s));

    // Characters past U+FFFF keep their low 16 bits.
    CMesDisp w;
    w.SetTypMes(CMesDisp::mesConfig);
    ASSERT_TRUE(w.Add(L"\U0001F600"));
    EXPECT_EQ(Image(w), Hex("06 00 1E 01 00 F6"));
}

TEST_F(DispMes, DatesFollowTheClassWideConversion)
{
    CMesDisp m;
    ASSERT_TRUE(m.Create_ParamStatict(kLift, t1, 1.5));
    EXPECT_EQ(Image(m), Hex("17 00 30 L T1 00 00 00 00 00 00 F8 3F"));

    // UTC on the wire: 12:00 Moscow is 09:00 UTC (bias -180 minutes).
    CMesDisp::s_ConvertToUTC = true;
    CMesDisp::s_Bias = -180;
    ASSERT_TRUE(m.Create_ParamStatict(kLift, t1, 1.5));
    EXPECT_EQ(Image(m), Hex("17 00 30 L 00 00 00 00 0C F9 E5 40 00 00 00 00 00 00 F8 3F"));
    int lift;
    DBTime t;
    double interval;
    ASSERT_TRUE(m.Parse_ParamStatict(lift, t, interval));
    EXPECT_EQ(t.GetTime(), t1.GetTime());
}

// ------------------------------------------------------- the whole catalogue

struct Case
{
    const char* name;
    int type;
    const char* hex;  // what the builder gives
    int required;     // bytes of the fields a reader needs (0: all of them)
    std::function<bool(CMesDisp&)> build;
    std::function<bool(CMesDisp&, bool check)> read;
};

std::vector<Case> Catalogue(DBTime t1, DBTime t2)
{
    const DBGUID g = Guid();
    // Reads with one i32 and checks it is the lift code.
    auto lift1 = [](bool (CMesDisp::*parse)(int&)) {
        return [parse](CMesDisp& m, bool check) {
            int v = -1;
            const bool ok = (m.*parse)(v);
            if (ok && check)
            {
                EXPECT_EQ(v, kLift);
            }
            return ok;
        };
    };
    auto none = [](bool (CMesDisp::*parse)()) { return [parse](CMesDisp& m, bool) { return (m.*parse)(); }; };
    auto ggs = [](bool (CMesDisp::*parse)(int&, int&, int&)) {
        return [parse](CMesDisp& m, bool check) {
            int a, b, c;
            const bool ok = (m.*parse)(a, b, c);
            if (ok && check)
            {
                EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({kLift, 1, 2}));
            }
            return ok;
        };
    };
    auto i32x2 = [](bool (CMesDisp::*parse)(int&, int&), int x, int y) {
        return [parse, x, y](CMesDisp& m, bool check) {
            int a, b;
            const bool ok = (m.*parse)(a, b);
            if (ok && check)
            {
                EXPECT_EQ(a, x);
                EXPECT_EQ(b, y);
            }
            return ok;
        };
    };
    auto dates = [t1, t2](bool (CMesDisp::*parse)(int&, DBTime&, DBTime&)) {
        return [parse, t1, t2](CMesDisp& m, bool check) {
            int lift;
            DBTime a, b;
            const bool ok = (m.*parse)(lift, a, b);
            if (ok && check)
            {
                EXPECT_EQ(lift, kLift);
                EXPECT_EQ(a.GetTime(), t1.GetTime());
                EXPECT_EQ(b.GetTime(), t2.GetTime());
            }
            return ok;
        };
    };
    auto sqlFrag = [](bool (CMesDisp::*parse)(int&, int&, int&, u8*, int)) {
        return [parse](CMesDisp& m, bool check) {
            int ch, part, n;
            u8 buf[483];
            const bool ok = (m.*parse)(ch, part, n, buf, 483);
            if (ok && check)
            {
                EXPECT_EQ(std::vector<int>({ch, part, n, buf[0], buf[1]}), std::vector<int>({1, 2, 2, 0xAA, 0xBB}));
            }
            return ok;
        };
    };
    auto v7 = [](bool (CMesDisp::*parse)(int&, int&, int&, int&, u8*, int)) {
        return [parse](CMesDisp& m, bool check) {
            int dst, value, typ, n;
            u8 buf[1024];
            const bool ok = (m.*parse)(dst, value, typ, n, buf, 1024);
            if (ok && check)
            {
                EXPECT_EQ(std::vector<int>({dst, value, typ, n, buf[0], buf[2]}),
                          std::vector<int>({kLift, 1, 2, 3, 0xAA, 0xCC}));
            }
            return ok;
        };
    };
    auto text = [](bool (CMesDisp::*parse)(int&, DBString&), int x) {
        return [parse, x](CMesDisp& m, bool check) {
            int a;
            DBString s;
            const bool ok = (m.*parse)(a, s);
            if (ok && check)
            {
                EXPECT_EQ(a, x);
                EXPECT_EQ(s, L"Ab");
            }
            return ok;
        };
    };
    auto optI16 = [](bool (CMesDisp::*parse)(int&), int x) {
        return [parse, x](CMesDisp& m, bool check) {
            int a = -7;
            const bool ok = (m.*parse)(a);
            if (ok && check)
            {
                EXPECT_EQ(a, x);
            }
            return ok;
        };
    };
    const u8 v7payload[] = {0xAA, 0xBB, 0xCC};
    const u8 proof[] = {1, 2, 3, 4, 5, 6, 7, 8};

    return {
        {"GetNode", 1, "0A 00 01 L 05 07 00", 8, [](CMesDisp& m) { return m.Create_GetNode(kLift, 5, 7); },
         [](CMesDisp& m, bool check) {
             int a, b, c;
             const bool ok = m.Parse_GetNode(a, b, c);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({kLift, 5, 7}));
             }
             return ok;
         }},
        {"Node", 2, "10 00 02 L 05 07 00 09 02 41 00 62 00", 0,
         [](CMesDisp& m) { return m.Create_Node(kLift, 5, 7, 9, L"Ab"); },
         [](CMesDisp& m, bool check) {
             int a, b, c, d;
             DBString s;
             const bool ok = m.Parse_Node(a, b, c, d, s);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({kLift, 5, 7, 9}));
                 EXPECT_EQ(s, L"Ab");
             }
             return ok;
         }},
        {"SetGGS", 3, "09 00 03 L 01 02", 0, [](CMesDisp& m) { return m.Create_SetGGS(kLift, 1, 2); },
         ggs(&CMesDisp::Parse_SetGGS)},
        {"StatGGS", 4, "09 00 04 L 01 02", 0, [](CMesDisp& m) { return m.Create_StatGGS(kLift, 1, 2); },
         ggs(&CMesDisp::Parse_StatGGS)},
        {"GetParCfg", 5, "03 00 05", 0, [](CMesDisp& m) { return m.Create_GetParCfg(); },
         none(&CMesDisp::Parse_GetParCfg)},
        {"GetParCfgEx", 5, "05 00 05 00 07", 3, [](CMesDisp& m) { return m.Create_GetParCfgEx(L"", 7); },
         [](CMesDisp& m, bool check) {
             DBString s = L"x";
             int kind = -1;
             const bool ok = m.Parse_GetParCfgEx(s, kind);
             if (ok && check)
             {
                 EXPECT_EQ(s, L"");
                 EXPECT_EQ(kind, 7);
             }
             return ok;
         }},
        {"ParCfg", 6, "1A 00 06 2C 01 D4 C3 B2 A1 02 00 00 00 4C FF FF FF 02 01 00 00 00 FF FF FF FF", 9,
         [](CMesDisp& m) {
             const int list[] = {1, -1};
             return m.Create_ParCfg(300, 0xA1B2C3D4u, 2, -180, 2, list);
         },
         [](CMesDisp& m, bool check) {
             int lifts, flags, bias, count, list[23] = {};
             unsigned crc;
             const bool ok = m.Parse_ParCfg(lifts, crc, flags, bias, count, list, 23);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({lifts, flags, bias, count, list[0], list[1]}),
                           std::vector<int>({300, 2, -180, 2, 1, -1}));
                 EXPECT_EQ(crc, 0xA1B2C3D4u);
             }
             return ok;
         }},
        {"Event", 7,
         "31 00 07 00 00 00 00 88 77 66 55 44 33 22 11 L T1 10 00 00 00 00 03 04 05 02 01 "
         "06 01 02 03 04 05 06 02 41 00 62 00",
         0,
         [t1](CMesDisp& m) {
             CSostDev st;
             const u8 sb[] = {1, 2, 3, 4, 5, 6};
             st.SetData(sb, 6);
             return m.Create_Event(0, 0x1122334455667788ull, kLift, t1, 0x10, 0, 3, 4, 5, 0x0102, st, L"Ab");
         },
         [t1](CMesDisp& m, bool check) {
             int rec, lift, flags, extra, icon, num, tbl, key;
             unsigned long long cod;
             DBTime t;
             CSostDev st;
             DBString name;
             const bool ok = m.Parse_Event(rec, cod, lift, t, flags, extra, icon, num, tbl, key, st, name);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({rec, lift, flags, extra, icon, num, tbl, key}),
                           std::vector<int>({0, kLift, 0x10, 0, 3, 4, 5, 0x0102}));
                 EXPECT_EQ(cod, 0x1122334455667788ull);
                 EXPECT_EQ(t.GetTime(), t1.GetTime());
                 u8 sb[16];
                 EXPECT_EQ(st.GetData(sb, 16), 6);
                 EXPECT_EQ(Bytes(sb, sb + 6), Hex("01 02 03 04 05 06"));
                 EXPECT_EQ(name, L"Ab");
             }
             return ok;
         }},
        {"Notif", 8, "0E 00 08 0E 00 00 00 01 00 00 00 02 AA BB", 0,
         [](CMesDisp& m) { return m.Create_Notif(14, 1, 2, kAB); },
         [](CMesDisp& m, bool check) {
             int typ, cod, n;
             u8 buf[512];
             const bool ok = m.Parse_Notif(typ, cod, n, buf, 512);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({typ, cod, n, buf[0], buf[1]}), std::vector<int>({14, 1, 2, 0xAA, 0xBB}));
             }
             return ok;
         }},
        {"Refresh", 9, "03 00 09", 0, [](CMesDisp& m) { return m.Create_Refresh(); }, none(&CMesDisp::Parse_Refresh)},
        {"SubscDial", 10, "08 00 0A L 01", 0, [](CMesDisp& m) { return m.Create_SubscDial(kLift, 1); },
         i32x2(&CMesDisp::Parse_SubscDial, kLift, 1)},
        {"GetGroupErr", 11, "07 00 0B L", 0, [](CMesDisp& m) { return m.Create_GetGroupErr(kLift); },
         lift1(&CMesDisp::Parse_GetGroupErr)},
        {"GroupErr", 12, "0B 00 0C L 0D 0C 0B 0A", 0,
         [](CMesDisp& m) { return m.Create_GroupErr(kLift, 0x0A0B0C0D); },
         i32x2(&CMesDisp::Parse_GroupErr, kLift, 0x0A0B0C0D)},
        {"OpenScanState", 13, "07 00 0D L", 0, [](CMesDisp& m) { return m.Create_OpenScanState(kLift); },
         lift1(&CMesDisp::Parse_OpenScanState)},
        {"GetNextState", 14, "07 00 0E L", 0, [](CMesDisp& m) { return m.Create_GetNextState(kLift); },
         lift1(&CMesDisp::Parse_GetNextState)},
        {"NextState", 15, "0F 00 0F L 01 0C 03 02 41 00 62 00", 0,
         [](CMesDisp& m) { return m.Create_NextState(kLift, 1, 12, 3, L"Ab"); },
         [](CMesDisp& m, bool check) {
             int a, b, c, d;
             DBString s;
             const bool ok = m.Parse_NextState(a, b, c, d, s);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({kLift, 1, 12, 3}));
                 EXPECT_EQ(s, L"Ab");
             }
             return ok;
         }},
        {"GetStateCar", 16, "07 00 10 L", 0, [](CMesDisp& m) { return m.Create_GetStateCar(kLift); },
         lift1(&CMesDisp::Parse_GetStateCar)},
        {"StateCar", 17, "1C 00 11 L 02 41 00 62 00 T1 T2", 12,
         [t1, t2](CMesDisp& m) { return m.Create_StateCar(kLift, L"Ab", t1, t2); },
         [t1, t2](CMesDisp& m, bool check) {
             int lift;
             DBString s;
             DBTime a, b;
             const bool ok = m.Parse_StateCar(lift, s, a, b);
             if (ok && check)
             {
                 EXPECT_EQ(lift, kLift);
                 EXPECT_EQ(s, L"Ab");
                 EXPECT_EQ(a.GetTime(), t1.GetTime());
                 EXPECT_EQ(b.GetTime(), t2.GetTime());
             }
             return ok;
         }},
        {"CleanErr", 18, "07 00 12 L", 0, [](CMesDisp& m) { return m.Create_CleanErr(kLift); },
         lift1(&CMesDisp::Parse_CleanErr)},
        {"MngOutput", 19, "0B 00 13 L 01 02 AA BB", 0,
         [](CMesDisp& m) { return m.Create_MngOutput(kLift, 1, 2, kAB); },
         [](CMesDisp& m, bool check) {
             int lift, on, n;
             u8 buf[255];
             const bool ok = m.Parse_MngOutput(lift, on, n, buf, 255);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({lift, on, n, buf[1]}), std::vector<int>({kLift, 1, 2, 0xBB}));
             }
             return ok;
         }},
        {"GradOff", 20, "07 00 14 L", 0, [](CMesDisp& m) { return m.Create_GradOff(kLift); },
         lift1(&CMesDisp::Parse_GradOff)},
        {"TestGGS", 21, "07 00 15 L", 0, [](CMesDisp& m) { return m.Create_TestGGS(kLift); },
         lift1(&CMesDisp::Parse_TestGGS)},
        {"Suspend", 22, "07 00 16 L", 0, [](CMesDisp& m) { return m.Create_Suspend(kLift); },
         lift1(&CMesDisp::Parse_Suspend)},
        {"OpenLog", 23, "2A 00 17 T1 T2 L 05 00 00 00 06 00 00 00 FF 00 07 00 01 41 00 00 01 16 04", 39,
         [t1, t2](CMesDisp& m) { return m.Create_OpenLog(t1, t2, kLift, 5, 6, -1, 0, 7, L"A", L"", L"\u0416"); },
         [t1, t2](CMesDisp& m, bool check) {
             DBTime a, b;
             int lift, n1, n2, sel, val, n3;
             DBString s1, s2, s3;
             const bool ok = m.Parse_OpenLog(a, b, lift, n1, n2, sel, val, n3, s1, s2, s3);
             if (ok && check)
             {
                 EXPECT_EQ(a.GetTime(), t1.GetTime());
                 EXPECT_EQ(b.GetTime(), t2.GetTime());
                 EXPECT_EQ(std::vector<int>({lift, n1, n2, sel, val, n3}), std::vector<int>({kLift, 5, 6, -1, 0, 7}));
                 EXPECT_EQ(s1, L"A");
                 EXPECT_EQ(s2, L"");
                 EXPECT_EQ(s3, L"\u0416");
             }
             return ok;
         }},
        {"StateOpenLog", 24, "0B 00 18 00 00 00 00 19 00 00 00", 0,
         [](CMesDisp& m) { return m.Create_StateOpenLog(0, 25); }, i32x2(&CMesDisp::Parse_StateOpenLog, 0, 25)},
        {"GetEventLog", 25, "07 00 19 L", 0, [](CMesDisp& m) { return m.Create_GetEventLog(kLift); },
         lift1(&CMesDisp::Parse_GetEventLog)},
        {"CloseLog", 26, "03 00 1A", 0, [](CMesDisp& m) { return m.Create_CloseLog(); },
         none(&CMesDisp::Parse_CloseLog)},
        {"CloseLink", 27, "03 00 1B", 0, [](CMesDisp& m) { return m.Create_CloseLink(); },
         none(&CMesDisp::Parse_CloseLink)},
        {"OpenLinkEx", 28, "1A 00 1C 00 00 00 00 01 00 00 00 02 00 00 00 02 01 0D 0C 0B 0A 01 EF BE AD DE", 21,
         [](CMesDisp& m) {
             const unsigned values[] = {0, 1, 2, 0xDEADBEEFu};
             return m.Create_OpenLinkEx(4, values, 0x0102, 0x0A0B0C0Du);
         },
         [](CMesDisp& m, bool check) {
             int count, number;
             unsigned values[23] = {}, number2;
             const bool ok = m.Parse_OpenLinkEx(count, values, 23, number, number2);
             if (ok && check)
             {
                 EXPECT_EQ(count, 4);
                 EXPECT_EQ(std::vector<unsigned>(values, values + 4), std::vector<unsigned>({0, 1, 2, 0xDEADBEEFu}));
                 EXPECT_EQ(number, 0x0102);
                 EXPECT_EQ(number2, 0x0A0B0C0Du);
             }
             return ok;
         }},
        {"GetConfig", 29, "05 00 1D 04 00", 3, [](CMesDisp& m) { return m.Create_GetConfig(4); },
         optI16(&CMesDisp::Parse_GetConfig, 4)},
        {"Config", 30, "0C 00 1E 01 00 02 00 02 41 00 62 00", 0,
         [](CMesDisp& m) { return m.Create_Config(1, 2, L"Ab"); },
         [](CMesDisp& m, bool check) {
             int part, parts;
             DBString s;
             const bool ok = m.Parse_Config(part, parts, s);
             if (ok && check)
             {
                 EXPECT_EQ(part, 1);
                 EXPECT_EQ(parts, 2);
                 EXPECT_EQ(s, L"Ab");
             }
             return ok;
         }},
        {"GetTypLU", 31, "07 00 1F L", 0, [](CMesDisp& m) { return m.Create_GetTypLU(kLift); },
         lift1(&CMesDisp::Parse_GetTypLU)},
        {"TypLU", 32, "0C 00 20 L 02 41 00 62 00", 0, [](CMesDisp& m) { return m.Create_TypLU(kLift, L"Ab"); },
         text(&CMesDisp::Parse_TypLU, kLift)},
        {"OpenStatist", 33, "17 00 21 L T1 T2", 0,
         [t1, t2](CMesDisp& m) { return m.Create_OpenStatist(kLift, t1, t2); }, dates(&CMesDisp::Parse_OpenStatist)},
        {"StateOpenStatist", 34, "0B 00 22 00 00 00 00 19 00 00 00", 0,
         [](CMesDisp& m) { return m.Create_StateOpenStatist(0, 25); },
         i32x2(&CMesDisp::Parse_StateOpenStatist, 0, 25)},
        {"GetStatist", 35, "0B 00 23 00 00 00 00 L", 0, [](CMesDisp& m) { return m.Create_GetStatist(0, kLift); },
         i32x2(&CMesDisp::Parse_GetStatist, 0, kLift)},
        {"Statist", 36, "27 00 24 01 00 00 00 L 02 00 00 00 T1 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00", 0,
         [t1](CMesDisp& m) { return m.Create_Statist(1, kLift, 2, t1, 3, 4, 5, 6); },
         [t1](CMesDisp& m, bool check) {
             int rec, lift, value, a, b, c, d;
             DBTime t;
             const bool ok = m.Parse_Statist(rec, lift, value, t, a, b, c, d);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({rec, lift, value, a, b, c, d}),
                           std::vector<int>({1, kLift, 2, 3, 4, 5, 6}));
                 EXPECT_EQ(t.GetTime(), t1.GetTime());
             }
             return ok;
         }},
        {"CloseStatist", 37, "03 00 25", 0, [](CMesDisp& m) { return m.Create_CloseStatist(); },
         none(&CMesDisp::Parse_CloseStatist)},
        {"OpenErr", 38, "17 00 26 L T1 T2", 0, [t1, t2](CMesDisp& m) { return m.Create_OpenErr(kLift, t1, t2); },
         dates(&CMesDisp::Parse_OpenErr)},
        {"StateOpenErr", 39, "0B 00 27 00 00 00 00 19 00 00 00", 0,
         [](CMesDisp& m) { return m.Create_StateOpenErr(0, 25); }, i32x2(&CMesDisp::Parse_StateOpenErr, 0, 25)},
        {"GetErr", 40, "0B 00 28 00 00 00 00 L", 0, [](CMesDisp& m) { return m.Create_GetErr(0, kLift); },
         i32x2(&CMesDisp::Parse_GetErr, 0, kLift)},
        {"Err", 41, "1E 00 29 01 00 00 00 L 02 00 00 00 03 00 00 00 T1 02 AA BB", 0,
         [t1](CMesDisp& m) { return m.Create_Err(1, kLift, 2, 3, t1, 2, kAB); },
         [t1](CMesDisp& m, bool check) {
             int rec, lift, v1, v2, n;
             DBTime t;
             u8 buf[256];
             const bool ok = m.Parse_Err(rec, lift, v1, v2, t, n, buf, 256);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({rec, lift, v1, v2, n, buf[0]}),
                           std::vector<int>({1, kLift, 2, 3, 2, 0xAA}));
                 EXPECT_EQ(t.GetTime(), t1.GetTime());
             }
             return ok;
         }},
        {"StateErr", 42, "0F 00 2A 01 00 00 00 02 00 00 00 03 00 00 00", 0,
         [](CMesDisp& m) { return m.Create_StateErr(1, 2, 3); },
         [](CMesDisp& m, bool check) {
             int a, b, c;
             const bool ok = m.Parse_StateErr(a, b, c);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({1, 2, 3}));
             }
             return ok;
         }},
        {"CloseErr", 43, "03 00 2B", 0, [](CMesDisp& m) { return m.Create_CloseErr(); },
         none(&CMesDisp::Parse_CloseErr)},
        {"SendMsg", 44, "0B 00 2C L 08 02 AA BB", 0, [](CMesDisp& m) { return m.Create_SendMsg(kLift, 8, 2, kAB); },
         [](CMesDisp& m, bool check) {
             int dst, n;
             u8 kind, buf[255];
             const bool ok = m.Parse_SendMsg(dst, kind, n, buf, 255);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({dst, kind, n, buf[1]}), std::vector<int>({kLift, 8, 2, 0xBB}));
             }
             return ok;
         }},
        {"SubscMsg", 45, "08 00 2D L 01", 0, [](CMesDisp& m) { return m.Create_SubscMsg(kLift, 1); },
         i32x2(&CMesDisp::Parse_SubscMsg, kLift, 1)},
        {"Msg", 46, "0A 00 2E L 02 AA BB", 0, [](CMesDisp& m) { return m.Create_Msg(kLift, 2, kAB); },
         [](CMesDisp& m, bool check) {
             int lift, n;
             u8 buf[256];
             const bool ok = m.Parse_Msg(lift, n, buf, 256);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({lift, n, buf[0]}), std::vector<int>({kLift, 2, 0xAA}));
             }
             return ok;
         }},
        {"GetParamStatict", 47, "07 00 2F L", 0, [](CMesDisp& m) { return m.Create_GetParamStatict(kLift); },
         lift1(&CMesDisp::Parse_GetParamStatict)},
        {"ParamStatict", 48, "17 00 30 L T1 00 00 00 00 00 00 F8 3F", 0,
         [t1](CMesDisp& m) { return m.Create_ParamStatict(kLift, t1, 1.5); },
         [t1](CMesDisp& m, bool check) {
             int lift;
             DBTime t;
             double interval;
             const bool ok = m.Parse_ParamStatict(lift, t, interval);
             if (ok && check)
             {
                 EXPECT_EQ(lift, kLift);
                 EXPECT_EQ(t.GetTime(), t1.GetTime());
                 EXPECT_EQ(interval, 1.5);
             }
             return ok;
         }},
        {"Execution", 49, "03 00 31", 0, [](CMesDisp& m) { return m.Create_Execution(); },
         none(&CMesDisp::Parse_Execution)},
        {"BegExecution", 50, "03 00 32", 0, [](CMesDisp& m) { return m.Create_BegExecution(); },
         none(&CMesDisp::Parse_BegExecution)},
        {"EndExecution", 51, "03 00 33", 0, [](CMesDisp& m) { return m.Create_EndExecution(); },
         none(&CMesDisp::Parse_EndExecution)},
        {"ChangeUser", 52, "0C 00 34 08 01 02 03 04 05 06 07 08", 0,
         [proof](CMesDisp& m) { return m.Create_ChangeUser(8, proof); },
         [](CMesDisp& m, bool check) {
             int n;
             u8 buf[11];
             const bool ok = m.Parse_ChangeUser(n, buf, 11);
             if (ok && check)
             {
                 EXPECT_EQ(Bytes(buf, buf + n), Hex("01 02 03 04 05 06 07 08"));
             }
             return ok;
         }},
        {"ResChangeUser", 53, "04 00 35 00", 0, [](CMesDisp& m) { return m.Create_ResChangeUser(0); },
         optI16(&CMesDisp::Parse_ResChangeUser, 0)},
        {"SetMultiGGS", 54, "09 00 36 L 01 02", 0, [](CMesDisp& m) { return m.Create_SetMultiGGS(kLift, 1, 2); },
         ggs(&CMesDisp::Parse_SetMultiGGS)},
        {"StatMultiGGS", 55, "09 00 37 L 01 02", 0, [](CMesDisp& m) { return m.Create_StatMultiGGS(kLift, 1, 2); },
         ggs(&CMesDisp::Parse_StatMultiGGS)},
        {"Voice", 56, "0B 00 38 L 00 02 AA BB", 0, [](CMesDisp& m) { return m.Create_Voice(kLift, 0, 2, kAB); },
         [](CMesDisp& m, bool check) {
             int lift, kind, n;
             u8 buf[97];
             const bool ok = m.Parse_Voice(lift, kind, n, buf, 97);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({lift, kind, n, buf[0]}), std::vector<int>({kLift, 0, 2, 0xAA}));
             }
             return ok;
         }},
        {"VoiceExt", 56, "1C 00 38 L 01 02 AA BB 01 G", 0,
         [g](CMesDisp& m) { return m.Create_VoiceExt(kLift, 1, 2, kAB, 1, g); },
         [g](CMesDisp& m, bool check) {
             int lift, kind, n, status;
             u8 buf[97];
             DBGUID conv;
             const bool ok = m.Parse_VoiceExt(lift, kind, n, buf, 97, status, conv);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({lift, kind, n, buf[1], status}),
                           std::vector<int>({kLift, 1, 2, 0xBB, 1}));
                 EXPECT_TRUE(SameGuid(conv, g));
             }
             return ok;
         }},
        {"GetStatLUNode", 57, "0C 00 39 L 02 00 00 00 00", 8,
         [](CMesDisp& m) { return m.Create_GetStatLUNode(kLift, 2, 0); },
         [](CMesDisp& m, bool check) {
             int a, b, c = -1;
             const bool ok = m.Parse_GetStatLUNode(a, b, c);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({kLift, 2, 0}));
             }
             return ok;
         }},
        {"StatLUNode", 58,
         "24 00 3A L 02 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00", 0,
         [](CMesDisp& m) { return m.Create_StatLUNode(kLift, 2, 1, 2, 3, 4, 5, 6, 7); },
         [](CMesDisp& m, bool check) {
             int v[9];
             const bool ok = m.Parse_StatLUNode(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>(v, v + 9), std::vector<int>({kLift, 2, 1, 2, 3, 4, 5, 6, 7}));
             }
             return ok;
         }},
        {"RefreshLU", 59, "07 00 3B L", 0, [](CMesDisp& m) { return m.Create_RefreshLU(kLift); },
         lift1(&CMesDisp::Parse_RefreshLU)},
        {"SelSaveVoice", 60, "1B 00 3C T1 T2 L 09 00 00 00", 0,
         [t1, t2](CMesDisp& m) { return m.Create_SelSaveVoice(t1, t2, kLift, 9); },
         [t1, t2](CMesDisp& m, bool check) {
             DBTime a, b;
             int lift, number;
             const bool ok = m.Parse_SelSaveVoice(a, b, lift, number);
             if (ok && check)
             {
                 EXPECT_EQ(a.GetTime(), t1.GetTime());
                 EXPECT_EQ(b.GetTime(), t2.GetTime());
                 EXPECT_EQ(lift, kLift);
                 EXPECT_EQ(number, 9);
             }
             return ok;
         }},
        {"ParSaveVoice", 61, "1B 00 3D 01 00 00 00 T1 02 00 00 00 03 00 00 00 F4 01 00 00", 0,
         [t1](CMesDisp& m) { return m.Create_ParSaveVoice(1, t1, 2, 3, 500); },
         [t1](CMesDisp& m, bool check) {
             int rec, v1, v2, packs;
             DBTime t;
             const bool ok = m.Parse_ParSaveVoice(rec, t, v1, v2, packs);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({rec, v1, v2, packs}), std::vector<int>({1, 2, 3, 500}));
                 EXPECT_EQ(t.GetTime(), t1.GetTime());
             }
             return ok;
         }},
        {"GetSaveVoice", 62, "08 00 3E 01 00 00 00 01", 0, [](CMesDisp& m) { return m.Create_GetSaveVoice(1, 1); },
         [](CMesDisp& m, bool check) {
             int rec;
             u8 purpose;
             const bool ok = m.Parse_GetSaveVoice(rec, purpose);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({rec, purpose}), std::vector<int>({1, 1}));
             }
             return ok;
         }},
        {"ReConnect", 63, "03 00 3F", 0, [](CMesDisp& m) { return m.Create_ReConnect(); },
         none(&CMesDisp::Parse_ReConnect)},
        {"ParReConnect", 64, "12 00 40 02 01 0D 0C 0B 0A 02 01 00 00 00 02 00 00 00", 0,
         [](CMesDisp& m) {
             const int list[] = {1, 2};
             return m.Create_ParReConnect(0x0102, 0x0A0B0C0D, 2, list);
         },
         [](CMesDisp& m, bool check) {
             int a, b, n, list[120] = {};
             const bool ok = m.Parse_ParReConnect(a, b, n, list, 120);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({a, b, n, list[0], list[1]}),
                           std::vector<int>({0x0102, 0x0A0B0C0D, 2, 1, 2}));
             }
             return ok;
         }},
        {"AcceptProfil", 65, "06 00 41 03 00 02", 0, [](CMesDisp& m) { return m.Create_AcceptProfil(3, 2); },
         i32x2(&CMesDisp::Parse_AcceptProfil, 3, 2)},
        {"GetProfil", 66, "05 00 42 02 00", 3, [](CMesDisp& m) { return m.Create_GetProfil(2); },
         optI16(&CMesDisp::Parse_GetProfil, 2)},
        {"Profil", 67, "0A 00 43 01 00 02 41 00 62 00", 0, [](CMesDisp& m) { return m.Create_Profil(1, L"Ab"); },
         text(&CMesDisp::Parse_Profil, 1)},
        {"ProfilProcessed", 68, "05 00 44 01 00", 3, [](CMesDisp& m) { return m.Create_ProfilProcessed(1); },
         optI16(&CMesDisp::Parse_ProfilProcessed, 1)},
        {"AcceptStruct", 69, "05 00 45 03 00", 0, [](CMesDisp& m) { return m.Create_AcceptStruct(3); },
         optI16(&CMesDisp::Parse_AcceptStruct, 3)},
        {"GetStruct", 70, "05 00 46 02 00", 3, [](CMesDisp& m) { return m.Create_GetStruct(2); },
         optI16(&CMesDisp::Parse_GetStruct, 2)},
        {"Struct", 71, "0A 00 47 01 00 02 41 00 62 00", 0, [](CMesDisp& m) { return m.Create_Struct(1, L"Ab"); },
         text(&CMesDisp::Parse_Struct, 1)},
        {"StructAccepted", 72, "05 00 48 01 00", 3, [](CMesDisp& m) { return m.Create_StructAccepted(1); },
         optI16(&CMesDisp::Parse_StructAccepted, 1)},
        {"AcceptSQLAsk", 73, "08 00 49 00 03 01 00 00", 0,
         [](CMesDisp& m) { return m.Create_AcceptSQLAsk(0, CMesDisp::askGetSel, 1, 0, nullptr); },
         [](CMesDisp& m, bool check) {
             int ch, parts, n;
             CMesDisp::typAskSQL kind;
             u8 buf[482];
             const bool ok = m.Parse_AcceptSQLAsk(ch, kind, parts, n, buf, 482);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({ch, kind, parts, n}), std::vector<int>({0, 3, 1, 0}));
             }
             return ok;
         }},
        {"GetSQLAsk", 74, "05 00 4A 01 02", 4, [](CMesDisp& m) { return m.Create_GetSQLAsk(1, 2); },
         i32x2(&CMesDisp::Parse_GetSQLAsk, 1, 2)},
        {"FragSQLAsk", 75, "09 00 4B 01 02 02 00 AA BB", 0,
         [](CMesDisp& m) { return m.Create_FragSQLAsk(1, 2, 2, kAB); }, sqlFrag(&CMesDisp::Parse_FragSQLAsk)},
        {"AcceptSQLAnsw", 76, "0A 00 4C 01 00 02 02 00 AA BB", 0,
         [](CMesDisp& m) { return m.Create_AcceptSQLAnsw(1, CMesDisp::answError, 2, 2, kAB); },
         [](CMesDisp& m, bool check) {
             int ch, parts, n;
             CMesDisp::typAnswSQL kind;
             u8 buf[482];
             const bool ok = m.Parse_AcceptSQLAnsw(ch, kind, parts, n, buf, 482);
             if (ok && check)
             {
                 EXPECT_EQ(std::vector<int>({ch, kind, parts, n, buf[1]}), std::vector<int>({1, 0, 2, 2, 0xBB}));
             }
             return ok;
         }},
        {"GetSQLAnsw", 77, "05 00 4D 01 02", 4, [](CMesDisp& m) { return m.Create_GetSQLAnsw(1, 2); },
         i32x2(&CMesDisp::Parse_GetSQLAnsw, 1, 2)},
        {"FragSQLAnsw", 78, "09 00 4E 01 02 02 00 AA BB", 0,
         [](CMesDisp& m) { return m.Create_FragSQLAnsw(1, 2, 2, kAB); }, sqlFrag(&CMesDisp::Parse_FragSQLAnsw)},
        {"ExecuteAsk", 79, "04 00 4F 01", 0, [](CMesDisp& m) { return m.Create_ExecuteAsk(1); },
         optI16(&CMesDisp::Parse_ExecuteAsk, 1)},
        {"TCPData", 80, "1C 00 50 G 03 00 01 00 00 02 00 00 00", 24,
         [g](CMesDisp& m) { return m.Create_TCPData(g, CMesDisp::tcpProfil, 0x100, 2); },
         [g](CMesDisp& m, bool check) {
             DBGUID id;
             CMesDisp::typTCPData kind;
             int size, extra;
             const bool ok = m.Parse_TCPData(id, kind, size, extra);
             if (ok && check)
             {
                 EXPECT_TRUE(SameGuid(id, g));
                 EXPECT_EQ(std::vector<int>({kind, size, extra}), std::vector<int>({3, 0x100, 2}));
             }
             return ok;
         }},
        {"ConfTCPData", 81, "18 00 51 G 00 34 12 00 00", 19,
         [g](CMesDisp& m) { return m.Create_ConfTCPData(g, 0, 0x1234); },
         [g](CMesDisp& m, bool check) {
             DBGUID id;
             int result, number;
             const bool ok = m.Parse_ConfTCPData(id, result, number);
             if (ok && check)
             {
                 EXPECT_TRUE(SameGuid(id, g));
                 EXPECT_EQ(std::vector<int>({result, number}), std::vector<int>({0, 0x1234}));
             }
             return ok;
         }},
        {"TimeAndGUID", 82, "18 00 52 05 00 00 00 01 G", 0,
         [g](CMesDisp& m) { return m.Create_TimeAndGUID((1L << 32) + 5, g); },
         [g](CMesDisp& m, bool check) {
             long t;
             DBGUID id;
             const bool ok = m.Parse_TimeAndGUID(t, id);
             if (ok && check)
             {
                 EXPECT_EQ(t, (1L << 32) + 5);
                 EXPECT_TRUE(SameGuid(id, g));
             }
             return ok;
         }},
        {"ClientStatus", 83, "04 00 53 03", 0,
         [](CMesDisp& m) { return m.Create_ClientStatus(static_cast<CMesDisp::typClientStatus>(3)); },
         [](CMesDisp& m, bool check) {
             CMesDisp::typClientStatus s;
             const bool ok = m.Parse_ClientStatus(s);
             if (ok && check)
             {
                 EXPECT_EQ(s, 3);
             }
             return ok;
         }},
        {"SendMsgV7", 84, "0E 00 54 L 01 02 03 00 AA BB CC", 0,
         [v7payload](CMesDisp& m) { return m.Create_SendMsgV7(kLift, 1, 2, 3, v7payload); },
         v7(&CMesDisp::Parse_SendMsgV7)},
        {"SubscMsgV7", 85, "08 00 55 L 00", 0, [](CMesDisp& m) { return m.Create_SubscMsgV7(kLift, 0); },
         i32x2(&CMesDisp::Parse_SubscMsgV7, kLift, 0)},
        {"MsgV7", 86, "0E 00 56 L 01 02 03 00 AA BB CC", 0,
         [v7payload](CMesDisp& m) { return m.Create_MsgV7(kLift, 1, 2, 3, v7payload); },
         v7(&CMesDisp::Parse_MsgV7)},
    };
}

}  // namespace

TEST_F(DispMes, CatalogueCoversEveryType)
{
    std::set<int> types;
    for (const auto& c : Catalogue(t1, t2))
        types.insert(c.type);
    EXPECT_EQ(types.size(), 86u);
    EXPECT_EQ(*types.begin(), 1);
    EXPECT_EQ(*types.rbegin(), 86);
    for (int t = 1; t <= 86; ++t)
        EXPECT_NE(CMesDisp::TypeName(t), nullptr) << t;
    EXPECT_EQ(CMesDisp::TypeName(0), nullptr);
    EXPECT_EQ(CMesDisp::TypeName(87), nullptr);
}

TEST_F(DispMes, BuildersGiveTheDocumentedBytes)
{
    for (const auto& c : Catalogue(t1, t2))
    {
        SCOPED_TRACE(c.name);
        const Bytes golden = Hex(c.hex);
        ASSERT_EQ(golden[0] | (golden[1] << 8), static_cast<int>(golden.size())) << "golden length field";
        ASSERT_EQ(golden[2], c.type);
        CMesDisp m;
        m.Create_GroupErr(9, 9);  // builders start from a cleared message
        ASSERT_TRUE(c.build(m));
        EXPECT_EQ(Image(m), golden);
    }
}

TEST_F(DispMes, ReadersTakeTheDocumentedBytesAndRefuseOneByteShort)
{
    for (const auto& c : Catalogue(t1, t2))
    {
        SCOPED_TRACE(c.name);
        const Bytes golden = Hex(c.hex);
        const int full = static_cast<int>(golden.size());
        const int required = c.required ? c.required : full;

        CMesDisp m = Cut(golden, full);
        EXPECT_TRUE(c.read(m, true));

        // Trailing bytes after the last field are ignored.
        Bytes longer = golden;
        longer.insert(longer.end(), {0x5A, 0x5A});
        CMesDisp l = Cut(longer, full + 2);
        EXPECT_TRUE(c.read(l, true));

        if (required < full)
        {
            CMesDisp r = Cut(golden, required);
            EXPECT_TRUE(c.read(r, false)) << "optional fields left out";
        }
        CMesDisp s = Cut(golden, required - 1);
        EXPECT_FALSE(c.read(s, false)) << "one byte short of " << required;

        // Another type with the same bytes is refused.
        Bytes other = golden;
        other[2] = static_cast<u8>(c.type == 86 ? 1 : c.type + 1);
        CMesDisp o = Cut(other, full);
        EXPECT_FALSE(c.read(o, false));
        CMesDisp empty;
        EXPECT_FALSE(c.read(empty, false));
    }
}

// ---------------------------------------------------------- per-type rules

TEST_F(DispMes, OptionalFieldsAbsentValues)
{
    CMesDisp m;
    int v = 5, a, b;
    ASSERT_TRUE(m.Create_GetConfig(-1));
    EXPECT_EQ(Image(m), Hex("03 00 1D"));
    EXPECT_TRUE(m.Parse_GetConfig(v));
    EXPECT_EQ(v, -1);
    ASSERT_TRUE(m.Create_GetProfil(-1));
    EXPECT_EQ(m.Len(), 3);
    EXPECT_TRUE(m.Parse_GetProfil(v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(m.Create_GetNode(kLift, 1, -1));
    EXPECT_EQ(Image(m), Hex("08 00 01 L 01"));
    int c;
    EXPECT_TRUE(m.Parse_GetNode(a, b, c));
    EXPECT_EQ(c, -1);

    // GetSQLAnsw without a part number; ConfTCPData with the GUID only.
    m = Cut(Hex("04 00 4D 01"), 4);
    EXPECT_TRUE(m.Parse_GetSQLAnsw(a, b));
    EXPECT_EQ(b, 0);
    m = Cut(Hex("13 00 51 G"), 19);
    DBGUID g;
    EXPECT_TRUE(m.Parse_ConfTCPData(g, a, b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    // GetParCfg with a name: an unreadable name still reads as the type alone.
    m = Cut(Hex("06 00 05 05 41 00"), 6);
    DBString name = L"x";
    EXPECT_TRUE(m.Parse_GetParCfgEx(name, a));
    EXPECT_EQ(name, L"");
    EXPECT_EQ(a, 0);
}

TEST_F(DispMes, ListsAndCapacities)
{
    std::vector<int> list(121, 7);
    std::vector<unsigned> values(121, 7);
    CMesDisp m;
    EXPECT_TRUE(m.Create_ParCfg(1, 2, 0, 0, 118, list.data()));
    EXPECT_EQ(m.Len(), 490);
    EXPECT_FALSE(m.Create_ParCfg(1, 2, 0, 0, 119, list.data()));
    EXPECT_TRUE(m.Create_ParReConnect(1, 2, 120, list.data()));
    EXPECT_EQ(m.Len(), 490);
    EXPECT_FALSE(m.Create_ParReConnect(1, 2, 121, list.data()));
    EXPECT_TRUE(m.Create_OpenLinkEx(120, values.data(), 1, 2));
    EXPECT_EQ(m.Len(), 490);
    EXPECT_FALSE(m.Create_OpenLinkEx(121, values.data(), 1, 2));
    EXPECT_FALSE(m.Create_OpenLinkEx(2, values.data(), 1, 2));
    EXPECT_TRUE(m.Create_OpenLinkEx(-1, values.data(), 1, 2));
    EXPECT_EQ(m.Len(), 21);

    // ParCfg: 23 entries fit a capacity of 23, 24 do not.
    int out[23];
    int lifts, flags, bias, count;
    unsigned crc;
    ASSERT_TRUE(m.Create_ParCfg(1, 2, 3, 4, 23, list.data()));
    EXPECT_TRUE(m.Parse_ParCfg(lifts, crc, flags, bias, count, out, 23));
    EXPECT_EQ(count, 23);
    ASSERT_TRUE(m.Create_ParCfg(1, 2, 3, 4, 24, list.data()));
    EXPECT_FALSE(m.Parse_ParCfg(lifts, crc, flags, bias, count, out, 23));

    // ParReConnect and OpenLinkEx take what fits and say how much.
    ASSERT_TRUE(m.Create_ParReConnect(1, 2, 30, list.data()));
    int a, b;
    EXPECT_TRUE(m.Parse_ParReConnect(a, b, count, out, 23));
    EXPECT_EQ(count, 23);
    unsigned vout[10], n2;
    ASSERT_TRUE(m.Create_OpenLinkEx(20, values.data(), 1, 2));
    EXPECT_TRUE(m.Parse_OpenLinkEx(count, vout, 10, a, n2));
    EXPECT_EQ(count, 10);
}

TEST_F(DispMes, BlocksAndTheirLimits)
{
    std::vector<u8> big(484, 0x11);
    CMesDisp m;
    int a, b, n;
    u8 buf[512];
    EXPECT_TRUE(m.Create_MngOutput(kLift, 1, 0, nullptr));
    EXPECT_EQ(Image(m), Hex("09 00 13 L 01 00"));
    EXPECT_TRUE(m.Create_SendMsg(kLift, 8, 0, nullptr));
    EXPECT_EQ(m.Len(), 9);
    u8 kind;
    EXPECT_TRUE(m.Parse_SendMsg(a, kind, n, buf, 255));
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(m.Create_ChangeUser(256, big.data()));
    EXPECT_FALSE(m.Create_Notif(1, 1, 2, nullptr));
    EXPECT_FALSE(m.Create_Msg(kLift, -1, big.data()));

    // A count that says 200 with 100 bytes behind it.
    Bytes msg = Hex("6E 00 2E L C8");
    msg.resize(110, 0x22);
    m = Cut(msg, 110);
    EXPECT_FALSE(m.Parse_Msg(a, n, buf, 256));
    // A block larger than the caller's buffer.
    ASSERT_TRUE(m.Create_Msg(kLift, 100, big.data()));
    EXPECT_FALSE(m.Parse_Msg(a, n, buf, 99));
    EXPECT_TRUE(m.Parse_Msg(a, n, buf, 100));

    // SQL parts: 482 and 483 bytes at most.
    EXPECT_TRUE(m.Create_AcceptSQLAsk(0, CMesDisp::askSelect, 1, 482, big.data()));
    EXPECT_EQ(m.Len(), 490);
    EXPECT_FALSE(m.Create_AcceptSQLAnsw(0, CMesDisp::answData, 1, 483, big.data()));
    EXPECT_TRUE(m.Create_FragSQLAsk(0, 2, 483, big.data()));
    EXPECT_EQ(m.Len(), 490);
    EXPECT_FALSE(m.Create_FragSQLAnsw(0, 2, 484, big.data()));
    // A first part larger than the reader's buffer; a count of 483 cannot even fit.
    ASSERT_TRUE(m.Create_AcceptSQLAnsw(0, CMesDisp::answData, 1, 482, big.data()));
    CMesDisp::typAnswSQL k;
    EXPECT_FALSE(m.Parse_AcceptSQLAnsw(a, k, b, n, buf, 481));
    EXPECT_TRUE(m.Parse_AcceptSQLAnsw(a, k, b, n, buf, 482));
    Bytes ans = Hex("EA 01 4C 00 01 01 E3 01");
    ans.resize(490, 0x33);
    m = Cut(ans, 490);
    EXPECT_FALSE(m.Parse_AcceptSQLAnsw(a, k, b, n, buf, 512));

    // Err with an empty check-point block.
    ASSERT_TRUE(m.Create_Err(1, kLift, 0, 0, t1, 0, nullptr));
    DBTime t;
    int c, d;
    EXPECT_TRUE(m.Parse_Err(a, b, c, d, t, n, buf, 256));
    EXPECT_EQ(n, 0);

    // V7 payloads: 479 bytes at most.
    EXPECT_TRUE(m.Create_MsgV7(kLift, 0, 1, 479, big.data()));
    EXPECT_EQ(m.Len(), 490);
    EXPECT_FALSE(m.Create_SendMsgV7(kLift, 0, 1, 480, big.data()));
}

TEST_F(DispMes, VoiceForms)
{
    const DBGUID g = Guid();
    std::vector<u8> block(97, 0x44);
    CMesDisp m;
    int lift, kind, n, status;
    u8 buf[97];
    DBGUID conv;
    ASSERT_TRUE(m.Create_VoiceExt(kLift, 0, 97, block.data(), 0, g));
    EXPECT_EQ(m.Len(), 123);
    EXPECT_TRUE(m.Parse_Voice(lift, kind, n, buf, 97));
    EXPECT_EQ(n, 97);
    ASSERT_TRUE(m.Create_Voice(kLift, 0, 97, block.data()));
    EXPECT_EQ(m.Len(), 106);
    EXPECT_FALSE(m.Parse_VoiceExt(lift, kind, n, buf, 97, status, conv));
}

TEST_F(DispMes, EventRules)
{
    CMesDisp m;
    CSostDev empty;
    ASSERT_TRUE(m.Create_Event(0, 1, kLift, t1, 0, 0, 0, 0, 0, 0, empty, L""));
    EXPECT_EQ(m.Data()[37], 0);  // state count
    EXPECT_EQ(m.Len(), 39);

    int rec, lift, flags, extra, icon, num, tbl, key;
    unsigned long long cod;
    DBTime t;
    CSostDev st;
    const u8 sb[] = {1, 2, 3, 4, 5, 6};
    st.SetData(sb, 6);
    DBString name;
    EXPECT_TRUE(m.Parse_Event(rec, cod, lift, t, flags, extra, icon, num, tbl, key, st, name));
    EXPECT_TRUE(st.IsEmpty());

    // An empty date (0.0) is refused.
    Bytes b(m.Data(), m.Data() + m.Len());
    std::fill(b.begin() + 19, b.begin() + 27, 0);
    CMesDisp z = Cut(b, static_cast<int>(b.size()));
    EXPECT_FALSE(z.Parse_Event(rec, cod, lift, t, flags, extra, icon, num, tbl, key, st, name));

    // A state count of 65 is refused even with the 65 bytes present.
    Bytes big(m.Data(), m.Data() + 37);
    big.push_back(65);
    big.resize(big.size() + 65, 0);
    big.push_back(0);  // empty name
    z = Cut(big, static_cast<int>(big.size()));
    EXPECT_FALSE(z.Parse_Event(rec, cod, lift, t, flags, extra, icon, num, tbl, key, st, name));
    big[37] = 64;
    big.erase(big.begin() + 38);
    z = Cut(big, static_cast<int>(big.size()));
    EXPECT_TRUE(z.Parse_Event(rec, cod, lift, t, flags, extra, icon, num, tbl, key, st, name));
}

TEST_F(DispMes, DateRulesOfStateCarAndOpenLog)
{
    // StateCar with no dates at all, and with empty ones.
    CMesDisp m = Cut(Hex("08 00 11 L 00"), 8);
    int lift;
    DBString text;
    DBTime a(100), b(100);
    EXPECT_TRUE(m.Parse_StateCar(lift, text, a, b));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(b.IsEmpty());
    m = Cut(Hex("18 00 11 L 00 00 00 00 00 00 00 00 00 T1"), 24);
    EXPECT_TRUE(m.Parse_StateCar(lift, text, a, b));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(b.GetTime(), t1.GetTime());

    // Other readers refuse an empty date.
    m = Cut(Hex("17 00 21 L 00 00 00 00 00 00 00 00 T2"), 23);
    EXPECT_FALSE(m.Parse_OpenStatist(lift, a, b));
    EXPECT_EQ(lift, kLift);  // fields before the failure keep their values
    EXPECT_TRUE(b.IsEmpty());

    // OpenLog: selector 254 stays 254; a missing third text reads empty.
    ASSERT_TRUE(m.Create_OpenLog(t1, t2, 0, 0, 0, 254, 0, 0, L"", L"", L""));
    EXPECT_EQ(m.Data()[m.Len() - 1], 0);
    DBTime s, e;
    int n1, n2, sel, val, n3;
    DBString s1, s2, s3;
    EXPECT_TRUE(m.Parse_OpenLog(s, e, lift, n1, n2, sel, val, n3, s1, s2, s3));
    EXPECT_EQ(sel, 254);
}

TEST_F(DispMes, SecretTypes)
{
    const std::set<int> secret = {30, 52, 67, 71, 73, 75, 76, 78};
    for (int t = 0; t <= 255; ++t)
        EXPECT_EQ(CMesDisp::IsSecret(t), secret.count(t) == 1) << t;
}

TEST_F(DispMes, V7PacketsThroughTheServer)
{
    const u8 payload[] = {0xAA, 0xBB, 0xCC};
    CPackV7 data;
    ASSERT_TRUE(data.SetData(CPackV7::typState, payload, 3));
    CMesDisp m;
    ASSERT_TRUE(m.Create_MsgV7(kLift, 1, data));
    EXPECT_EQ(Image(m), Hex("0E 00 56 L 01 0A 03 00 AA BB CC"));
    ASSERT_TRUE(m.Create_SendMsgV7(kLift, 1, data));
    EXPECT_EQ(Image(m), Hex("0E 00 54 L 01 0A 03 00 AA BB CC"));

    int dst, value;
    CPackV7 back;
    ASSERT_TRUE(m.Parse_SendMsgV7(dst, value, back));
    EXPECT_EQ(dst, kLift);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(back.Class(), CPackV7::classData);
    EXPECT_EQ(back.Type(), CPackV7::typState);
    ASSERT_EQ(back.Len(), CPackV7::s_Header + 3);
    EXPECT_EQ(Bytes(back.Data() + CPackV7::s_Header, back.Data() + back.Len()), Hex("AA BB CC"));
    EXPECT_FALSE(m.Parse_MsgV7(dst, value, back));

    // A link-class packet, or a data packet longer than 492 bytes, leaves the message alone.
    const Bytes before = Image(m);
    CPackV7 link;
    ASSERT_TRUE(link.SetLink(CPackV7::typCloseLink, payload, 3));
    EXPECT_FALSE(m.Create_MsgV7(kLift, 1, link));
    std::vector<u8> big(480, 0x11);
    CPackV7 large;
    ASSERT_TRUE(large.SetData(CPackV7::typMes, big.data(), 480));
    EXPECT_FALSE(m.Create_SendMsgV7(kLift, 1, large));
    EXPECT_EQ(Image(m), before);
    ASSERT_TRUE(large.SetData(CPackV7::typMes, big.data(), 479));
    EXPECT_TRUE(m.Create_SendMsgV7(kLift, 1, large));
    EXPECT_EQ(m.Len(), 490);
}
