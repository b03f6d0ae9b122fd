// The texts the page engine and the image checks ask of their programmer (CPageHost::Text),
// by the ids of the V5 programmer's table; the V7 programmer maps each onto its own. One
// list, so that a programmer's tests can ask for every text the engine may need: a text
// its lookup does not map shows as its id ("RUS4211") on the user's screen.
#pragma once

#include <vector>

// Each row: name, id, the conversions the engine fills it with ("" none; null: the host
// formats it itself, as the head of a job's log line).
#define TAVR_IAP_TEXTS(X)                   \
    X(tCancelled, 4105, "")                 \
    X(tNoOperation, 4106, "")               \
    X(tCancel, 4107, "")                    \
    X(tFragBroken, 4108, "%d%d")            \
    X(tNoParam, 4109, "")                   \
    X(tSufParam, 4110, "%d")                \
    X(tNoAnswer, 4111, "")                  \
    X(tRefreshShort, 4112, "")              \
    X(tNoState, 4113, "")                   \
    X(tNoIap, 4114, "")                     \
    X(tLogClear, 4116, nullptr)             \
    X(tBegin, 4117, "")                     \
    X(tSufPage, 4118, "%d")                 \
    X(tClearing, 4119, "")                  \
    X(tNoClear, 4120, "")                   \
    X(tRefresh, 4121, "")                   \
    X(tNoDescr, 4122, "")                   \
    X(tEnd, 4123, "")                       \
    X(tLogActiv, 4125, nullptr)             \
    X(tActivation, 4126, "")                \
    X(tNoActivLoader, 4127, "")             \
    X(tNoActiv, 4128, "")                   \
    X(tLoading, 4129, "")                   \
    X(tOpenFile, 4130, "")                  \
    X(tNot32, 4132, "")                     \
    X(tLogLoad, 4134, nullptr)              \
    X(tShortRead, 4136, "")                 \
    X(tFragOf, 4137, "%d%d")                \
    X(tNoFrag, 4138, "%d%d")                \
    X(tSufState, 4139, "%d")                \
    X(tNoRefresh, 4140, "")                 \
    X(tSufDescr, 4141, "%d")                \
    X(tRead, 4142, "")                      \
    X(tNoRead, 4143, "")                    \
    X(tActivate, 4144, "")                  \
    X(tParamBad, 4145, "")                  \
    X(tParamErr, 4146, "")                  \
    X(tDescrBad, 4147, "")                  \
    X(tDescrErr, 4148, "")                  \
    X(tClearErr, 4149, "")                  \
    X(tWriteErr, 4150, "")                  \
    X(tActivErr, 4151, "")                  \
    X(tStateErr, 4152, "")                  \
    X(tMissing, 4153, "")                   \
    X(tLoad, 4154, "")                      \
    X(tMenu, 4155, "")                      \
    X(tClear, 4156, "")                     \
    X(tGarbage, 4157, "")                   \
    X(tPageOf, 4171, "%d")                  \
    X(tEmpty, 4172, "")                     \
    X(tIfdCrc, 4191, "")                    \
    X(tNoIfd, 4192, "")                     \
    X(tProcNoAnswer, 4193, "")              \
    X(tOtherLocal, 4194, "%d%d")            \
    X(tOtherVariant, 4195, "%d%d")          \
    X(tNoProc, 4196, "")                    \
    X(tProcBad, 4197, "")                   \
    X(tProcErr, 4198, "")                   \
    X(tNotCurrent, 4209, "%d")              \
    X(tOtherDevice, 4210, "%d%d%d%d%d%d")   \
    X(tNotFile, 4211, "")                   \
    X(tBadLength, 4212, "%d%d")             \
    X(tPartial, 4220, "")

namespace iaptext {

#define TAVR_IAP_TEXT_ID(name, id, conv) name = id,
enum : int
{
    TAVR_IAP_TEXTS(TAVR_IAP_TEXT_ID)
};
#undef TAVR_IAP_TEXT_ID

struct Row
{
    int id;
    const char* conversions;
};

// Every text above, and the device's error texts (CPage::mesErrorIAP), which take none.
std::vector<Row> All();

}  // namespace iaptext
