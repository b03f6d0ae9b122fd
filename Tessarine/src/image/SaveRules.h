// Writing the edited image back to the unit: which blocks differ from the image as last
// read or written, the write asks that carry them, and the bookkeeping that confirms each
// write from the unit's answer before the save counts as done. A write left unconfirmed is
// read back before anything is said of it: only what the unit holds tells the outcome.
#pragma once

#include "image/LBNVRAM.h"

#include "v7/KeySys.h"

#include <vector>

struct CSaveBlock
{
    int offset = 0;
    int count = 0;
    bool operator==(const CSaveBlock&) const = default;
};

// The blocks whose bytes differ, in the order they are written: the sixteen 64-byte blocks
// of the upper half, the 32- and 64-byte descriptor blocks, and on units with domain names
// the four 64-byte blocks at 512.
std::vector<CSaveBlock> ChangedBlocks(const CLBNVRAM& image, const CLBNVRAM& read, bool cm3OrV7, bool hasDNS);
// The 68 data bytes of a write ask: offset (low byte first), count, 1, then 64 bytes of which
// the first `count` are the block's (the rest 0).
std::vector<unsigned char> WriteAskData(const CLBNVRAM& image, const CSaveBlock& block);

// The unit's system key in the memory image.
constexpr int kKeyOffset = 1035;
constexpr int kKeySize = 16;

// After a save the unit has confirmed: true, with the key, when the save gave the unit
// another system key than the one the link codes with over `kindConnect`. The unit's key
// is the link's over IP (1) and through the cloud by key (3); the serial line and the
// cloud by buttons have keys of their own, which a save does not change.
bool KeyTakenAtRestart(const CLBNVRAM& saved, const CLBNVRAM& read, int kindConnect, const CKeySys& linkKey,
                       CKeySys& key);

class CSaveJob
{
public:
    // Seconds without a confirmation after which the blocks still unconfirmed are read back:
    // a write whose answer was lost may well have been done.
    static constexpr int s_TimeoutTicks = 30;
    // The read back is asked again this often, this many times, before the outcome is
    // given up as unknown.
    static constexpr int s_ReadBackTicks = 5;
    static constexpr int s_ReadBackTries = 4;

    enum typAnswer
    {
        ansNotOurs,     // no write of this save is waiting for it
        ansConfirmed,   // one block is confirmed: the unit holds what was sent
        ansRefused,     // the unit refused the write (code set)
        ansMismatch,    // the unit wrote other bytes than sent
        ansNotWritten,  // read back, the block holds other bytes than sent: not written
    };
    enum typTick
    {
        tickWait,      // nothing to do
        tickReadBack,  // ask the unit for the bytes of every block still pending
        tickUnknown,   // neither the write nor the read back was answered: give up
    };

    void Begin(const std::vector<CSaveBlock>& blocks, const CLBNVRAM& image);
    void End();
    bool Active() const { return m_Active; }
    // Every block confirmed or read back.
    bool Done() const { return m_Active && m_Pending.empty(); }
    int Pending() const { return static_cast<int>(m_Pending.size()); }
    int Total() const { return m_Total; }
    int NotWritten() const { return static_cast<int>(m_NotWritten.size()); }
    bool ReadingBack() const { return m_ReadBack; }
    std::vector<CSaveBlock> PendingBlocks() const;
    // What the unit is known to hold now, laid over the image as last read: the blocks
    // confirmed with what was sent, those read back with what they hold.
    void Settle(CLBNVRAM& read) const;

    // One answer of kind 1 (its data bytes): the write's echo, or a read back.
    typAnswer Answer(const unsigned char* data, int n, int& code);
    // One second of waiting.
    typTick Tick();

private:
    struct Wait
    {
        CSaveBlock block;
        std::vector<unsigned char> bytes;
    };
    bool m_Active = false;
    bool m_ReadBack = false;
    int m_Idle = 0;
    int m_Tries = 0;
    int m_Total = 0;
    std::vector<Wait> m_Pending;
    std::vector<Wait> m_Confirmed;   // the bytes sent
    std::vector<Wait> m_NotWritten;  // the bytes the unit holds instead
};
