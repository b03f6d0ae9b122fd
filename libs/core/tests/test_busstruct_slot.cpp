// Slot messaging, state polls, intercom paths and network keys, checked at the byte level
// against the scripted bus node.

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/ErrorXML.h"
#include "bus/Disp.h"
#include "support/TestHome.h"
#include "test_busstruct_support.h"

using namespace busstruct;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Rig
{
    CBusLoopDisp d;
    CBusNode node;
    CPult* p = nullptr;
    CSlot* remote = nullptr;  // 3:2, two hops away
    CSlot* root = nullptr;    // 1:5
    Rig()
    {
        p = TwoHops(d);
        d.m_Nodes[1] = &node;
        remote = p->m_TabUM.FindBlok(3, 2);
        root = p->m_TabUM.FindBlok(1, 5);
        node.AddSlot(3, 2);
    }
    std::vector<int> SentTypes() const
    {
        std::vector<int> t;
        for (const auto& m : d.SentMessages())
            t.push_back(m.m_Mes[5]);
        return t;
    }
};

Bytes Chars(const CMes& m)
{
    return Bytes(m.m_Mes, m.m_Mes + m.m_Len);
}

}  // namespace

TEST(SlotMessaging, AddMesThroughTheRootSlotGivesTheExactPacket)
{
    Rig r;
    EXPECT_TRUE(r.remote->AddMes(60, CMes::mesStatePoll, static_cast<unsigned char>(0)));
    EXPECT_TRUE(r.remote->m_Pack.IsEmpty());  // collected in the root slot's packet
    EXPECT_FALSE(r.root->m_Pack.IsNoMes());
    EXPECT_EQ(r.root->m_Pack.m_Prior, 60);
    r.remote->Put();
    ASSERT_EQ(r.d.m_Sent.size(), 1u);
    // Console slot 0 -> root slot 5; one message 1:0 -> 3:2, type 56, character 0.
    EXPECT_EQ(r.d.m_Sent[0].m_Wire, (Bytes{0x05, 0x08, 0x00, 0x10, 0x00, 0x32, 0x00, 0x38, 0x00, 0x41}));
    EXPECT_TRUE(r.d.m_Sent[0].m_Ident);
    EXPECT_TRUE(r.root->m_Pack.IsNoMes());
    EXPECT_TRUE(r.node.m_Log.empty());

    // Nothing to send: nothing happens.
    r.remote->Put();
    EXPECT_EQ(r.d.m_Sent.size(), 1u);

    // A remote unit without a root slot: the message is dropped.
    CSlot* lone = AddSlot(r.p, 9, 1, CSlot::slotCLB);
    EXPECT_FALSE(lone->AddMes(60, CMes::mesStatePoll, static_cast<unsigned char>(0)));
    lone->Put();
    EXPECT_EQ(r.d.m_Sent.size(), 1u);
}

TEST(SlotMessaging, FullPacketIsSentAndANewOneStarted)
{
    Rig r;
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(r.remote->AddMes(60, CMes::mesStatePoll, static_cast<unsigned char>(i)));
    EXPECT_TRUE(r.d.m_Sent.empty());
    ASSERT_TRUE(r.remote->AddMes(61, CMes::mesStatePoll, static_cast<unsigned char>(7)));
    ASSERT_EQ(r.d.m_Sent.size(), 1u);
    EXPECT_EQ(r.d.m_Sent[0].m_Wire.size(), 1u + 7 * 8 + 1);
    EXPECT_EQ(r.root->m_Pack.m_Len, 1 + 8);
    EXPECT_EQ(r.root->m_Pack.m_Prior, 61);
    r.remote->Put();
    ASSERT_EQ(r.d.m_Sent.size(), 2u);
    auto all = r.d.SentMessages();
    ASSERT_EQ(all.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(all[static_cast<size_t>(i)].m_Mes[6], i);
    EXPECT_EQ(r.node.m_Received.size(), 8u);
}

TEST(SlotMessaging, NoIdentSendsOwnSlotsWithoutIdent)
{
    Rig r;
    CSlot* own = AddSlot(r.p, 1, 3, CSlot::slotCLB);
    own->SetAddr();
    for (int i = 0; i < 8; ++i)
        own->AddMesNoIdent(5, CMes(1, 3, 1, 0, CMes::mesStatePoll, static_cast<unsigned char>(i)));
    ASSERT_EQ(r.d.m_Sent.size(), 1u);
    EXPECT_FALSE(r.d.m_Sent[0].m_Ident);
    // Behind a root slot it is an ordinary AddMes on the root slot.
    r.remote->AddMesNoIdent(5, CMes(3, 2, 1, 0, CMes::mesStatePoll, static_cast<unsigned char>(0)));
    EXPECT_FALSE(r.root->m_Pack.IsNoMes());
}

TEST(SlotMessaging, ServiceBlockLayoutAndItsLimit)
{
    Rig r;
    const unsigned char data[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    ASSERT_TRUE(r.remote->AddMes(60, CMes::serv3, 45, 5, CMes::askFloor, data, 5));
    r.remote->Put();
    auto m = r.d.SentMessages();
    ASSERT_EQ(m.size(), 1u);
    // Header, code 3, console 1:0, duration 3, two groups, device 5 / request 5, data, zeros.
    EXPECT_EQ(Chars(m[0]), (Bytes{0x00, 0x10, 0x00, 0x32, 0x00, 46, 3, 0x00, 0x10, 3, 2, 0x01, 0x15, 1, 2, 3,
                                  4, 5, 0, 0, 0}));

    struct Case
    {
        int seconds, n, duration, groups;
    };
    for (const Case c : {Case{0, 0, 0, 0}, Case{1, 4, 1, 1}, Case{20, 4, 1, 1}, Case{21, 12, 2, 3}})
    {
        Rig q;
        ASSERT_TRUE(q.remote->AddMes(60, CMes::serv1, c.seconds, 1, CMes::askPar, data, c.n));
        q.remote->Put();
        auto mm = q.d.SentMessages();
        ASSERT_EQ(mm.size(), 1u);
        EXPECT_EQ(mm[0].m_Mes[9], c.duration);
        EXPECT_EQ(mm[0].m_Mes[10], c.groups);
        EXPECT_EQ(mm[0].m_Len, 6 + 7 + 4 * c.groups);
    }

    // 13 bytes and more cannot be announced in the group count: refused, nothing added.
    Rig q;
    EXPECT_FALSE(q.remote->AddMes(60, CMes::serv1, 0, 1, CMes::askPar, data, 13));
    EXPECT_FALSE(q.remote->AddMes(60, CMes::serv1, 0, 1, CMes::askPar, data, 16));
    EXPECT_TRUE(q.root->m_Pack.IsNoMes());
    // A request code above 15 sets bit 5 of the device character.
    ASSERT_TRUE(q.remote->AddMes(60, CMes::serv1, 0, 4, CMes::askServ18, nullptr, 0));
    q.remote->Put();
    EXPECT_EQ(q.d.SentMessages()[0].m_Mes[11], 0x21);
}

TEST(SlotMessaging, MemoryWordWrite)
{
    Rig r;
    ASSERT_TRUE(r.remote->AddMesSetNVRAM(60, 5, 0x1234));
    r.remote->Put();
    ASSERT_EQ(r.node.m_Received.size(), 1u);
    EXPECT_EQ(r.node.FindSlot(3, 2)->m_Words[5], 0x1234);
    auto m = r.d.SentMessages()[0];
    EXPECT_EQ(m.m_Mes[5], 42);
    EXPECT_EQ(m.m_Len, 10);
    EXPECT_EQ(m.m_Mes[9] & 3, 3);
}

TEST(SlotPolling, GetSostSendsTwoOrThreeMessagesByVersion)
{
    struct Case
    {
        int major, minor, dev;
        std::vector<int> types;
    };
    const Case cases[] = {
        {1, 6, 0, {40, 56}},
        {1, 7, 0, {40, 56, 42}},
        {0, 0, 32, {40, 56, 42}},
        {0, 0, 1, {40, 56, 42}},
        {0, 0, 35, {40, 56}},
    };
    for (const auto& c : cases)
    {
        Rig r;
        r.remote->m_VersMajor = c.major;
        r.remote->m_VersMinor = c.minor;
        r.remote->m_TypDev = c.dev;
        r.remote->GetSost();
        EXPECT_EQ(r.SentTypes(), c.types) << c.major << "." << c.minor << " dev " << c.dev;
        ASSERT_EQ(r.d.m_Sent.size(), 1u);
    }

    // The exact packet of the two-message form, and the node's answers.
    Rig r;
    r.remote->m_VersMajor = 1;
    r.remote->m_VersMinor = 6;
    r.remote->m_TypDev = 0;
    r.remote->GetSost();
    EXPECT_EQ(r.d.m_Sent[0].m_Wire, (Bytes{0x05, 0x09, 0x00, 0x10, 0x00, 0x32, 0x00, 0x28, 0x00, 0x10, 0x08, 0x00,
                                           0x10, 0x00, 0x32, 0x00, 0x38, 0x00, 0x7A}));
    CPackMes in;
    ASSERT_TRUE(r.d.Get(r.p, in));
    in.BegGet();
    CMes a;
    std::vector<int> types;
    while (in.GetMes(a))
        types.push_back(a.m_Mes[5]);
    EXPECT_EQ(types, (std::vector<int>{8, 24}));
    EXPECT_FALSE(r.d.Get(r.p, in));

    // The table round skips the console's slot and types 7 and 8.
    Rig t;
    AddSlot(t.p, 3, 7, CSlot::slotNet7);
    t.p->m_TabUM.FindUM(3)->m_TabSlot.GetSost();
    for (const auto& m : t.d.SentMessages())
        EXPECT_NE(m.m_DestSlot, 7);
}

TEST(SlotPolling, GetSostLByAnswerAge)
{
    for (auto [age, asks] : {std::pair{89, false}, {90, true}, {450, true}, {451, false}})
    {
        Rig r;
        r.remote->m_TimeAnswer = DBTime::CurDateTime() - DBTimeSpan(age);
        r.remote->GetSostL();
        EXPECT_EQ(r.d.m_Sent.size(), asks ? 1u : 0u) << age;
        EXPECT_EQ(r.remote->m_TimeConf != 0, asks) << age;
        if (asks)
        {
            EXPECT_EQ(r.SentTypes(), (std::vector<int>{40}));
        }
    }
}

TEST(SlotPolling, LostTestsRaiseOneAlert)
{
    Rig r;
    r.remote->m_TimeInp = DBTime::CurDateTime() - DBTimeSpan(430);
    r.remote->TestOffL();
    EXPECT_TRUE(r.d.m_Alerts.empty());
    r.remote->m_TimeInp = DBTime::CurDateTime() - DBTimeSpan(431);
    r.remote->TestOffL();
    r.remote->TestOffL();
    ASSERT_EQ(r.d.m_Alerts.size(), 1u);
    EXPECT_EQ(r.d.m_Alerts[0].m_Subnet, 1);
    EXPECT_EQ(r.d.m_Alerts[0].m_Unit, 3);
    EXPECT_EQ(r.d.m_Alerts[0].m_Slot, 2);
    EXPECT_EQ(r.d.m_Alerts[0].m_Kind, 3);
    EXPECT_TRUE(r.remote->m_Lost);
    r.remote->SetNoInp();  // a lost slot keeps its flags
    r.remote->GetSostR();
    EXPECT_TRUE(r.d.m_Sent.empty());

    // The flag cycle: silent slots are asked, then declared lost; the console slot never.
    Rig f;
    CUM* u1 = f.p->m_TabUM.FindUM(1);
    CUM* u3 = f.p->m_TabUM.FindUM(3);
    f.remote->m_Inp = true;
    u3->m_TabSlot.SetNoInp();
    EXPECT_FALSE(f.remote->m_Inp);
    u3->m_TabSlot.GetSostR();
    EXPECT_EQ(f.SentTypes(), (std::vector<int>{40, 40}));  // 3:2 and the incoming link 3:6
    u1->m_TabSlot.TestOffR();
    for (const auto& a : f.d.m_Alerts)
        EXPECT_NE(a.m_Slot, 0);
}

TEST(SlotIntercom, OwnUnitShortAndFullForms)
{
    Rig r;
    CSlot* own = AddSlot(r.p, 1, 3, CSlot::slotCLB);
    own->SetAddr();
    EXPECT_TRUE(own->Ggs(static_cast<CMes::askFromMain>(1), 5, 0, 0, 0, 0, -1, 0));
    auto m = r.d.SentMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(Chars(m[0]), (Bytes{0x00, 0x10, 0x00, 0x13, 0x00, 48, 0x01, 0x11, 0x00}));

    own->m_Program = true;
    EXPECT_TRUE(own->Ggs(static_cast<CMes::askFromMain>(1), 5, 0x04030201, 0x0605, 65, 2, 1, 4));
    m = r.d.SentMessages();
    ASSERT_EQ(m.size(), 2u);
    ASSERT_EQ(m[1].m_Len, 6 + 15);
    EXPECT_EQ(m[1].m_Mes[8], 1);
    // Bytes 01 02 03 04 05 06 packed three into four characters, least significant bits first.
    EXPECT_EQ(Bytes(m[1].m_Mes + 9, m[1].m_Mes + 17), (Bytes{0x01, 0x08, 0x30, 0x00, 0x04, 0x14, 0x20, 0x01}));
    EXPECT_EQ(m[1].m_Mes[17], 1);  // 65 & 63
    EXPECT_EQ(m[1].m_Mes[18], 2);
    EXPECT_EQ(m[1].m_Mes[19], 0x00);
    EXPECT_EQ(m[1].m_Mes[20], 0x14);  // unit 1, slot 4
}

TEST(SlotIntercom, PathMessagesAlongTheLinks)
{
    Rig r;
    EXPECT_TRUE(r.remote->Ggs(static_cast<CMes::askFromMain>(1), 5, 0, 0, 7, 9, -1, 0));
    ASSERT_EQ(r.d.m_Sent.size(), 2u);
    auto m = r.d.SentMessages();
    ASSERT_EQ(m.size(), 6u);
    // 1: device-addressed to 3:2; then A to 3:6 and B to 2:5; A to 2:6 and B to 1:5; then the closing message.
    struct Want
    {
        int um, slot;
        Bytes payload;
    };
    const Want want[] = {
        {3, 2, {0x01, 0x11}},
        {3, 6, {0x00, 0x32, 0x00}},  // previous address 3:2, older scheme
        {2, 5, {0x00, 0x25}},        // Q in another unit, short form: two characters
        {2, 6, {0x00, 0x25, 0x00}},
        {1, 5, {0x00, 0x15, 0x00}},  // Q in the own unit, short form
        {3, 2, {0x01, 0x11}},
    };
    for (size_t i = 0; i < m.size(); ++i)
    {
        EXPECT_EQ(m[i].m_Mes[5], 48) << i;
        EXPECT_EQ(m[i].m_DestUM, want[i].um) << i;
        EXPECT_EQ(m[i].m_DestSlot, want[i].slot) << i;
        EXPECT_EQ(Bytes(m[i].m_Mes + 6, m[i].m_Mes + m[i].m_Len), want[i].payload) << i;
    }

    // Newer scheme (incoming type 8 at unit 3): only B, with the slot's own unit number first.
    Rig n;
    n.p->m_TabUM.FindBlok(1, 5)->m_TypSlot = CSlot::slotNet7;
    n.p->m_TabUM.SetLink();
    EXPECT_TRUE(n.remote->Ggs(static_cast<CMes::askFromMain>(2), 5, 0, 0, 0, 0, -1, 0));
    auto mm = n.d.SentMessages();
    ASSERT_EQ(mm.size(), 5u);  // first, A+B (older at unit 3), B (newer at unit 2), closing
    EXPECT_EQ(mm[3].m_DestUM, 1);
    EXPECT_EQ(Bytes(mm[3].m_Mes + 6, mm[3].m_Mes + 8), (Bytes{0x3F, 0x35}));  // 255:5

    // A unit without a way back: false.
    Rig l;
    l.p->m_TabUM.FindBlok(2, 6)->m_pPartner = nullptr;
    EXPECT_FALSE(l.remote->Ggs(static_cast<CMes::askFromMain>(1), 5, 0, 0, 0, 0, -1, 0));
}

TEST(SlotNetKey, SaveAndLoadKeyWithTheInstallationBase)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    const auto base = tavrtest::TestKey("KeyNet");
    ASSERT_EQ(base.size(), 16u);

    // Independent derivation with libgcrypt's IDEA.
    auto expect = [&base](const char* phrase) {
        unsigned char block[8] = {};
        std::memcpy(block, phrase, std::min<size_t>(8, std::strlen(phrase)));
        gcry_cipher_hd_t h;
        EXPECT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_ECB, 0), 0u);
        gcry_cipher_setkey(h, base.data(), 16);
        gcry_cipher_encrypt(h, block, 8, nullptr, 0);
        gcry_cipher_close(h);
        if (block[0] == 0 || block[0] == 0xFF)
            block[0] = 1;
        return Bytes(block, block + 4);
    };
    unsigned char key[4];
    CSlot::GenKeyNet("", key);
    EXPECT_EQ(Bytes(key, key + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    CSlot::GenKeyNet("secret phrase", key);
    EXPECT_EQ(Bytes(key, key + 4), expect("secret phrase"));
    unsigned char key2[4];
    CSlot::GenKeyNet("secret pXXX", key2);
    EXPECT_EQ(Bytes(key, key + 4), Bytes(key2, key2 + 4));  // only the first 8 bytes count
    for (int i = 0; i < 2000; ++i)
    {
        std::string ph = "p" + std::to_string(i);
        CSlot::GenKeyNet(ph.c_str(), key);
        ASSERT_NE(key[0], 0x00);
        ASSERT_NE(key[0], 0xFF);
    }

    Rig r;
    r.remote->SaveKeyNet("secret phrase");
    EXPECT_TRUE(r.d.m_Sent.empty());  // only added
    EXPECT_EQ(r.root->m_Pack.m_Prior, 32);
    r.remote->Put();
    auto m = r.d.SentMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].m_Mes[5], 45);
    EXPECT_EQ(m[0].m_Len, 18);  // header and count, then the 4 bytes in two groups
    const auto want = expect("secret phrase");
    auto& mem = r.node.FindSlot(3, 2)->m_Memory;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mem[684 + i], want[static_cast<size_t>(i)]);

    r.d.m_Inbox.clear();
    r.remote->LoadKeyNet();
    r.remote->Put();
    CPackMes in;
    ASSERT_TRUE(r.d.Get(r.p, in));
    in.BegGet();
    CMes ans;
    ASSERT_TRUE(in.GetMes(ans));
    int index = 0, count = 0;
    unsigned char got[8] = {};
    EXPECT_EQ(ans.GetNVRAM(index, count, got, sizeof got), 0);  // result 0
    EXPECT_EQ(count, 4);
    EXPECT_EQ(index, 684);
    EXPECT_EQ(Bytes(got, got + 4), want);

    // The empty phrase writes the no-key value.
    Rig e;
    e.remote->SaveKeyNet("");
    e.remote->Put();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e.node.FindSlot(3, 2)->m_Memory[684 + i], 0xFF);
}

TEST(SlotNetKey, MissingBaseKeyRefuses)
{
    tavrtest::ScopedHome home;
    unsigned char key[4] = {};
    EXPECT_THROW(CSlot::GenKeyNet("phrase", key), ErrorXML);
    CSlot::GenKeyNet("", key);  // needs no key
    EXPECT_EQ(key[0], 0xFF);
}

// The nodes' answers kept in the structure, as the configurator's driver and the panels'
// tests take them: each answer goes into the slot it comes from, whatever else the packet
// carries, and an answer from a slot the structure does not hold changes nothing.
TEST(SlotAnswers, ConfigurationAndStateAnswersGoIntoTheirSlots)
{
    CBusLoopDisp d;
    CPult* p = TwoHops(d);
    CSlot* remote = p->m_TabUM.FindBlok(3, 2);
    CSlot* root = p->m_TabUM.FindBlok(1, 5);
    ASSERT_NE(remote, nullptr);
    ASSERT_NE(root, nullptr);
    const unsigned char config[7] = {0, 9, 39, 4, 7, 0xA2, 0x03};
    const unsigned char state[5] = {1, 0, 4, 0, 8};
    const unsigned char other[3] = {5, 5, 5};
    CPackMes pack(5, 0, 0);
    pack.AddMes(CMes(1, 0, 3, 2, CMes::mesConfigReply, config, 7));
    pack.AddMes(CMes(1, 0, 1, 5, CMes::mesStateCLB, state, 5));
    pack.AddMes(CMes(1, 0, 9, 9, CMes::mesConfigReply, config, 7));  // not in the structure
    pack.AddMes(CMes(1, 0, 1, 5, CMes::mesConfig, other, 3));        // not an answer kept
    p->TakeNodeAnswers(pack);

    EXPECT_EQ(remote->m_TypDev, 39);
    EXPECT_EQ(remote->m_VersMajor, 4);
    EXPECT_EQ(remote->m_VersMinor, 7);
    EXPECT_EQ(remote->m_ParDev[0], 0xA2);
    EXPECT_EQ(remote->m_ParDev[1], 0x03);
    EXPECT_EQ(remote->m_SostCLB, CSostCLB{}) << "a configuration is not a state";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(root->m_SostCLB[i], state[i]) << i;
    EXPECT_EQ(root->m_VersMajor, 0) << "a state is not a configuration";
}
