// Writing the edited image back to the unit: which blocks differ from the image as last
// read or written, the write asks that carry them, and the bookkeeping that confirms each
// write from the unit's answer before the save counts as done.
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
    // Seconds without a confirmation after which the save is given up.
    static constexpr int s_TimeoutTicks = 30;

    enum typAnswer
    {
        ansNotOurs,    // no write of this save is waiting for it
        ansConfirmed,  // one block is confirmed
        ansRefused,    // the unit refused the write (code set)
        ansMismatch,   // the unit wrote other bytes than sent
    };

    void Begin(const std::vector<CSaveBlock>& blocks, const CLBNVRAM& image);
    void End();
    bool Active() const { return m_Active; }
    // Every block confirmed.
    bool Done() const { return m_Active && m_Pending.empty(); }
    int Pending() const { return static_cast<int>(m_Pending.size()); }

    // One answer of kind 1 (its data bytes).
    typAnswer Answer(const unsigned char* data, int n, int& code);
    // One second of waiting; true when the save is to be given up.
    bool Tick();

private:
    struct Wait
    {
        CSaveBlock block;
        std::vector<unsigned char> bytes;
    };
    bool m_Active = false;
    int m_Idle = 0;
    std::vector<Wait> m_Pending;
};
