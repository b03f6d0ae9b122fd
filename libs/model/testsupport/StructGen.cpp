/*
 * Builds an XML document of teams, control rooms, streets, houses and lifts, with users, lift
 * groups and a picture layout, from plain counts; the same input gives the same text.
 * GenerateStructure checks the counts and walks nested loops, in which Share says how many
 * children each parent takes. The room, street, house and lift counters run on through the whole
 * document, and ids, names and addresses are derived from them. Each lift is written to the text
 * and also recorded in the result, so the two can be compared. Seal has to come last, as its
 * checksum covers the finished text.
 */
#include "StructGen.h"

#include "disp/SendDisp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace {

const wchar_t* const kStreets[] = {L"Ленина", L"Мира", L"Садовая", L"Гагарина", L"Победы", L"Советская",
                                   L"Лесная", L"Школьная", L"Полевая", L"Набережная", L"Заречная", L"Цветочная"};
// Each sorts among the others where its Russian name does (the console shows streets in
// alphabetical order): the English structure is laid out as the Russian one.
const wchar_t* const kStreetsENU[] = {L"Church Lane", L"Elm Street", L"Lake Road", L"Abbey Road",
                                      L"Garden Street", L"Mill Lane", L"Dale Road", L"Station Road",
                                      L"High Street", L"Field Road", L"Bridge Street", L"Park Road"};
constexpr int kStreetNames = sizeof(kStreets) / sizeof(kStreets[0]);
// One index serves both lists, so they must have the same length; adding a street to one of them
// alone stops the build here.
static_assert(sizeof(kStreetsENU) / sizeof(kStreetsENU[0]) == kStreetNames);

std::string Escape(const DBString& text)
{
    std::string in = text.ToStr(), out;
    for (char c : in) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Line breaks are written as character references because an XML parser turns a raw one
        // inside an attribute into a space.
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        default: out += c;
        }
    }
    return out;
}

// Share i of n items spread over parts: the first (n % parts) parts take one more.
int Share(int n, int parts, int i)
{
    // 10 items over 4 parts give 3, 3, 2, 2. The shares add up to n, and part 0 is never smaller
    // than a later one, which CheckSpec relies on. The number of parts must not be zero.
    return n / parts + (i < n % parts ? 1 : 0);
}

// Light colours ("r,g,b") that black text reads well on.
const char* const kRoomFon[] = {"236,242,250", "242,246,236", "250,242,236", "240,236,250"};
const char* const kStreetFon[] = {"255,248,220", "225,240,255", "230,250,230", "255,232,232", "240,232,255",
                                  "255,240,215"};
const char* const kGroupFon[] = {"214,230,250", "222,244,214", "250,226,206", "236,220,250"};
// The length of kRoomFon and kGroupFon. kStreetFon has six entries and is indexed by its own
// modulus, so a change to one list has to be followed where it is used.
constexpr int kColours = 4;

// The side of a lift's picture in the group view and the spacing of the display groups.
constexpr int kIcon = 48;
// A 48-wide picture every 54 leaves a gap of 6 between neighbours.
constexpr int kIconStep = 54;
constexpr int kGroupTitle = 26;
constexpr int kHouseGap = 8;

// Each form gives 32 hex digits, which fit the buffer with their ending zero. The forms differ in
// where ids differ: with guidsEnds id 1 shows in the first 8 and the last 4 digits, with guidsHead
// only at the front. The same id and form give the same text, which the layout relies on when it
// refers to a lift.
std::string Guid(CGenSpec::typGuids how, int id)
{
    const unsigned u = static_cast<unsigned>(id);
    char b[40];
    switch (how) {
    case CGenSpec::guidsRandom: {
        // SplitMix64 of the id, twice: a fixed random-looking identifier per id.
        auto next = [](std::uint64_t& x) {
            std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        };
        std::uint64_t state = u;
        // Each call moves the state on, so the two halves differ; the initialisers run left to
        // right, which keeps the result fixed.
        const unsigned long long hi = next(state), lo = next(state);
        std::snprintf(b, sizeof(b), "%016llX%016llX", hi, lo);
        break;
    }
    case CGenSpec::guidsHead:
        std::snprintf(b, sizeof(b), "%08X000000000000000000000000", u);
        break;
    case CGenSpec::guidsTail:
        std::snprintf(b, sizeof(b), "000000000000000000000000%08X", u);
        break;
    case CGenSpec::guidsPrefix:
        // Six digits hold the low 24 bits of the id, so ids stay distinct up to 16777215.
        std::snprintf(b, sizeof(b), "6F9619FF8B86D011B42D00C04F%06X", u & 0xFFFFFF);
        break;
    case CGenSpec::guidsEnds:
    // A value outside the list is treated as guidsEnds.
    default:
        std::snprintf(b, sizeof(b), "%08X00000000000000000000%04X", u, u & 0xFFFF);
        break;
    }
    return b;
}

}  // namespace

// The name must match exactly, case included. On an unknown name `out` keeps the value the caller
// gave it.
bool GenGuidsByName(const std::string& name, CGenSpec::typGuids& out)
{
    static const std::pair<const char*, CGenSpec::typGuids> names[] = {
        {"ends", CGenSpec::guidsEnds},  {"random", CGenSpec::guidsRandom}, {"head", CGenSpec::guidsHead},
        {"tail", CGenSpec::guidsTail}, {"prefix", CGenSpec::guidsPrefix},
    };
    for (const auto& n : names)
        if (name == n.first) {
            out = n.second;
            return true;
        }
    return false;
}

namespace {

// False, with the reason, for counts no structure can be made of.
bool CheckSpec(const CGenSpec& spec, std::string& error)
{
    // The order runs from the outermost level to the innermost, as each count is compared with the
    // one before it. If none is smaller than its parent's, Share gives each parent at least one
    // child: 3 teams with 2 rooms are refused, since one team would stand empty.
    const int counts[] = {spec.m_Teams, spec.m_Rooms, spec.m_Streets, spec.m_Houses, spec.m_Lifts};
    const char* names[] = {"teams", "rooms", "streets", "houses", "lifts"};
    for (int i = 0; i < 5; ++i) {
        if (counts[i] < 1) {
            error = std::string(names[i]) + " must be at least 1";
            return false;
        }
        if (i > 0 && counts[i] < counts[i - 1]) {
            error = std::string(names[i]) + " fewer than " + names[i - 1];
            return false;
        }
    }
    // A lift's groups are bits of a 32-bit mask, hence the limit of 32.
    if (spec.m_Groups < 1 || spec.m_Groups > 32) {
        error = "groups must be 1 to 32";
        return false;
    }
    // Team 0 has the largest share, so checking it covers the others. One group is taken by "all
    // lifts": 31 rooms need 32 groups and pass, 32 rooms don't.
    if (spec.m_RoomGroups && Share(spec.m_Rooms, spec.m_Teams, 0) + 1 > 32) {
        error = "a lift group for each control room: more than 31 rooms in a team";
        return false;
    }
    if (spec.m_Lifts > s_GenMaxLifts) {
        error = "more than " + std::to_string(s_GenMaxLifts) + " lifts";
        return false;
    }
    return true;
}

// Where the server reaches lift `l` (0-based in its house) of house `house`, the `lift`th in
// all, in control room `room`: the attributes of its element.
std::string LiftWhere(CGenLift::typReach reach, int room, int house, int l, int lift)
{
    switch (reach) {
    case CGenLift::reachBus:
        // The house's own slot of a bus controller; the lifts at addresses 1...
        return " SubNet=\"1\" UM=\"" + std::to_string(1 + room) + "\" Slot=\"" + std::to_string(1 + house % 250) +
               "\" Addr=\"" + std::to_string(l + 1) + "\"";
    case CGenLift::reachV7:
        return " Ident=\"" + std::to_string(100 + lift) + "\"";
    case CGenLift::reachPro:
        return " IDPro=\"" + std::to_string(500 + lift) + "\"";
    }
    // Reached for a value that is none of the three; the lift element is then written without an
    // address.
    return {};
}

// Team `t`'s user table and lift groups; its `rooms` control rooms are those before `roomAfter`.
std::string TeamTables(const CGenSpec& spec, const std::vector<CGenUser>& users, int t, int rooms, int roomAfter)
{
    // A user without masks of its own sees every lift group: all 23 right masks full.
    std::string x = "  <TabUserDisp>\n";
    int u = 0;
    for (const auto& user : users) {
        std::string access;
        // A user's masks are repeated to fill all 23 places: two masks a, b give a, b, a, and so
        // on. The test for an empty list also keeps the modulus from being zero. -1 is the signed
        // text of a mask with all 32 bits set.
        for (int i = 0; i < 23; ++i)
            access += (i ? "," : "") + std::to_string(user.m_Masks.empty() ? -1 : user.m_Masks[i % user.m_Masks.size()]);
        // Each team gets the same users under ids of its own: team 0 starts at 900001, team 1 at
        // 901001.
        x += "    <User IdDB=\"" + std::to_string(900000 + 1000 * t + ++u) + "\" Name=\"" +
             Escape(user.m_Login) + "\" PassWd=\"" + Escape(user.m_Password) + "\" Flags=\"" +
             (user.m_Admin ? "2" : "0") + "\" Access=\"" + access + "\"/>\n";
    }
    x += "  </TabUserDisp>\n";
    x += "  <TabGroupDisp>\n    <Group IdDB=\"" + std::to_string(950000 + t) +
         "\" Number=\"1\" Name=\"" + (spec.m_English ? "All lifts" : "Все лифты") + "\"/>\n";
    const int roomGroups = spec.m_RoomGroups ? rooms : 0;
    // The table goes as far as the larger need: 4 groups asked for and 6 rooms with a group each
    // give numbers 1 to 7.
    for (int n = 2; n <= std::max(spec.m_Groups, roomGroups + 1); ++n) {
        x += "    <Group IdDB=\"" + std::to_string(950000 + 100 * n + t) + "\" Number=\"" + std::to_string(n) + "\"";
        // Group n belongs to the team's room n - 1, and its name carries the room's number in the
        // document. For a team holding rooms 3 and 4, roomAfter is 4 and rooms is 2, so group 2 is
        // named after room 4 - 2 + 1 = 3. Groups beyond the rooms have no name.
        if (n - 1 <= roomGroups)
            x += " Name=\"" + std::string(spec.m_English ? "Control room " : "Диспетчерская ") +
                 std::to_string(roomAfter - rooms + n - 1) + "\"";
        x += "/>\n";
    }
    x += "  </TabGroupDisp>\n";
    return x;
}

// The document `x` with its checksum in its teams: it covers the whole document, so any
// change of counts or users shows.
void Seal(std::string x, CGenResult& out)
{
    // The sum is taken while the @CRC@ marks are still in the text, because it can't cover its own
    // digits. To work it out again, the marks must be put back first.
    out.m_Crc = CSendDisp::CRC32(DBString(x));
    const std::string crc = std::to_string(out.m_Crc);
    // The search goes on from the place just filled; the sum is digits only, so it can't be found
    // as a mark again.
    for (size_t p = x.find("@CRC@"); p != std::string::npos; p = x.find("@CRC@", p))
        x.replace(p, 5, crc);
    out.m_Text = std::move(x);
}

}  // namespace

bool GenerateStructure(const CGenSpec& spec, const std::vector<CGenUser>& users, CGenResult& out,
                       std::string& error)
{
    // The result is emptied before the check, so a refused call doesn't leave an earlier structure
    // in it.
    out = CGenResult{};
    if (!CheckSpec(spec, error))
        return false;

    // Containers take ids from 1 (teams), 100 (rooms), 10000 (streets) and 100000 (houses)
    // onwards, lifts from s_GenFirstLift upwards in steps that skip no number; users 900000.
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // These are not reset per team. Share is asked with the running index, and only so do the
    // shares of all parents add up to the totals.
    int room = 0, street = 0, house = 0, lift = 0;
    for (int t = 0; t < spec.m_Teams; ++t) {
        int teamLifts = 0;
        x += "<PULT Name=\"" + std::string(spec.m_English ? "Team " : "Команда ") + std::to_string(t + 1) + "\" IdDB=\"" + std::to_string(t + 1) +
             "\" GUID=\"" + Guid(spec.m_Guids, t + 1) + "\" CRC=\"@CRC@\" AdrLift=\"0\" TimeDriv=\"120\" TimeGGS=\"90\">\n";
        const int rooms = Share(spec.m_Rooms, spec.m_Teams, t);
        // `r` counts within the team and picks the access bit; `room` counts through the document
        // and gives names and ids.
        for (int r = 0; r < rooms; ++r, ++room) {
            x += "  <DISP Name=\"" + std::string(spec.m_English ? "Control room " : "Диспетчерская ") +
                 std::to_string(room + 1) + "\" IdDB=\"" +
                 std::to_string(100 + room) + "\" TypViewLift=\"6\" SpeakGDP=\"1\" FonGrp=\"" +
                 kRoomFon[room % kColours] + "\" SizeLiftGrp=\"" + std::to_string(kIcon) + "," +
                 std::to_string(kIcon) + "\">\n";
            // The display groups of the room: one a street, side by side, holding one a house,
            // one under another, with the house's lifts in a row.
            std::string groups;
            int groupNumber = 0;
            int groupLeft = 10;
            const int streets = Share(spec.m_Streets, spec.m_Rooms, room);
            for (int s = 0; s < streets; ++s, ++street) {
                DBString streetName = (spec.m_English ? kStreetsENU : kStreets)[street % kStreetNames];
                // With 12 names, street 12 takes the first one again with 12 / 12 + 1 = 2 after
                // it, so names don't repeat.
                if (street >= kStreetNames)
                    streetName += std::wstring(L" ") + std::to_wstring(street / kStreetNames + 1);
                x += "    <STREET Name=\"" + Escape(streetName) + "\" IdDB=\"" + std::to_string(10000 + street) +
                     "\" Fon=\"" + kStreetFon[street % 6] + "\">\n";
                const int houses = Share(spec.m_Houses, spec.m_Streets, street);
                // The street's group is as wide as its widest house row.
                int widest = 1;
                // This looks ahead from `house`, so it must come before the loop below, which
                // moves `house` on.
                for (int h = 0; h < houses; ++h)
                    widest = std::max(widest, Share(spec.m_Lifts, spec.m_Houses, house + h));
                // With at most 3 lifts in a house the width is 2 * 8 + 3 * 54 = 178; the height is
                // 26 + 54 + 8 = 88 for any house.
                const int houseWidth = 2 * kHouseGap + widest * kIconStep;
                const int houseHeight = kGroupTitle + kIconStep + kHouseGap;
                std::string houseGroups;
                for (int h = 0; h < houses; ++h, ++house) {
                    const int number = 2 * h + 1;
                    // Houses lie on a grid of 0.001 degree, 100 to a column: house 205 is at
                    // 55.705 and 37.502.
                    x += "      <HOME Name=\"" + std::to_string(number) + "\" IdDB=\"" +
                         std::to_string(100000 + house) + "\" Lat=\"" +
                         std::to_string(55.70 + 0.001 * (house % 100)) + "\" Long=\"" +
                         std::to_string(37.50 + 0.001 * (house / 100)) + "\">\n";
                    const int lifts = Share(spec.m_Lifts, spec.m_Houses, house);
                    // The way of reaching a lift changes from house to house, so the lifts of one
                    // house share it.
                    const CGenLift::typReach reach = static_cast<CGenLift::typReach>(house % 3);
                    // Houses are 88 + 8 = 96 apart: their tops are at 26, 122 and 218, below the
                    // street's title.
                    const int top = kGroupTitle + h * (houseHeight + kHouseGap);
                    // Numbers are unique within a room. The houses take theirs first and the
                    // street's group follows, so a street with two houses uses 1 and 2 for them
                    // and 3 for itself.
                    houseGroups += "        <GROUP Number=\"" + std::to_string(++groupNumber) + "\" Name=\"" +
                                   Escape(DBString(std::wstring(spec.m_English ? L"No. " : L"д. ") + std::to_wstring(number))) + "\" Rect=\"" +
                                   std::to_string(kHouseGap) + "," + std::to_string(top) + "," +
                                   std::to_string(kHouseGap + houseWidth) + "," + std::to_string(top + houseHeight) +
                                   "\" Color=\"255,255,255\">\n";
                    for (int l = 0; l < lifts; ++l, ++lift, ++teamLifts) {
                        CGenLift g;
                        g.m_IdDB = s_GenFirstLift + lift;
                        g.m_Reach = reach;
                        g.m_Team = t;
                        g.m_Room = room;
                        // Bit 0 is group 1, so room r of the team takes bit r + 1, which is group
                        // r + 2 in TeamTables. The first room adds 1 << 1 = 2.
                        if (spec.m_RoomGroups)
                            g.m_Access |= 1u << (r + 1);
                        g.m_Name = std::to_wstring(l + 1);
                        // The address kept for the caller is built from the plain street name;
                        // escaping is for the XML text alone.
                        DBString address = streetName;
                        address += L", " + std::to_wstring(number) + L", ";
                        address += g.m_Name;
                        g.m_Address = address;
                        const std::string where = LiftWhere(reach, room, house, l, lift);
                        x += "        <LIFT Name=\"" + std::to_string(l + 1) + "\" ID=\"" + std::to_string(lift + 1) +
                             "\" IdDB=\"" + std::to_string(g.m_IdDB) + "\" GUID=\"" + Guid(spec.m_Guids, g.m_IdDB) +
                             "\" Typ=\"0\" Access=\"" + std::to_string(g.m_Access) + "\" InsContr=\"1\"" + where + "/>\n";
                        // The picture refers to the lift by GUID, so form and id must be the same
                        // as in the LIFT element above.
                        houseGroups += "          <LIFT GUID=\"" + Guid(spec.m_Guids, g.m_IdDB) + "\" Point=\"" +
                                       std::to_string(kHouseGap + l * kIconStep) + "," + std::to_string(kGroupTitle) +
                                       "\"/>\n";
                        // The move comes last, after both texts have taken what they need from the
                        // lift.
                        out.m_Lifts.push_back(std::move(g));
                    }
                    houseGroups += "        </GROUP>\n";
                    x += "      </HOME>\n";
                }
                x += "    </STREET>\n";
                // For the 178-wide house and two houses in the street this gives 178 + 16 = 194 by
                // 26 + 2 * 96 + 8 = 226.
                const int streetWidth = houseWidth + 2 * kHouseGap;
                const int streetHeight = kGroupTitle + houses * (houseHeight + kHouseGap) + kHouseGap;
                // The street's group encloses those of its houses, but its number and size are
                // settled only after them; that is why they were gathered in a string of their
                // own.
                groups += "    <GROUP Number=\"" + std::to_string(++groupNumber) + "\" Name=\"" + Escape(streetName) +
                          "\" Rect=\"" + std::to_string(groupLeft) + ",10," + std::to_string(groupLeft + streetWidth) +
                          "," + std::to_string(10 + streetHeight) + "\" Color=\"" + kGroupFon[street % kColours] +
                          "\">\n" + houseGroups + "    </GROUP>\n";
                groupLeft += streetWidth + 12;
            }
            // The layout was built alongside the streets and is added once they are complete, so
            // that groups and streets don't mix within the room.
            x += groups;
            x += "  </DISP>\n";
        }
        // By now `room` has passed the team's last room, which is the value TeamTables expects as
        // roomAfter.
        x += TeamTables(spec, users, t, rooms, room);
        x += "</PULT>\n";
        out.m_TeamLifts.push_back(teamLifts);
    }
    // Text added after this call would not be covered by the checksum.
    Seal(std::move(x), out);
    return true;
}
