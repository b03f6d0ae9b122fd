// The block of shared memory through which later launches of the monitor hand their
// lift to the one running copy of the user.
//
// The block is private to its user: it carries the unit key. One that another user owns,
// that others may read or write, or whose size is not the block's size is refused.
//
// Hand-over: launchers take turns (an exclusive lock on the block's descriptor, which the
// system releases when a launcher dies); a launcher writes the fields only while no lift
// waits, publishes them by setting NewLift last (release), and reports success only once
// the running copy has taken the lift (NewLift back to 0). The running copy claims the lift
// (NewLift 1 to 2), copies the fields, wipes them and only then clears NewLift, so a lift is
// never torn and never silently replaced, and the unit key is in the block only while its
// lift waits: a launcher that gives up on the running copy withdraws its lift (1 to 0) and
// wipes it. The block may lie on the user's disk and outlive a killed copy.
//
// The running copy holds a write lock on its open block (an open-file-description lock,
// which the system drops when the process ends, however it ends). A block whose lock
// nobody holds has no running copy: a launch takes it over at once, whatever its
// heartbeat says, instead of handing its lift to a copy that was killed a moment ago.
#pragma once

#include "LaunchParams.h"

#include <cstdint>
#include <functional>
#include <string>

class CShareBlock
{
public:
    static constexpr size_t Size = 2736;
    // Offsets of the fields (byte order and alignment of the machine).
    enum Offset : size_t
    {
        offNewLift = 0,
        offHeartbeat = 8,
        offSubNet = 16,
        offUM = 20,
        offSlot = 24,
        offAddr = 28,
        offCodLift = 32,
        offPortDisp = 36,
        offAddrDisp = 40,
        offIdent = 56,
        offAddrV7 = 60,
        offPortV7 = 76,
        offKey = 80,
        offCloudHost = 212,
        offCloud = 277,
        offMask = 280,
        offBottom = 284,
        offNameLift = 288,
        offTextLift = 804,
        offFloors = 872,
        offStructFile = 2480,
    };

    // NewLift while the running copy copies the waiting lift out.
    static constexpr int32_t newLiftTaking = 2;
    // A block running copy that polled at most this many seconds ago is alive.
    static constexpr int64_t AliveSeconds = 4;

    enum class Outcome
    {
        Running,     // this process is the running copy
        HandedOver,  // the running copy took the lift
        Failed,      // see Step, Code and Why
    };
    // Steps of a failure: 1 sizing a new block, 2 mapping it, 3 creating it, 4 opening an
    // existing one, 5 mapping it, 6 an existing block that is not the user's private
    // block, 7 the running copy did not take the lift in time.
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        int step = 0;
        int code = 0;     // errno, 0 when none
        std::string why;  // a line for the error log
    };

    struct Timing
    {
        int lockMs = 30000;      // longest wait for the other launchers
        int freeMs = 3000;       // longest wait for a waiting lift to be taken before writing
        int takenMs = 3000;      // longest wait for our lift to be taken
        int growMs = 1000;       // longest wait for a block being created to get its size
        int stepMs = 5;          // pause between two looks
    };

    // `name` is the block's file: a path, or a bare name of a block in /dev/shm (as
    // shm_open names them). `now` gives seconds since 1970. The file is mapped as a block
    // of shared memory is, wherever it lies.
    explicit CShareBlock(std::string name);
    CShareBlock(std::string name, std::function<int64_t()> now, Timing timing);
    ~CShareBlock();
    CShareBlock(const CShareBlock&) = delete;
    CShareBlock& operator=(const CShareBlock&) = delete;

    // The user's block: USER (the account name when USER is not set) and "_Kordale", in
    // the user's own runtime folder (RuntimeFolder).
    static std::string DefaultName();
    // A folder on this machine where no other user can take the block's name first:
    // XDG_RUNTIME_DIR, else /run/user/UID, when it is the user's own and closed to others;
    // else the user's own folder under HOME (HomeFolder). Only when none of them can be had,
    // /dev/shm, shared by all users, where a block another user made under the name is
    // refused with its path (Result::why).
    static std::string RuntimeFolder();
    // HOME/TAVR/run/<host name>/, made (0700) when missing: a folder of the user's that no
    // other user may write. One of its own for each machine: a HOME that several machines
    // share holds a running copy for each of them. Empty when it cannot be had.
    static std::string HomeFolder();
    // The block's file.
    const std::string& Path() const { return m_Name; }

    // Creates the block and becomes the running copy, takes over a stale block, or hands
    // `params` to the live running copy.
    Result Begin(const KordaleParams& params);

    // The running copy's poll: writes the heartbeat, and takes the waiting lift into
    // `params` (true) when there is one. Fields outside `params`'s block part keep their
    // values.
    bool Poll(KordaleParams& params);

    // Unmaps the block and, in the running copy, removes its name.
    void Close();

    // Whether a running copy holds the block open on `fd`: true also when the system
    // cannot tell (the heartbeat decides then).
    static bool OwnerAlive(int fd);

    bool IsMapped() const { return m_Block != nullptr; }

    // Clears every field of the lift (NewLift and Heartbeat are left alone).
    static void Wipe(unsigned char* block);
    // The block part of the parameters into a block of Size bytes (fields only: NewLift
    // and Heartbeat are left alone); texts cut to their fields, zero behind.
    static void Encode(const KordaleParams& params, unsigned char* block);
    // The fields of a block into the parameters; every text bounded by its field, code
    // points that are not characters replaced, numbers brought into range.
    static void Decode(const unsigned char* block, KordaleParams& params);

private:
    int OpenBlock(int flags) const;
    Result Create(int fd);
    Result Join(int fd);
    bool Lock(int fd);
    // Marks this process as the block's running copy (see OwnerAlive).
    static bool HoldOwner(int fd);
    Result Own(int fd);
    bool WaitNewLift(int32_t value, int ms);
    void SleepStep() const;
    int64_t Now() const;
    void StoreHeartbeat();

    std::string m_Name;
    std::function<int64_t()> m_Now;
    Timing m_Timing;
    int m_Fd = -1;  // kept by the running copy
    unsigned char* m_Block = nullptr;
};
