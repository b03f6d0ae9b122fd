// The rules of the users window kept apart from its windows: the kinds of the users tree's
// items and their labels and pictures, the context menu of each kind, what the user,
// rights, profile and notification commands do to the model, the packing of a user's flag
// word and the checks of the user dialog, the click rules of the rights grids, the rights
// the add-right dialog offers, which lifts a user reaches, who may serve as a prototype and
// which profiles a user may start with. The windows call these; the tests call them
// directly over small teams.
#pragma once

#include "base/ErrorXML.h"
#include "cmodel/ModelHost.h"
#include "model/Notifications.h"
#include "model/Team.h"
#include "model/UserGroups.h"
#include "model/Users.h"
#include "text/DBString.h"

#include <cstdint>
#include <ctime>
#include <vector>

namespace users {

using TAVRCloud::CAlertLift;
using TAVRCloud::CAlertMsg;
using TAVRCloud::CGroupTeam;
using TAVRCloud::CNodeTreeB;
using TAVRCloud::CTeamB;
using TAVRCloud::CUserTeam;

constexpr int s_Rights = 23;

// Dialog results of the console.
constexpr int s_IdOk = 5100;
constexpr int s_IdCancel = 5101;
// The rights grid of a group's users ends with this instead of the cancel result.
constexpr int s_IdNoChange = 16;

// Kinds of the users tree's items.
enum typNode : int
{
    nodeNone = 0,
    nodeUsers = 1,
    nodeUser = 2,
    nodeUserGroup = 3,
    nodeUserGroupRight = 4,
    nodeGroups = 5,
    nodeGroup = 6,
    nodeGroupUser = 7,
    nodeGroupUserRight = 8,
    nodeCommonProfiles = 10,
    nodeCommonProfile = 11,
    nodeUserProfiles = 12,
    nodeUserProfile = 13,
    nodeNotify = 14,
    nodeRule = 15,
    nodeRuleLift = 16,
    nodeRuleGroup = 17,
};

// Pictures of the users tree, in the order of its image list.
enum typPicture : int
{
    picUser = 0,
    picUserGrey = 1,
    picAdmin = 2,
    picLocked = 3,
    picCustom = 4,
    picGroup = 5,
    picGroupGrey = 6,
    picUsers = 7,
    picGroups = 8,
    picRight = 9,
    picRightGrey = 10,
    picProfile = 11,
    picNotify = 12,
    picRule = 13,
    picRuleBad = 14,
    picRuleServer = 15,
    picRuleInherited = 16,
    picLift = 17,
    TotPictures = 18,
};

// Flags of a user's "Flags" word.
constexpr int32_t s_FlagLocked = 0x1;
constexpr int32_t s_FlagAdmin = 0x2;
constexpr int32_t s_FlagCustom = 0x4;

// ---------------------------------------------------------------------------------------
// Masks, heirs and the model

// Sets the node's modified flag and writes its attributes into its element.
void Rewrite(TAVRCloud::CNodeB& node);

// An editor's save of its node: the modified flag, then the node's element created (a new
// node) or rewritten. False, with the document's refusal shown, when the element could not
// be written.
template <class N>
bool WriteNode(N& node, bool existing)
{
    try
    {
        node.m_Modify = true;
        if (existing)
            node.XMLUpdateG();
        else
            node.XMLAddG();
    }
    catch (const ErrorXML& e)
    {
        CModelHost::Get().PutErr(e.m_Text, e.m_Code, true);
        return false;
    }
    return true;
}

// The masks of the user together with those of every user up its source chain: the rights
// an heir holds, its own and its prototypes'.
void ChainMasks(const CUserTeam& user, unsigned out[s_Rights]);

// The groups whose lifts the user reaches at all, its own and its prototypes'.
unsigned AccessMask(const CUserTeam& user);

// Whether right t on group n reaches the user only through its source chain as well: the
// user has a source user and that user (or one above it) holds it.
bool Inherited(const CUserTeam& user, int t, int n);

// Whether `candidate` may become the prototype of `heir`: not the user itself, none of its
// heirs at any depth (so no chain can close), no administrator, stored by the server.
bool CanBePrototype(const CUserTeam& heir, const CUserTeam& candidate);

// The first user of the table, in order, that is an heir of `user` at any depth and has a
// default profile (with `profile` not null: that default profile); null when none.
CUserTeam* HeirWithProfile(const TAVRCloud::CUserTeamTab& table, const CUserTeam& user,
                           const DBString* profile = nullptr);

// Makes the user the heir of the prototype: its masks take the whole chain's, and its
// prototype's database id is written. False (nothing changed) when the prototype may not
// serve (it would close a circle, is an administrator or is not stored).
bool MakeHeir(CUserTeam& user, CUserTeam& prototype);
// Makes the user independent, keeping in its own masks every right it held through the
// chain.
void MakeIndependent(CUserTeam& user);

// For each right, the AND of the masks of every user whose own access mask holds `bit`
// (all ones when there is none).
void CommonMasks(const TAVRCloud::CUserTeamTab& table, unsigned bit, unsigned out[s_Rights]);
// The rights commands over every user of a group (only a user's own masks count).
int AddRightsToGroupUsers(TAVRCloud::CUserTeamTab& table, unsigned bit, const unsigned result[s_Rights]);
int RemoveAccessOfGroupUsers(TAVRCloud::CUserTeamTab& table, int number);
int RemoveRightOfGroupUsers(TAVRCloud::CUserTeamTab& table, int right, int number);

// The first user of the table without a source user whose default profile is `name`.
CUserTeam* IndependentUserWithProfile(const TAVRCloud::CUserTeamTab& table, const DBString& name);

// ---------------------------------------------------------------------------------------
// Tree texts and pictures

int UserIcon(int32_t flags);
// A user under "Users": indentation by heir level, comment and name, default profile.
DBString UserLabel(const CUserTeam& user);
// A user under a lift group: the chain's names and its own, the comment in parentheses.
int GroupUserIcon(const CUserTeam& user, int number);
DBString GroupLabel(const CGroupTeam& group);
DBString RuleLabel(const CAlertMsg& rule);
int RuleIcon(const CAlertMsg& rule, bool own);

// ---------------------------------------------------------------------------------------
// The tree's items

// Codes of the items that show no node of their own: the hidden root, the two branches and
// a folder of profiles. A node's item carries the largest int, a right's its number.
constexpr int s_CodeRoot = -1;
constexpr int s_CodeUsers = 1;
constexpr int s_CodeGroups = 2;
constexpr int s_CodeFolder = 3;

// One item on the way from an item up to its top-level item: its code and its node.
struct CItemStep
{
    int code = 0;
    TAVRCloud::CNodeB* node = nullptr;
};
// What an item stands for: the user, group, right, profile, rule and rule's lift it names.
struct CItemHit
{
    CUserTeam* user = nullptr;
    CGroupTeam* group = nullptr;
    int right = 0;
    CNodeTreeB* profile = nullptr;
    CAlertMsg* rule = nullptr;
    CAlertLift* entry = nullptr;
};
// The kind of an item (typNode) from its way up, the item first and the top-level item
// last; nodeNone for a way no item of the tree has.
int ItemKind(const std::vector<CItemStep>& path, CItemHit& hit);

// ---------------------------------------------------------------------------------------
// The context menu

// The item the menu is for, with its kind and what the menu's labels and offers depend on.
struct CMenuContext : CItemHit
{
    int kind = nodeNone;
    bool ruleInherited = false;  // the rule item shows an inherited rule
    int sortMode = 0;            // groups sorted: 1 by name, 0 by number
    bool groupHasUsers = false;  // the group's item has child items
};

enum typMenuPicture : int
{
    menuPicNone = 0,
    menuPicAdd = 1,
    menuPicDel = 2,
    menuPicInfo = 3,
    menuPicEdit = 4,
};

constexpr int s_MenuSeparator = 0;

// Command ids of the menu for the context, in order; 0 is a separator.
std::vector<int> MenuIds(const CMenuContext& c);
// The label of one entry, composed from texts and the context's names where it needs them.
DBString MenuLabel(int id, const CMenuContext& c);
int MenuPicture(int id);
// Whether the menu offers making the user an administrator.
bool CanBeAdmin(const CUserTeam& user);

// ---------------------------------------------------------------------------------------
// The user dialog

struct CUserFlags
{
    bool refs = false;         // bit 2: may change the reference parameters of lifts
    bool day[7] = {true, true, true, true, true, true, true};  // Monday first; bits 16..22 off
    bool noService = false;    // bit 23
    bool sms = false;          // bit 24
    bool email = false;        // bit 25
    bool push = false;         // bit 26
    bool sip = false;          // bit 27
    bool post = false;         // bit 28
    bool chat = false;         // bit 29
    int messenger = 0;         // bits 30, 31: 0 Telegram, 1 MAX, 2 informer

    static CUserFlags Unpack(int32_t flags);
    // The stored word with the dialog's bits replaced; every other bit as stored.
    int32_t Pack(int32_t stored) const;
};

// The text of a messenger kind, also an item of the messenger choice.
DBString TypMessenger(int kind);

// What the user dialog edits.
struct CUserEdit
{
    DBString name, password, repeat, note;
    DBString phone, email, sipUrl, postUrl, chatId;
    std::time_t begin = 0, end = 0;
    CUserFlags flags;
};

// The placeholders the password fields open with; the stored password is never shown.
extern const wchar_t* const s_PasswordShown;
extern const wchar_t* const s_RepeatShown;

struct CUserCheck
{
    int text = 0;  // the refusal's text id; 0 when every check passed
    DBString message;  // the whole refusal in the console's language
};

// The checks of a save in order; `smsShown` when the SMS row exists (servers not of kind 2),
// `admin` for an administrator, whose dialog has no notification rows.
CUserCheck CheckUser(const CUserEdit& e, bool existing, bool smsShown, bool admin);
// Whether the password stays as stored (an existing user with untouched fields).
bool PasswordUnchanged(const CUserEdit& e, bool existing);
// Writes the checked values into the user; `admin` dialogs have no notification rows.
void ApplyUser(const CUserEdit& e, bool existing, bool admin, CUserTeam& user);

// ---------------------------------------------------------------------------------------
// Rights grids (a user's groups, a group's users) and the add-right dialog

// Shading of a column: the rights held through management or setting.
unsigned Shade(bool management, bool setting);
// A click on right t of a column of 23 ticks: access taken takes every right, a right
// given gives access. True when the column's shading may have changed; `shade` is then
// the new shading.
bool ClickRight(bool cells[s_Rights], int t, unsigned& shade);

// The rights 1..22 not yet held on every group of the mask.
std::vector<int> OfferedRights(unsigned groupMask, const unsigned masks[s_Rights]);

// ---------------------------------------------------------------------------------------
// Lifts a user reaches

enum typReach : int
{
    reachNone = 0,  // lifts outside every group of access, management or setting
    reachAll = 1,   // lifts reached under every chosen right
    reachAny = 2,   // lifts reached under at least one chosen right
};

// Whether a lift of the groups `liftGroups` passes the filter of the mode for a user of
// these (chain) masks and these chosen rights.
bool Reaches(int mode, unsigned liftGroups, const unsigned masks[s_Rights], const bool chosen[s_Rights]);

// ---------------------------------------------------------------------------------------
// Default profiles

// The profile names the user may start with: an heir's own and its prototypes' personal
// profiles, an independent user's team-wide and own ones; duplicates by letter case go.
std::vector<DBString> DefaultProfileChoices(const CUserTeam& user, const CTeamB& team);

// ---------------------------------------------------------------------------------------
// Notification rules

// The entries of the event list: catalogue messages ("%3d text") and lift state bits.
std::vector<DBString> NotifyEntries(bool bus);
// Whether a rule of this number concerns lifts (the server switch off).
bool ConcernsLifts(bool server, int number);
// The state code of "Dispatcher call" (lift state bit 10), the one rule that may redirect
// calls to a SIP phone.
constexpr int s_DispatcherCall = 148;
// Splits an entry of the event list into its number and name.
void ParseNotifyEntry(const DBString& entry, DBString& numberText, DBString& name, int& number);

}  // namespace users
