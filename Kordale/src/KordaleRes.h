// The monitor's own texts (Russian and English tables).
#pragma once

enum : unsigned short
{
    IDS_ABOUT_MENU = 13000,
    IDS_NO_SUBNET = 13001,
    IDS_NO_UM = 13002,
    IDS_NO_SLOT = 13003,
    IDS_NO_ADDR = 13004,
    IDS_ABOUT = 13005,
    IDS_DESCRIPTION = 13007,
    IDS_MESSAGE_MCS = 13008,
    IDS_WAIT_SK = 13009,
    IDS_INSERTED_SK = 13010,
    IDS_LINKS_BUSY = 13011,
    IDS_NO_LINK = 13012,
    IDS_SHM_ERROR = 13013,
    IDS_LIFT_STATE = 13014,
    IDS_DELETE_LIFT = 13015,
    IDS_MOVE_LIFT = 13016,
    IDS_LIFT_OFF = 13017,
    IDS_LIFT_ON = 13018,
    IDS_TALK_CABIN = 13019,
    IDS_TALK_MR = 13020,
    IDS_TALK_PIT = 13021,
    IDS_TALK_TERMINAL = 13022,
    IDS_END_TALK = 13023,
    IDS_OFF_LSC_LIFT = 13024,
    IDS_OFF_LSC_MR = 13025,
    IDS_OFF_LSC_PIT = 13026,
    IDS_OFF_LSC_WITH = 13027,
    IDS_SPEAK = 13028,
    IDS_LISTEN = 13029,
    IDS_OFF_LSC = 13030,
    IDS_OFF = 13031,
    IDS_ON = 13032,
    IDS_OUTPUT_OFF = 13033,
    IDS_OUTPUT_ON = 13034,
    IDS_USER_OFF = 13035,
    IDS_USER_ON = 13036,
    IDS_USER_OUTPUT_OFF = 13037,
    IDS_USER_OUTPUT_ON = 13038,
    IDS_NOT_TAKEN = 13050,
    IDS_SHM_FOREIGN = 13051,
    IDS_SHM_REMOVE = 13052,
    IDS_KEY_PHRASE = 13053,
    IDS_NO_LIFT = 13054,
    IDS_BAD_PEER = 13055,
    IDS_SEND_FAILED = 13056,
    IDS_TALK_ENDED = 13200,
    IDS_NO_V7_VOICE = 13201,
    // The answers of the display's question boxes.
    IDS_YES = 13300,
    IDS_NO = 13301,
    IDS_TALK_LINK_BACK = 13400,
    // The labels of the mode pictures 0 to 14, lines separated by a line end.
    IDS_MODE_LABEL = 13410,
};

// Russian rows.
void Kordale_rc();
// English rows.
void KordaleENU_rc();
