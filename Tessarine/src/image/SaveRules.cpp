/*
 * Works out which blocks of an edited unit image have to be written, builds the bytes of each
 * write ask and tracks the answers until no block is pending. Begin copies the bytes it expects
 * back; Answer matches a reply by offset and count and moves the block to the confirmed or the
 * not-written list; Tick turns silence into read backs. Settle reads those two lists, so it has to
 * run before End or another Begin empties them.
 */
#include "image/SaveRules.h"

#include <cstring>

std::vector<CSaveBlock> ChangedBlocks(const CLBNVRAM& image, const CLBNVRAM& read, bool cm3OrV7, bool hasDNS)
{
    std::vector<CSaveBlock> all;
    for (int off = 1024; off < 2048; off += 64)
        all.push_back({off, 64});
    // The descriptor area is 96 bytes in two blocks: 384..415 and 416..479, or 256..287 and
    // 288..351.
    all.push_back({cm3OrV7 ? 384 : 256, 32});
    all.push_back({cm3OrV7 ? 416 : 288, 64});
    if (hasDNS)
        for (int off = 512; off < 768; off += 64)
            all.push_back({off, 64});
    std::vector<CSaveBlock> changed;
    for (const CSaveBlock& b : all)
        if (std::memcmp(image.Data() + b.offset, read.Data() + b.offset, static_cast<size_t>(b.count)) != 0)
            changed.push_back(b);
    return changed;
}

std::vector<unsigned char> WriteAskData(const CLBNVRAM& image, const CSaveBlock& b)
{
    std::vector<unsigned char> d(68, 0);
    // Offset 416 with count 64 goes out as 160, 1, 64, since 416 is 1 * 256 + 160; Answer puts the
    // offset together again the same way.
    d[0] = static_cast<unsigned char>(b.offset & 0xFF);
    d[1] = static_cast<unsigned char>((b.offset >> 8) & 0xFF);
    d[2] = static_cast<unsigned char>(b.count);
    d[3] = 1;
    image.Get(b.offset, d.data() + 4, b.count);
    return d;
}

bool KeyTakenAtRestart(const CLBNVRAM& saved, const CLBNVRAM& read, int kindConnect, const CKeySys& linkKey,
                       CKeySys& key)
{
    if (kindConnect != 1 && kindConnect != 3)
        return false;
    if (std::memcmp(saved.Data() + kKeyOffset, read.Data() + kKeyOffset, kKeySize) == 0)
        return false;
    // The key is filled in before the last comparison, so the caller's key may have changed even
    // when the result is false.
    key.Set(saved.Data() + kKeyOffset);
    return key != linkKey;
}

void CSaveJob::Begin(const std::vector<CSaveBlock>& blocks, const CLBNVRAM& image)
{
    End();
    for (const CSaveBlock& b : blocks)
    {
        Wait w;
        w.block = b;
        // A copy of the bytes, so edits made to the image while the save runs do not alter what
        // the answers are compared with.
        w.bytes.assign(image.Data() + b.offset, image.Data() + b.offset + b.count);
        m_Pending.push_back(std::move(w));
    }
    m_Total = static_cast<int>(m_Pending.size());
    m_Active = true;
}

void CSaveJob::End()
{
    m_Active = false;
    m_ReadBack = false;
    m_Pending.clear();
    m_Confirmed.clear();
    m_NotWritten.clear();
    m_Idle = 0;
    m_Tries = 0;
    m_Total = 0;
}

std::vector<CSaveBlock> CSaveJob::PendingBlocks() const
{
    std::vector<CSaveBlock> out;
    for (const Wait& w : m_Pending)
        out.push_back(w.block);
    return out;
}

void CSaveJob::Settle(CLBNVRAM& read) const
{
    for (const auto* list : {&m_Confirmed, &m_NotWritten})
        for (const Wait& w : *list)
            read.Set(w.block.offset, w.bytes.data(), w.block.count);
}

CSaveJob::typAnswer CSaveJob::Answer(const unsigned char* d, int n, int& code)
{
    code = 0;
    if (!m_Active || d == nullptr || n < 4)
        return ansNotOurs;
    const int offset = d[0] | (d[1] << 8);
    const int count = d[2];
    for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it)
    {
        if (it->block.offset != offset || it->block.count != count)
            continue;
        // A refused block stays pending, so Done() remains false.
        if (d[3] != 0)
        {
            code = d[3];
            return ansRefused;
        }
        // The unit echoes what it wrote, and a read back answers in the same form: the bytes
        // sent confirm the write either way.
        if (n >= 4 + count && std::memcmp(d + 4, it->bytes.data(), static_cast<size_t>(count)) == 0)
        {
            m_Confirmed.push_back(std::move(*it));
            m_Pending.erase(it);
            m_Idle = 0;
            return ansConfirmed;
        }
        // Before the read back a differing or short answer settles nothing: the block stays
        // pending and Tick goes on to have it read.
        if (!m_ReadBack || n < 4 + count)
            return ansMismatch;
        // Read back, the block holds something else: the write was not done.
        Wait held{it->block, std::vector<unsigned char>(d + 4, d + 4 + count)};
        m_NotWritten.push_back(std::move(held));
        m_Pending.erase(it);
        return ansNotWritten;
    }
    return ansNotOurs;
}

// With no answers at all the read backs fall on ticks 30, 35, 40 and 45, and tick 50 gives
// tickUnknown: the first read back counts as one of the four tries. A confirmation restarts the
// current wait but not the count of tries.
CSaveJob::typTick CSaveJob::Tick()
{
    if (!m_Active || m_Pending.empty())
        return tickWait;
    ++m_Idle;
    if (!m_ReadBack)
    {
        if (m_Idle < s_TimeoutTicks)
            return tickWait;
        m_ReadBack = true;
        m_Idle = 0;
        m_Tries = 1;
        return tickReadBack;
    }
    if (m_Idle < s_ReadBackTicks)
        return tickWait;
    m_Idle = 0;
    if (m_Tries >= s_ReadBackTries)
        return tickUnknown;
    ++m_Tries;
    return tickReadBack;
}
