#pragma once
// Structure documents made to measure, as the stand-in server serves them and the benchmarks
// load them: N dispatch teams, control
// rooms, streets, houses and lifts, spread as evenly as the counts allow (the first
// parents take the extra children), with the server's users in each team's user table.
// They look like a real installation's: control rooms and streets carry light background
// colours and show their lifts by streets, the houses' units are reached in the three ways
// a server knows (a slot of a bus controller, a V7 unit of its own, a unit of the extended
// line), and each control room holds display groups of its streets and houses for the
// group view.
//
// The result is the text the server hands out (one "PULT" element per team, side by side,
// as the real server sends them) and the list of lifts, which the server's live state and
// status document are built on. Identifiers are deterministic: the same counts give the
// same document, so a console's structure cache stays valid across runs.

#include "text/DBString.h"

#include <string>
#include <vector>

struct CGenSpec
{
    int m_Teams = 1;
    int m_Rooms = 1;    // in all, not per team
    int m_Streets = 1;  // in all
    int m_Houses = 1;   // in all
    int m_Lifts = 1;    // in all
    // Lift groups of each team: group 1 holds every lift; groups 2 and up are made
    // without a name and without lifts, for an administrator to fill.
    int m_Groups = 1;
    // Each control room's lifts also make a lift group of their own (group 1 + the room's
    // number within its team, named after the room), so that a user's rights can reach some
    // rooms of a team and not others. The team has at least that many groups.
    bool m_RoomGroups = false;
    // How the GUIDs of teams and lifts are made from their database ids: servers and their
    // databases number them in all these ways.
    enum typGuids : int
    {
        guidsEnds = 0,   // the id at the head, its low 16 bits again at the tail
        guidsRandom,     // random-looking (the same every time for the same id)
        guidsHead,       // the id at the head, zeros after it
        guidsTail,       // zeros, the id at the tail
        guidsPrefix,     // a long prefix shared by all, the id in the last six digits
    };
    typGuids m_Guids = guidsEnds;
    // The names a person reads (teams, control rooms, streets, houses, the group of all
    // lifts) in English, as a server installed in English holds them; Russian otherwise.
    bool m_English = false;
};

// The name of a way of making GUIDs ("ends", "random", "head", "tail", "prefix"); false
// for any other name.
bool GenGuidsByName(const std::string& name, CGenSpec::typGuids& out);

struct CGenUser
{
    DBString m_Login;
    DBString m_Password;
    bool m_Admin = false;
    // The user's 23 right masks (bit n-1: lift group n) as its record lists them; empty:
    // every mask full.
    std::vector<int> m_Masks{};
};

struct CGenLift
{
    // How the server reaches the lift's unit.
    enum typReach : int
    {
        reachBus = 0,    // a slot of a bus controller: subnet, routing node, slot, address
        reachV7 = 1,     // a V7 unit of its own, by its node number
        reachPro = 2,    // a unit of the extended line, by its identity
    };
    int m_IdDB = 0;
    typReach m_Reach = reachBus;
    int m_Team = 0;  // 0-based
    int m_Room = 0;  // 0-based, over all teams
    unsigned m_Access = 1;  // the lift groups that hold it (bit n-1: group n)
    DBString m_Name;
    DBString m_Address;  // "street, house, lift" for the demo's event texts
};

struct CGenResult
{
    std::string m_Text;  // UTF-8, with its XML declaration
    std::vector<CGenLift> m_Lifts;
    std::vector<int> m_TeamLifts;  // lifts per team
    unsigned m_Crc = 0;            // the "CRC" attribute of every team
};

// Most lifts a generated structure may hold.
constexpr int s_GenMaxLifts = 100000;

// Lift database ids start here and run without gaps in document order.
constexpr int s_GenFirstLift = 1001;

// False (with the reason) when a count is below 1, a level has fewer items than the level
// above it, there are more lifts than s_GenMaxLifts or more than 32 lift groups (room
// groups included).
bool GenerateStructure(const CGenSpec& spec, const std::vector<CGenUser>& users, CGenResult& out,
                       std::string& error);
