#pragma once
// The permanent journal of the dispatch network ("Events"): one row per event with its time,
// lift, user, the packed state of the lift at that moment, its number, flags and text; and
// the filters that select events by the state bits stored with them.

#include "tables/RootB.h"

#include "bus/EventA.h"

namespace TAVRCloud {

class EventB : public EventA, public RootB
{
public:
    EventB(SDBConnect* connect, const wchar_t* alias);
    ~EventB() override;

    SDBField* keyField(int i) override { return FirstKey(i); }
    void Link() override;
    void unLink() override;
    bool AddIndex() override;
    bool AlterTable();

    // Rows whose stored state has at least one of the bits of the three masks (state bytes
    // 0-3, state bytes 4-7, the two information bytes; see EventA::CalcMaskSost). Appends
    // nothing and returns null when all three masks are 0.
    SDBOper* AddFiltrSost(unsigned first, unsigned second, unsigned third);
    // Rows whose stored state has at least one fault bit.
    SDBOper* AddFiltrErr();
    // Rows whose stored state has none of the bits of the masks (rows without a state
    // included).
    SDBOper* AddFiltrNotSost(unsigned first, unsigned second, unsigned third);

    SDBBigInt m_CodEvent;
    SDBInt m_CodLift;
    SDBInt m_CodUser;
    SDBDate m_DataEvent;
    SDBBinary m_Sost;
    SDBInt m_Tbl;
    SDBInt m_KeySrv;
    SDBInt m_Flags;
    SDBInt m_Num;
    SDBInt m_Icon;
    SDBStringV m_Name;
    SDBInt m_Mode;
    SDBInt m_Floor;

private:
    // The parenthesized test of the masks, without the leading where or and.
    void SostTest(unsigned first, unsigned second, unsigned third);
};

}  // namespace TAVRCloud
