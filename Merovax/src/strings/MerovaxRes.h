// The server configurator's own texts: ids 10000 to 10555 in both languages (the ids the
// code names are listed here), and a few more of its own.
#pragma once

enum : unsigned short
{
    IDS_IP_SERVER = 10000,          // label of the host field
    IDS_PORT = 10001,
    IDS_USE_SSL = 10002,
    IDS_CONNECT = 10003,            // the Connect button and the connect page's tab
    IDS_MORE_DETAILS = 10004,
    IDS_SAVE = 10054,
    IDS_DESCRIPTION = 10085,        // About box
    IDS_ABOUT = 10086,              // the Help button
    IDS_CANCEL = 10093,
    IDS_NO_DRV_PORT = 10116,        // the driver channel without a UDP port
    IDS_NET_ZEVR = 10188,
    IDS_LU_NET_ZEVR = 10117,
    IDS_NAME = 10190,
    IDS_CONNECT_FAILED = 10284,
    IDS_SAVE_RESTART = 10285,
    IDS_SAVE_CHANGES = 10286,
    IDS_FINISH = 10287,
    IDS_SAVE_FAIL_CONFIG = 10288,
    IDS_SAVE_FAIL_STRUCT = 10289,
    IDS_SAVE_FAIL_UNITS = 10290,
    IDS_TAB_NET = 10291,
    IDS_TAB_KEYS = 10292,
    IDS_TAB_LU = 10293,
    IDS_TAB_TEAMS = 10294,
    IDS_TAB_NOTIFY = 10295,
    IDS_TAB_IMPORT = 10296,
    IDS_TAB_CONNECTIONS = 10297,
    IDS_TAB_DEBUG = 10298,
    IDS_TAB_ALLOWED = 10299,
    IDS_TEAM_DOWNLOAD = 10398,      // title of the team name dialog
    IDS_CREATE = 10399,
    IDS_TEAM_NO_NAME = 10400,
    IDS_EXPORT_BTN = 10401,
    IDS_IMPORT_SERVER_BTN = 10402,
    IDS_IMPORT_DOMAIN_BTN = 10403,
    IDS_IMPORT_DISP_BTN = 10404,
    IDS_LOAD_DISP_BTN = 10405,
    IDS_LOAD_HUBRIK_BTN = 10406,
    IDS_NO_STRUCT = 10407,
    IDS_STRUCT_CHANGED = 10408,
    IDS_UNITS_CHANGED = 10409,
    IDS_EXPORTED = 10410,
    IDS_EXPORT = 10411,
    IDS_STRUCT_DEFINED = 10412,
    IDS_IMPORTED = 10413,
    IDS_TEAM_EXISTS = 10414,
    IDS_UPLOADED = 10415,
    IDS_SELECT_HUBRIK = 10416,
    IDS_NEW_KEYS = 10417,
    IDS_SAVED = 10470,
    IDS_ANY_IP = 10477,
    IDS_ANY_IP_TAIL = 10478,

    // The library's "Close".
    IDS_CLOSE = 25005,

    // The pages that come with a later build: "%s" is the page's title.
    IDS_PAGE_PENDING = 10990,
    // xdg-open could not be started: "%s" is the system's reason.
    IDS_NO_BROWSER = 10991,
    // The SIP page's settings were not read from the server, so they are not sent over it.
    IDS_SIP_NOT_FETCHED = 10992,
    // No desktop credential store answered: the SIP test call's password lives for this run.
    IDS_SIP_NO_SECRET_STORE = 10993,
    // The window shown while a request to the server runs.
    IDS_CFG_WAIT = 10994,
    // Why a request to the server failed.
    IDS_CFG_NO_SERVER = 10995,
    IDS_CFG_TLS_UNTRUSTED = 10996,
    IDS_CFG_TLS_HOST = 10997,
    IDS_CFG_TLS_EXPIRED = 10998,
    IDS_CFG_TLS_OTHER = 10999,
    IDS_CFG_NO_ANSWER = 11000,
    IDS_CFG_CLOSED = 11001,
    IDS_CFG_SHORT_BODY = 11002,
    IDS_CFG_BAD_ANSWER = 11003,
    IDS_CFG_CANCELLED = 11004,
    // A save whose answer was lost, after what the server holds was read back: taken, not
    // taken (the save can no longer be pending), unknown.
    IDS_SAVE_LOST_APPLIED = 11005,
    IDS_SAVE_LOST_NOT_APPLIED = 11006,
    IDS_SAVE_LOST_UNKNOWN = 11007,
    // The wait window while what the server holds is read back.
    IDS_SAVE_CHECKING = 11008,
    // The documents of a save, naming what a line of the "saved" box is about.
    IDS_DOC_SETTINGS = 11009,
    IDS_DOC_STRUCTURE = 11010,
    IDS_DOC_UNITS = 11011,
    // The unit list's edits whose fate is unknown are checked against the server before they
    // are sent again.
    IDS_UNITS_CHECKED_FIRST = 11012,
    // The unit list could not be read to check the edits before sending them again.
    IDS_UNITS_CHECK_FAILED = 11013,
    // The SIP test call's sound could not start: "%s" is the sound system's reason.
    IDS_SIP_NO_SOUND = 11014,
    // The wait window while a team's files are read, and while the server's structure is.
    IDS_LOADING = 11015,
    IDS_LOADING_STRUCT = 11016,
    // A final answer that says no: "%d" is its status.
    IDS_CFG_REFUSED = 11017,
    // The headline of a box whose change may or may not be on the server: "%s" names it.
    IDS_SAVE_UNKNOWN_HEAD = 11018,
    // A save in parts that stopped: "%s" lists the parts the server took.
    IDS_SAVE_PARTS_TAKEN = 11019,
    // What the other requests that change the server change, naming them in their boxes.
    IDS_DOC_SIP = 11020,
    IDS_DOC_DRV = 11021,
    IDS_DOC_SLOT = 11022,
    IDS_DOC_CLONE = 11023,
    IDS_DOC_TEAM = 11024,
    IDS_DOC_CONNECTION = 11025,
    IDS_DOC_KEYS = 11026,
    // A save whose answer was lost found another writer's change in what it changes: the
    // box's text and its headline ("%s" names the document), and the question before the
    // next save writes over it ("%s" the same).
    IDS_SAVE_LOST_OTHER = 11027,
    IDS_SAVE_OTHER_HEAD = 11028,
    IDS_SAVE_OVERWRITE = 11029,
    // A whole import that stopped in parts: "%s" lists the parts the server took.
    IDS_IMPORT_PARTS_TAKEN = 11030,
    // What failed, after the page's name in a box's headline.
    IDS_READ_CONFIG_FAILED = 11031,
    IDS_READ_STRUCT_FAILED = 11032,
    IDS_READ_UNITS_FAILED = 11033,
    IDS_READ_SIP_FAILED = 11034,
    IDS_SAVE_SIP_FAILED = 11035,
    IDS_READ_CONNECTIONS_FAILED = 11036,
    IDS_IMPORT_UNITS_FAILED = 11037,
    IDS_IMPORT_STRUCT_FAILED = 11038,
    IDS_IMPORT_TEAM_FAILED = 11039,
    IDS_LOAD_TEAM_FAILED = 11040,
    // After another writer's change was found: the next save asks first.
    IDS_SAVE_NEXT_ASKS = 11041,
    // Before a whole document goes, what the server holds now is read and the changes made
    // here are laid over it: the question where both changed the same ("%s" the document,
    // then the lines), one line ("%s" the place, here, on the server), a value that is gone,
    // the lines not shown ("%d" of them), a reading that failed, and a document that does
    // not parse ("%s" the document).
    IDS_SAVE_CLASH = 11120,
    IDS_CLASH_LINE = 11121,
    IDS_CLASH_GONE = 11122,
    IDS_CLASH_MORE = 11123,
    IDS_SAVE_READ_NOW_FAILED = 11124,
    IDS_DOC_UNREADABLE = 11125,
    // A unit changed here that someone else deleted meanwhile ("%d" its number), and a unit
    // as a place in the question.
    IDS_UNIT_GONE = 11126,
    IDS_UNIT_PLACE = 11127,
    // The wait window while the changes made here are laid over the server's document.
    IDS_SAVE_MERGING = 11128,
    // Which element a side of a name clash is: renamed from "%s", the server's number "%s",
    // made anew.
    IDS_CLASH_WAS = 11129,
    IDS_CLASH_NUMBER = 11130,
    IDS_CLASH_NEW = 11131,
    // The check of a lost save's fate, stopped by the person's Cancel.
    IDS_SAVE_LOST_CANCELLED = 11141,
    // The element of a name clash that the answer does not take, kept under a name of its own.
    IDS_CLASH_KEPT = 11140,
};

// Russian rows (10000 to 10555).
void Merovax_rc();
// English rows (10000 to 10555).
void MerovaxENU_rc();
// The texts the two tables do not hold, both languages.
void MerovaxExtra_rc();
