// The rule of a V7 link's step for one datagram of its peer, as a table of the situations
// a link meets (a unit that moved, copies of every kind, a flood, a dead unit). The
// challenge whose proof the rule asks for has its own tests (test_v7_challenge.cpp).

#include "v7/LinkRuleV7.h"

#include "base/Utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using F = CV7LinkFacts;

struct Row
{
    const char* what;
    CV7LinkFacts facts;
    typV7Step step;
};

// Facts of a datagram addressed to the program, from another port of a live link's address,
// with no challenge sent there and nothing in the way of one.
CV7LinkFacts OtherPort()
{
    CV7LinkFacts f;
    f.toOwn = true;
    f.fromLinkHost = true;
    f.mayChallenge = true;
    return f;
}
CV7LinkFacts OtherHost()
{
    CV7LinkFacts f = OtherPort();
    f.fromLinkHost = false;
    return f;
}
CV7LinkFacts AtLink()
{
    CV7LinkFacts f = OtherPort();
    f.fromLink = true;
    return f;
}
// The same, addressed to a node the link carries packets for (a tool behind a relay).
CV7LinkFacts Carried(CV7LinkFacts f)
{
    f.toOwn = false;
    f.toCarried = true;
    return f;
}
template <class Change>
CV7LinkFacts With(CV7LinkFacts f, Change change)
{
    change(f);
    return f;
}

}  // namespace

TEST(V7LinkRule, EachDatagramOfAPeerTakesTheStepOfItsSituation)
{
    const Row rows[] = {
        // Identical genuine reports A, B, A from where the link sends: each is the link's
        // (whether one is a repeat is the 60 s list's business, past this rule).
        {"report A from the unit's address and port", AtLink(), stepTake},
        {"report B", AtLink(), stepTake},
        {"report A again", AtLink(), stepTake},
        {"from the link, for another node (forwarded or refused as the protocol says)",
         With(AtLink(), [](F& f) { f.toOwn = false; }), stepTake},
        {"from the link while a challenge elsewhere waits",
         With(AtLink(), [](F& f) { f.mayChallenge = false; }), stepTake},

        // A quiet unit's mapping renewed after its idents went round: everything it sends
        // from its new port repeats what the link took, and asks for a challenge there.
        {"quiet unit, renewed mapping: its report from the new port", OtherPort(), stepChallenge},
        {"quiet unit: its next reports while the challenge waits",
         With(OtherPort(), [](F& f) { f.challenged = true; f.mayChallenge = false; }), stepProving},
        {"quiet unit: its acknowledgement of one challenge packet",
         With(OtherPort(), [](F& f) { f.challenged = true; f.proof = F::proofPart; }), stepProving},
        {"quiet unit: its acknowledgement of the last challenge packet",
         With(OtherPort(), [](F& f) { f.challenged = true; f.proof = F::proofWhole; }), stepMove},

        // A restart on a new port whose first packets equal the previous start's.
        {"restarted unit, given up, from a new port", With(OtherPort(), [](F& f) { f.lost = true; }),
         stepChallenge},
        {"restarted unit acknowledges the challenge there",
         With(OtherPort(), [](F& f) { f.lost = true; f.challenged = true; f.proof = F::proofWhole; }), stepMove},

        // Copies.
        {"copy of an earlier run (to that run's identifier) from another port",
         With(OtherPort(), [](F& f) { f.toOwn = false; }), stepForeignDst},
        {"copy of another program's session from another address",
         With(OtherHost(), [](F& f) { f.toOwn = false; }), stepForeignDst},
        {"copy from another address", OtherHost(), stepChallenge},
        {"copy from another address while its challenge waits",
         With(OtherHost(), [](F& f) { f.challenged = true; f.mayChallenge = false; }), stepProving},
        {"copy of an acknowledgement of nothing sent there",
         With(OtherHost(), [](F& f) { f.challenged = true; f.proof = F::proofWrong; }), stepWrong},
        {"copy from another address of a link with a fixed one",
         With(OtherHost(), [](F& f) { f.fixedAddress = true; }), stepFixedHost},
        {"another port of a link with a fixed address: challenged like any",
         With(OtherPort(), [](F& f) { f.fixedAddress = true; }), stepChallenge},
        {"copy addressed to another instance, to a given-up link from its address",
         With(AtLink(), [](F& f) { f.lost = true; f.toOwn = false; }), stepForeignDst},
        {"copy addressed to another instance, with a proof in it",
         With(OtherPort(), [](F& f) { f.toOwn = false; f.challenged = true; f.proof = F::proofWhole; }),
         stepForeignDst},
        {"a cloud link's datagram from anywhere but the cloud server",
         With(OtherPort(), [](F& f) { f.cloud = true; }), stepCloudOther},

        // Replayed acknowledgements against a dead unit: the first asks for a challenge to
        // the unit's address, a wrong one ends it, none is the proof.
        {"dead unit: a replayed acknowledgement", With(AtLink(), [](F& f) { f.lost = true; }), stepChallenge},
        {"dead unit: replays while its challenge waits",
         With(AtLink(), [](F& f) { f.lost = true; f.challenged = true; f.mayChallenge = false; }), stepProving},
        {"dead unit: a replayed acknowledgement of nothing sent now",
         With(AtLink(), [](F& f) { f.lost = true; f.challenged = true; f.proof = F::proofWrong; }), stepWrong},
        {"given-up unit acknowledges what was sent to it now",
         With(AtLink(), [](F& f) { f.lost = true; f.challenged = true; f.proof = F::proofWhole; }), stepRevive},
        {"dead unit: no challenge may go yet", With(AtLink(), [](F& f) { f.lost = true; f.mayChallenge = false; }),
         stepHold},
        // The peer's close to a given-up link ends it from where the link sends (a relay that
        // closes as it ends answers no challenge), never from anywhere else.
        {"given-up peer closes the link", With(AtLink(), [](F& f) { f.lost = true; f.closes = true; }), stepTake},
        {"given-up peer's close from another port",
         With(OtherPort(), [](F& f) { f.lost = true; f.closes = true; }), stepChallenge},

        // A unit moved to another address, of either family: challenged there, followed on
        // its proof, whatever other senders are being challenged meanwhile.
        {"unit on a new address", OtherHost(), stepChallenge},
        {"unit on a new address proves", With(OtherHost(), [](F& f) { f.challenged = true; f.proof = F::proofWhole; }),
         stepMove},
        {"given up at a relay that went away: the unit proves at its earlier address",
         With(OtherHost(), [](F& f) { f.lost = true; f.challenged = true; f.proof = F::proofWhole; }), stepMove},
        {"a bystander's wrong acknowledgement ends only its own challenge",
         With(OtherHost(), [](F& f) { f.challenged = true; f.proof = F::proofWrong; }), stepWrong},
        {"copy to another node carrying the idents of a challenge sent there",
         With(OtherHost(), [](F& f) { f.toOwn = false; f.challenged = true; f.proof = F::proofPart; }),
         stepForeignDst},

        // A relay's unit link, for a tool behind the relay: a unit that moved while only the
        // tools talk to it asks for the challenge with its packets to them; what they
        // acknowledge is the tool's, neither proof nor wrong.
        {"for a carried node, from the unit's new port", Carried(OtherPort()), stepChallenge},
        {"for a carried node, from another address", Carried(OtherHost()), stepChallenge},
        {"for a carried node, from where a given-up link sends",
         With(Carried(AtLink()), [](F& f) { f.lost = true; }), stepChallenge},
        {"for a carried node, while the challenge waits",
         With(Carried(OtherPort()), [](F& f) { f.challenged = true; f.mayChallenge = false; }), stepProving},
        {"for a carried node, its acknowledgement matching the challenge's whole",
         With(Carried(OtherPort()), [](F& f) { f.challenged = true; f.proof = F::proofWhole; }), stepProving},
        {"for a carried node, its acknowledgement of nothing sent there",
         With(Carried(OtherHost()), [](F& f) { f.challenged = true; f.proof = F::proofWrong; }), stepProving},
        {"for a carried node, to a given-up link, a whole proof in it",
         With(Carried(AtLink()), [](F& f) { f.lost = true; f.challenged = true; f.proof = F::proofWhole; }),
         stepProving},
        {"for a carried node, no challenge may go now",
         With(Carried(OtherPort()), [](F& f) { f.mayChallenge = false; }), stepHold},
        {"for a carried node, right after a move", With(Carried(OtherPort()), [](F& f) { f.damped = true; }),
         stepDamped},
        {"for a carried node, another address of a link with a fixed one",
         With(Carried(OtherHost()), [](F& f) { f.fixedAddress = true; }), stepFixedHost},
        {"for a carried node, on a cloud link from anywhere but the cloud server",
         With(Carried(OtherPort()), [](F& f) { f.cloud = true; }), stepCloudOther},
        {"for a carried node, from the live link", Carried(AtLink()), stepTake},

        // A flood of challenges asked for: bounded per link, one at a time per sender.
        {"flood: the link's challenges all taken",
         With(OtherHost(), [](F& f) { f.mayChallenge = false; }), stepHold},
        {"flood: a sender challenged just now", With(OtherPort(), [](F& f) { f.mayChallenge = false; }), stepHold},

        // A unit at an address where a bystander failed its challenges: first in the kind's
        // line, it is challenged; a new port of the bystander meanwhile waits behind it.
        {"unit at the bystander's address, first in line", OtherHost(), stepChallenge},
        {"the bystander's new port while the unit waits in line",
         With(OtherHost(), [](F& f) { f.mayChallenge = false; }), stepHold},
        // The unit's answer to one packet of its challenge: kept with the challenge, taken
        // (and acknowledged) with the proof.
        {"the unit's first answer, the proof not whole yet",
         With(OtherHost(), [](F& f) { f.challenged = true; f.proof = F::proofPart; f.mayChallenge = false; }),
         stepProving},
        {"a quiet unit's report from the link after its idents went round", AtLink(), stepTake},

        // The link moved a moment ago: not followed again yet, not even challenged.
        {"another port right after a move", With(OtherPort(), [](F& f) { f.damped = true; }), stepDamped},
        {"the new address right after a move", With(AtLink(), [](F& f) { f.damped = true; }), stepTake},
    };
    for (const Row& r : rows)
        EXPECT_EQ(V7LinkStep(r.facts), r.step)
            << r.what << ": " << DBString(V7LinkStepName(V7LinkStep(r.facts))).ToStr() << " instead of "
            << DBString(V7LinkStepName(r.step)).ToStr();
}
