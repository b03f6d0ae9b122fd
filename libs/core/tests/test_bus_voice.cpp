// Voice frame layout and the four bus packet queues.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bus/BusQueue.h"
#include "bus/PackVoice.h"

namespace {

// The 16 bytes all differ, so a GUID stored in another order or at a shifted place would show in
// the comparisons.
DBGUID SampleGuid()
{
    unsigned char raw[16];
    for (int i = 0; i < 16; ++i)
        raw[i] = static_cast<unsigned char>(0xA0 + i);
    DBGUID g;
    g.Set(raw, 16);
    return g;
}

// Sets the sender's four address parts and then the destination's, in the order in which they
// follow each other in the frame from offset 98.
void SetQuad(CPackVoice& f, int ou, int os, int od, int op, int du, int ds, int dd, int dp)
{
    f.SetOrigUM(ou);
    f.SetOrigSlot(os);
    f.SetOrigDev(od);
    f.SetOrigPoint(op);
    f.SetDestUM(du);
    f.SetDestSlot(ds);
    f.SetDestDev(dd);
    f.SetDestPoint(dp);
}

}  // namespace

TEST(BusVoice, NewFrame)
{
    CPackVoice f;
    EXPECT_EQ(f.m_Len, 124);
    EXPECT_EQ(f.m_Tag, -1);
    EXPECT_EQ(f.GetTyp(), 0);
    EXPECT_EQ(f.GetError(), -1);
    // Even a fresh frame is not all zero: offset 97 holds 27. The loop stops at the first wrong
    // byte and prints its index.
    for (int i = 0; i < CPackVoice::MaxLen; ++i)
        ASSERT_EQ(f.m_Buf[i], i == 97 ? 27 : 0) << i;
}

TEST(BusVoice, LayoutByteExact)
{
    CPackVoice f;
    unsigned char speech[97];
    for (int i = 0; i < 97; ++i)
        speech[i] = static_cast<unsigned char>(i + 1);
    f.SetVoice(speech);
    // The last part is given as 0x1FF on purpose: the field is one byte, so 0xFF is stored and the
    // neighbouring hop byte is not touched.
    SetQuad(f, 1, 2, 3, 4, 5, 6, 7, 0x1FF);
    f.SetHop(3);
    f.SetGUID(SampleGuid());
    f.SetTyp(static_cast<CPackVoice::typPack>(7));

    // Voice takes offsets 0..96, the two addresses 98..105, the hop count 106, the GUID 107..122
    // and the type 123, which makes 124 bytes.
    std::vector<unsigned char> want(124, 0);
    for (int i = 0; i < 97; ++i)
        want[static_cast<size_t>(i)] = static_cast<unsigned char>(i + 1);
    want[97] = 27;
    const unsigned char quad[] = {1, 2, 3, 4, 5, 6, 7, 0xFF};
    for (int i = 0; i < 8; ++i)
        want[98 + static_cast<size_t>(i)] = quad[i];
    want[106] = 3;
    for (int i = 0; i < 16; ++i)
        want[107 + static_cast<size_t>(i)] = static_cast<unsigned char>(0xA0 + i);
    want[123] = 7;
    EXPECT_EQ(std::vector<unsigned char>(f.m_Buf, f.m_Buf + 124), want);
    // GetDirect reads the last voice byte, offset 96, where SetVoice put 97. Writing voice
    // therefore overwrites the direct value as well.
    EXPECT_EQ(f.GetDirect(), 97);
    EXPECT_EQ(f.GetVoice()[0], 1);
    const DBGUID guid = f.GetGUID();
    const DBGUID sample = SampleGuid();
    EXPECT_TRUE(std::equal(guid.Bytes(), guid.Bytes() + 16, sample.Bytes()));
    EXPECT_EQ(f.ToString(L"v").substr(0, 9), L"v 01  02 ");
    EXPECT_EQ(f.ToString(L"v").size(), 1 + 124 * 4u);

    // A frame taken from these bytes reads the same fields back.
    CPackVoice g(124, want.data());
    EXPECT_EQ(g.GetOrigPoint(), 4);
    EXPECT_EQ(g.GetDestPoint(), 0xFF);
    EXPECT_EQ(g.GetHop(), 3);
    EXPECT_EQ(g.GetTyp(), 7);
}

TEST(BusVoice, ErrorFrame)
{
    CPackVoice f;
    // An error frame has type 254 and its code at offset 124, so a 124-byte frame grows by one. A
    // frame that is already longer, such as the 130 bytes below, keeps its length.
    f.SetError(static_cast<CPackVoice::codError>(3));
    EXPECT_EQ(f.m_Len, 125);
    EXPECT_EQ(f.GetTyp(), 254);
    EXPECT_EQ(f.GetError(), 3);
    EXPECT_EQ(f.m_Buf[124], 3);

    std::vector<unsigned char> raw(130, 0);
    CPackVoice big(130, raw.data());
    big.SetError(static_cast<CPackVoice::codError>(1));
    EXPECT_EQ(big.m_Len, 130);
    EXPECT_EQ(big.GetError(), 1);

    // Type 254 in a 124-byte frame has no room for an error code.
    CPackVoice plain;
    plain.SetTyp(CPackVoice::typError);
    // The result -1 means no code is available, the same answer as for a frame that is not an
    // error frame.
    EXPECT_EQ(plain.GetError(), -1);
}

TEST(BusVoice, HopCount)
{
    CPackVoice f;
    f.SetHop(14);
    EXPECT_TRUE(f.IncHop());
    EXPECT_EQ(f.GetHop(), 15);
    // IncHop refuses from 15 on and leaves the count as it is. SetHop has no such limit, so a
    // count of 200 can be present and must be refused too.
    EXPECT_FALSE(f.IncHop());
    EXPECT_EQ(f.GetHop(), 15);
    f.SetHop(200);
    EXPECT_FALSE(f.IncHop());
    EXPECT_EQ(f.GetHop(), 200);
}

TEST(BusVoice, Answer)
{
    CPackVoice req;
    SetQuad(req, 1, 2, 3, 4, 5, 6, 7, 8);
    req.SetGUID(SampleGuid());
    req.m_Tag = 42;
    CPackVoice ans;
    ans.SetHop(2);
    ans.SetDirect(1);
    // The answer takes the two addresses swapped, plus the GUID and the tag, from the request. Its
    // own hop count and direct value stay, which is why they are set beforehand.
    ans.SetAnswer(req);
    EXPECT_EQ(std::vector<int>({ans.GetOrigUM(), ans.GetOrigSlot(), ans.GetOrigDev(), ans.GetOrigPoint(),
                                ans.GetDestUM(), ans.GetDestSlot(), ans.GetDestDev(), ans.GetDestPoint()}),
              std::vector<int>({5, 6, 7, 8, 1, 2, 3, 4}));
    EXPECT_TRUE(std::equal(ans.m_Buf + 107, ans.m_Buf + 123, req.m_Buf + 107));
    EXPECT_EQ(ans.m_Tag, 42);
    EXPECT_EQ(ans.GetHop(), 2);
    EXPECT_EQ(ans.GetDirect(), 1);

    // Without an argument the frame is turned into its own answer, swapping sender and destination
    // in place.
    req.SetAnswer();
    EXPECT_EQ(req.GetOrigUM(), 5);
    EXPECT_EQ(req.GetDestPoint(), 4);
}

TEST(BusVoice, RawBytesAndCopies)
{
    std::vector<unsigned char> raw(300, 0x55);
    CPackVoice tooBig(300, raw.data());
    // A length above the 256-byte buffer is refused and not cut: the frame has length 0 and a
    // zeroed buffer. A packet of messages, by contrast, is shortened to fit.
    EXPECT_EQ(tooBig.m_Len, 0);
    for (unsigned char b : tooBig.m_Buf)
        ASSERT_EQ(b, 0);
    CPackVoice neg(-1, raw.data());
    EXPECT_EQ(neg.m_Len, 0);
    CPackVoice full(256, raw.data());
    EXPECT_EQ(full.m_Len, 256);

    CPackVoice shortFrame(10, raw.data());
    shortFrame.m_Tag = 9;
    CPackVoice copy;
    copy = shortFrame;
    EXPECT_EQ(copy.m_Len, 10);
    EXPECT_EQ(copy.m_Tag, 9);
    EXPECT_EQ(copy.m_Buf[9], 0x55);
    // A new frame has 27 here, so the zero shows that assignment clears what lies beyond the ten
    // copied bytes.
    EXPECT_EQ(copy.m_Buf[97], 0);  // cleared beyond the length

    // A source with a broken length copies nothing and keeps the tag.
    CPackVoice broken;
    broken.m_Len = 1000;
    broken.m_Tag = 5;
    CPackVoice target;
    target.m_Tag = 8;
    target = broken;
    // The target loses its former length of 124 and becomes empty, while its tag stays 8.
    EXPECT_EQ(target.m_Len, 0);
    EXPECT_EQ(target.m_Tag, 8);
    EXPECT_EQ(target.ToString(nullptr), L"");
}

TEST(BusQueue, InputQueuesInOrder)
{
    InpMesQueue q;
    CPackMes out(7, 7, 1);
    // Reading an empty input queue returns false at once and does not wait, unlike the output
    // queues in the last test.
    EXPECT_FALSE(q.Read(out));
    EXPECT_EQ(out.m_Buf[0], 0x77);  // unchanged
    for (int i = 0; i < 3; ++i)
    {
        CPackMes p(i, 1, 255);
        p.BegGet();
        q.Put(p);
    }
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(q.Read(out));
        EXPECT_EQ(out.GetOrig(), i);
        EXPECT_EQ(out.m_Pos, 0);
    }
    EXPECT_FALSE(q.Read(out));

    InpVoiceQueue v;
    CPackVoice f;
    EXPECT_FALSE(v.Read(f));
    f.SetHop(1);
    v.Put(f);
    f.SetHop(2);
    v.Put(f);
    CPackVoice g;
    ASSERT_TRUE(v.Read(g));
    EXPECT_EQ(g.GetHop(), 1);
    // One frame is still waiting at this point, so the failed read after it shows that Clear
    // discarded it.
    v.Clear();
    EXPECT_FALSE(v.Read(g));
}

TEST(BusQueue, OutputQueueStampsTime)
{
    std::time_t now = 1700000000;
    // The clock lambda has no capture and can still use this variable because it is static.
    // Changing it later moves the time that the queue sees.
    static std::time_t s_Now;
    s_Now = now;
    DBTime::SetClockForTest([] { return s_Now; });
    OutputQueue q;
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.OldTime().GetTime(), 0);
    CPackMes a(1, 1, 255), b(2, 2, 255);
    q.Put(a);
    // Put stamps the caller's packet as well as the queued one. OldTime then gives the stamp of
    // the packet at the front, or 0 for an empty queue.
    EXPECT_EQ(a.m_Time.GetTime(), now);
    s_Now = now + 5;
    q.Put(b);
    EXPECT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.OldTime().GetTime(), now);
    CPackMes got;
    ASSERT_TRUE(q.Read(got));
    EXPECT_EQ(got.GetOrig(), 1);
    EXPECT_EQ(got.m_Time.GetTime(), now);
    EXPECT_EQ(q.OldTime().GetTime(), now + 5);
    // The replaced clock outlives the queue, so it is reset here to keep the fixed time out of
    // later tests.
    DBTime::SetClockForTest(nullptr);
}

TEST(BusQueue, BlockedReaderWakesOnPut)
{
    OutputQueue q;
    std::atomic<int> got{-1};
    std::thread reader([&] {
        CPackMes p;
        q.Read(p);
        got = p.GetOrig();
    });
    // The pause gives the reader time to enter Read on the empty queue. The check after it holds
    // even if the thread starts late, since nothing has been put yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(got.load(), -1);
    CPackMes p(9, 1, 255);
    q.Put(p);
    // Joining first makes sure the reader has stored its value before it is checked. If Put failed
    // to wake it, the test would hang here.
    reader.join();
    EXPECT_EQ(got.load(), 9);

    OutputVoiceQueue v;
    std::atomic<int> hop{-1};
    std::thread vreader([&] {
        CPackVoice f;
        v.Read(f);
        hop = f.GetHop();
    });
    // No pause this time, so Put may run before or after the reader starts to wait, and the frame
    // must arrive either way.
    CPackVoice f;
    f.SetHop(4);
    v.Put(f);
    vreader.join();
    EXPECT_EQ(hop.load(), 4);
    v.Put(f);
    v.Clear();
}
