// The lift's reference (passport) texts as the lift editor copies and shows them: each
// with its label, its field of the lift and whether the reference page offers its last
// value and the values of the team's other lifts (the registration number and the factory
// number of the unit do not).
#pragma once

#include "model/Lift.h"

#include <array>

struct CRefField
{
    unsigned short label;
    DBRareString TAVRCloud::CLiftB::*member;
    bool history;
};

inline const std::array<CRefField, 17> s_RefFields = {{
    {30350, &TAVRCloud::CLiftB::m_Owner, true},
    {30351, &TAVRCloud::CLiftB::m_ServBrig, true},
    {30352, &TAVRCloud::CLiftB::m_Mehan, true},
    {30353, &TAVRCloud::CLiftB::m_RegNum, false},
    {30354, &TAVRCloud::CLiftB::m_Model, true},
    {30355, &TAVRCloud::CLiftB::m_Wight, true},
    {30356, &TAVRCloud::CLiftB::m_Speed, true},
    {30357, &TAVRCloud::CLiftB::m_TotlStop, true},
    {30358, &TAVRCloud::CLiftB::m_JobYear, true},
    {30359, &TAVRCloud::CLiftB::m_DatTO, true},
    {30360, &TAVRCloud::CLiftB::m_Manuf, true},
    {30361, &TAVRCloud::CLiftB::m_Reduct, true},
    {30362, &TAVRCloud::CLiftB::m_ElDriver, true},
    {30363, &TAVRCloud::CLiftB::m_Kanat, true},
    {30364, &TAVRCloud::CLiftB::m_SkafManag, true},
    {30365, &TAVRCloud::CLiftB::m_SignalMan, true},
    {30366, &TAVRCloud::CLiftB::m_FactoryNumLU, false},
}};

// The start-up year's list shows the newest year first.
constexpr size_t s_RefJobYear = 8;
// The note's label; it follows the 17 texts.
constexpr unsigned short s_RefNoteLabel = 30367;
