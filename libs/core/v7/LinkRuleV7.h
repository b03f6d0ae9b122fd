#pragma once
// What a V7 link does with one decoded datagram of its peer, decided from plain facts.
//
// The protocol's packets carry no time and no nonce: a copy of the peer's datagram, sent
// again from anywhere however long after, is the same bytes as the peer's own. So nothing a
// datagram holds moves a link to where it came from, nor brings back a link whose window
// gave the peer up. Either is proven by the peer itself: the link sends a challenge there
// (CChallengeV7) and the peer acknowledges it from there. A copy cannot acknowledge what it
// never received; a unit behind a renewed address mapping, or restarted on another port,
// can. Until then the link keeps sending where it did.
//
// From where the link sends, a live link takes what comes as the protocol says (identical
// reports A, B, A all count); a datagram for another node never moves or revives a link.
// The peer's close of the link to the program, from where the link sends, is taken by a
// given-up link too: it brings nothing back but ends the link, and its sender may be gone
// by then (a relay that closes its tools' links as it ends answers no challenge).
//
// A link may carry packets for other nodes (a relay's unit link, for the tools behind the
// relay): what the peer sends them asks for the link's challenge to where it came from
// just as a packet for the program does, for a unit that moved while only the tools talk
// to it writes to nobody else. Its acknowledgement is of that node's packets, never of the
// link's challenge: it proves nothing, and is not wrong either. The proof is still the
// peer's acknowledgement, to the program, of what the link sent there.

class CV7LinkFacts
{
public:
    // What the datagram's acknowledgement says of a challenge sent to its sender.
    enum typProof
    {
        proofNone,   // no challenge was sent there, or it acknowledges nothing of ours
        proofPart,   // one of the challenge's packets, others still to come
        proofWhole,  // with this one every packet of the challenge is acknowledged
        proofWrong,  // an acknowledgement of something never sent there: not the peer
    };

    bool toOwn = false;         // addressed to the program's own identifier
    bool toCarried = false;     // addressed to a node the link carries packets for
    bool fromLink = false;      // from where the link sends (the cloud server on a cloud link)
    bool fromLinkHost = false;  // from the link's address, whatever the port
    bool fixedAddress = false;  // the user fixed the link's address: it refuses other addresses
    bool cloud = false;         // the link goes through the cloud service: it never moves
    bool lost = false;          // the window gave the peer up
    bool closes = false;        // a close of the link addressed to the program
    typProof proof = proofNone;
    bool challenged = false;    // a challenge sent to this sender waits for its proof
    bool mayChallenge = false;  // none to this sender waits, its wait and its kind's are over, its kind has room
    bool damped = false;        // the link moved within the last seconds (s_ChangIPDamping)
};

enum typV7Step
{
    stepTake,       // the link's own: acknowledgements, data or forwarding as the protocol says
    stepMove,       // proven from another address or port: the link moves there and takes it
    stepRevive,     // proven from where the link sends: the given-up link is back and takes it
    stepChallenge,  // the sender is challenged; the datagram is not taken
    stepProving,    // from the challenged sender, the proof not whole yet: not taken
    stepWrong,      // a wrong acknowledgement from the challenged sender: the challenge fails
    stepHold,       // no challenge may go now (one waits, or the rates): not taken
    stepDamped,     // the link has just moved: not followed again yet
    stepForeignDst, // for a node the link does not carry, not from the live link: never moves or revives
    stepFixedHost,  // another address of a link with a fixed one
    stepCloudOther, // a cloud link's datagram from anywhere but the cloud server
};

typV7Step V7LinkStep(const CV7LinkFacts& facts);
const wchar_t* V7LinkStepName(typV7Step step);
