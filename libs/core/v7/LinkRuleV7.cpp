#include "v7/LinkRuleV7.h"

typV7Step V7LinkStep(const CV7LinkFacts& f)
{
    if (f.cloud && !f.fromLink)
        return stepCloudOther;
    if (f.fixedAddress && !f.fromLinkHost)
        return stepFixedHost;
    if (f.fromLink && (!f.lost || f.closes))
        return stepTake;
    // From elsewhere, or to a given-up link: only the peer's proof counts, and only a
    // packet meant for the program, or for a node the link carries, asks for one.
    if (!f.toOwn && !f.toCarried)
        return stepForeignDst;
    // What a carried node's packet acknowledges is that node's, not the challenge's.
    const CV7LinkFacts::typProof proof = f.toOwn ? f.proof : CV7LinkFacts::proofNone;
    switch (proof)
    {
    case CV7LinkFacts::proofWhole:
        return f.fromLink ? stepRevive : stepMove;
    case CV7LinkFacts::proofPart:
        return stepProving;
    case CV7LinkFacts::proofWrong:
        return stepWrong;
    case CV7LinkFacts::proofNone:
        break;
    }
    if (f.challenged)
        return stepProving;
    if (!f.fromLink && f.damped)
        return stepDamped;
    return f.mayChallenge ? stepChallenge : stepHold;
}

const wchar_t* V7LinkStepName(typV7Step step)
{
    switch (step)
    {
    case stepTake: return L"take";
    case stepMove: return L"move";
    case stepRevive: return L"revive";
    case stepChallenge: return L"challenge";
    case stepProving: return L"proving";
    case stepWrong: return L"wrong";
    case stepHold: return L"hold";
    case stepDamped: return L"damped";
    case stepForeignDst: return L"foreign destination";
    case stepFixedHost: return L"fixed host";
    case stepCloudOther: return L"cloud other";
    }
    return L"?";
}
