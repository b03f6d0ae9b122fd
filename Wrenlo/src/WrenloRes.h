// Texts of the lift-unit parameter editor that the library's tables do not hold: the
// start-up and loading messages, menus, the service tab's lists and labels, the grid's
// columns and state names.
#pragma once

enum : unsigned short
{
    IDS_NO_SUBNET = 1100,
    IDS_NO_UM = 1101,
    IDS_NO_SLOT = 1102,
    IDS_NO_ADDR = 1103,
    IDS_NOT_RESPONDING = 1104,
    IDS_BUSY = 1105,
    IDS_NO_LINK = 1106,
    IDS_MENU_DEFAULT = 1107,
    IDS_MENU_RESTART = 1108,
    IDS_MENU_LAST_SAVED = 1109,
    IDS_MENU_WRITE = 1110,
    IDS_SAVED = 1111,
    IDS_WRITE_REFUSED = 1112,
    IDS_WRITE_UNCONFIRMED = 1113,
    IDS_FILE_NOT_WRITTEN = 1114,
    IDS_FILE_NOT_READ = 1115,
    IDS_FILE_FILTER = 1116,
    IDS_FILE_EMPTY = 1117,
    IDS_FILE_SHORT = 1118,
    IDS_NOTHING_TO_WRITE = 1119,
    IDS_MENU_FILE = 1120,
    IDS_MENU_SAVE_FILE = 1121,
    IDS_MENU_LOAD_FILE = 1122,
    IDS_MENU_EXIT = 1123,
    IDS_FILE_OUT_OF_RANGE = 1124,
    IDS_MENU_FUNC = 1125,
    IDS_WAIT_PARAMS = 1130,
    IDS_WAIT_WORDS = 1131,
    IDS_WAIT_PARAMS_NOW = 1132,  // the same waits in their first second, with no silence yet
    IDS_WAIT_WORDS_NOW = 1133,
    IDS_SEC = 1570,
    IDS_TAB_SERVICE = 1806,
    IDS_TAB_CONFIG = 1807,
};

void Wrenlo_rc();
void WrenloENU_rc();
