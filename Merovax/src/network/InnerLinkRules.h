#pragma once
// The rules of changing one internal Ethernet link directly in a bus controller's memory,
// without a window: the check of the entered values, the layout of the link tables in the
// controller's memory, rebuilding the controller's link table from the answers of NVRAM read
// jobs, the decision of what to write, and the two records written.
//
// Memory of a bus controller (byte addresses): link record n (n = 0..16) is 32 bytes at
// 128 + 32n (record 0 the controller's own addresses); the alternate addresses of link n are
// 8 bytes at 696 + 8n (704..831 for links 1..16).

#include "bus/Link.h"
#include "bus/Mes.h"

#include <array>
#include <string>
#include <vector>

// The values written; the editor keeps them from one run to the next.
struct CInnerLinkValues
{
    int UM = 255;
    int Slot = 15;
    int IP = 0;       // first octet in the low byte
    int IPDop0 = 0;
    int IPDop1 = 0;
    int DataPort = 0;
    int VoicePort = 0;
};

class CInnerLinkRules
{
public:
    enum mode : int
    {
        modeIns = 0,
        modeUpd = 1,
        modeInsOrUpd = 2,
        modeDel = 3,
    };

    static constexpr int AddrRecords = 128;
    static constexpr int RecordLen = 32;
    static constexpr int AddrAlt = 696;
    static constexpr int AltLen = 8;
    static constexpr int AltFirst = 704;
    static constexpr int AltLast = 831;
    static constexpr int Records = 17;

    // The check of the values after the fields have passed their validators: 0 when they are
    // accepted, else the text id of the refusal.
    static int Check(const CInnerLinkValues& v, int mode, int ownUnit);

    // The 32-byte link record and the 8-byte alternate record (all 0xFF to erase).
    static std::array<unsigned char, 32> Record(const CInnerLinkValues& v, bool erase);
    static std::array<unsigned char, 8> AltRecord(const CInnerLinkValues& v, bool erase);

    // The read jobs of a whole table, in order: (address, count).
    static std::vector<std::pair<int, int>> ReadJobs();

    // One status step: a text id and, when not -1, the number shown after it.
    struct Step
    {
        unsigned short id;
        int number;
    };
    // Takes one NVRAM job result (already known to come from the controller) into the table;
    // the status steps it gives are appended. True when the table is complete.
    static bool TakeAnswer(CLinkVUVTab& tab, const CMes& m, std::vector<Step>& steps);

    // What to do after the table is read.
    struct Decision
    {
        bool write = false;
        int number = 0;       // the record written
        unsigned short id = 0;  // the status of an end without writing
        std::string detail;   // " %d " unit and address of an address clash
    };
    // Links 1..16 only: record 0 holds the controller's own addresses and is never taken for a
    // link to another controller.
    static Decision Decide(const CLinkVUVTab& tab, const CInnerLinkValues& v, int mode);
    // False, with the clash described, when an entered address is used by another link.
    static bool TestIP(const CLinkVUVTab& tab, const CInnerLinkValues& v, const CLinkVUV* except, std::string& detail);
};
