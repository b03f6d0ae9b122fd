// The numbers of the journal's catalogue messages that the lift control dialog writes and the
// session tells apart (a talk's records among them).
#pragma once

struct CJournalMes
{
    enum typMes : int
    {
        mesGgsLift = 12,
        mesGgsMP = 13,
        mesGgsOff = 14,
        mesOtl = 15,
        mesCleanErr = 16,
        mesDriv = 17,
        mesOnLU = 18,
        mesOffLU = 19,
        mesGradOff = 36,
        mesOutOn = 39,
        mesOutOff = 40,
        mesOperMsg = 44,
    };
};
