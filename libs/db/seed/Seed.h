#pragma once
// A seeded report database: a realistic installation (teams, control rooms, streets,
// houses, hundreds of lifts with their units, users, service keys, a year of events with
// faults, service keys, calls and operator records, drive statistics and saved
// conversations) generated from a seed, so that the same seed always gives the same rows.
//
// GenerateSeed builds the rows in memory (the tests compute what the report queries must
// return from them, without SQL); WriteSeed builds the schema in an empty database and
// stores them through the table classes.

#include "sql/SDBConnect.h"

#include "bus/EventA.h"
#include "model/Notifications.h"
#include "model/Records.h"
#include "model/UserGroups.h"
#include "model/Users.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TAVRCloud {

struct SeedOptions
{
    uint64_t Seed = 1;
    int Teams = 1;
    int PunctsPerTeam = 3;
    int StreetsPerPunct = 6;
    int HousesPerStreet = 6;
    int LiftsPerHouse = 3;
    int UsersPerTeam = 8;
    // The period of the generated history.
    DBTime From = DBTime(2024, 1, 1, 0, 0, 0);
    DBTime To = DBTime(2025, 1, 1, 0, 0, 0);
    // Incidents (faults, calls, keys, operator records, messages) per lift and day.
    double IncidentsPerLiftDay = 3.0;
    // Drive-statistics records per lift and day.
    int StatsPerLiftDay = 2;
    // Saved conversations per lift and month, and the frame rows of one (at most).
    double ConversationsPerLiftMonth = 1.0;
    int MaxFrameRows = 60;
    // Rows of hand-placed edge cases around 2024-03-01 (the tests' period) on lifts 1 to 4.
    bool PlantEdges = false;
    // Extra events on lift 1 (the benchmarks' million rows).
    int BusyLiftEvents = 0;

    // Named sizes: "demo" (hundreds of lifts, a year), "test" (small, with the edge cases),
    // "bench" (a few lifts, a million events on lift 1), "small" (a few dozen lifts, a
    // quarter: the reports demo), "year1000" (a thousand lifts, a year: the reports'
    // benchmark).
    static SeedOptions Preset(const std::string& name);
    // A text naming the options, for the name of a cached database.
    std::string Key() const;
};

struct SeedData
{
    std::vector<TeamA> Teams;
    std::vector<PunctA> Puncts;
    std::vector<StreetA> Streets;
    std::vector<HouseA> Houses;
    std::vector<LiftA> Lifts;
    std::vector<UnitA> Units;
    std::vector<TermDevA> TermDevs;
    std::vector<SrvKeyA> SrvKeys;
    std::vector<UserA> Users;
    std::vector<GroupUserA> GroupUsers;
    std::vector<EventA> Events;  // in CodEvent order
    std::vector<StatDrivA> Stats;
    std::vector<HdrVoiceA> Conversations;
    std::vector<FrameVoiceA> Frames;
    std::vector<CustomInpA> Inputs;
    std::vector<CustomOutA> Outputs;
    std::vector<AlertMsgA> AlertRules;
    std::vector<AlertLiftA> AlertLifts;
};

SeedData GenerateSeed(const SeedOptions& options);

// Builds the schema in an empty database and stores the rows; progress gets the percentage
// done. False (with the reason in the log of the SQL layer) on the first failure.
bool WriteSeed(const SeedData& data, SDBConnect* connect, const std::function<void(int)>& progress = {});
// Only the events, as WriteSeed writes them (the schema and the rows they name are there).
bool WriteEvents(const std::vector<EventA>& events, SDBConnect* connect);

}  // namespace TAVRCloud
