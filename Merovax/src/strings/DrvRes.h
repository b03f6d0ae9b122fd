// Texts of the bus-network structure editor: the ids of the configurator's tables that its
// windows name, and a block of its own (11300 on) for what those tables do not hold.
#pragma once

enum : unsigned short
{
    IDD_SAVE = 10054,
    IDD_NOTE = 10095,
    IDD_CANCEL = 10093,
    IDD_UPLOAD_NVRAM = 10108,
    IDD_FIRMWARE_DOWNLOAD = 10007,
    IDD_REFRESH = 10012,
    IDD_NO_DRV_PORT = 10116,
    IDD_IN_SUBNET = 10119,

    // Device tree: menu commands (the id of a command is the id of its text).
    IDM_LINK_ADR_ETH = 10123,
    IDM_INSERT_PULT = 10124,
    IDM_EDIT_PULT = 10125,
    IDM_DELETE_PULT = 10126,
    IDM_INSERT_UM = 10127,
    IDM_EDIT_UM = 10128,
    IDM_DELETE_UM = 10129,
    IDM_INSERT_SLOT = 10130,
    IDM_DELETE_SLOT = 10132,
    IDM_INSERT_LINK = 10133,
    IDM_DELETE_LINK = 10134,
    IDM_SET_SOFT = 10135,
    IDM_CLR_SOFT = 10136,
    IDM_PARAM_CLB = 10137,
    IDM_PANEL_CLB = 10138,
    IDM_PARAM_CEU = 10139,
    IDM_PAR_MOD = 10140,
    IDM_LINK_GSM = 10141,
    IDM_PAR_SLOT = 10142,
    IDM_LOAD_PROG_IAP = 10143,
    IDM_LOAD_NVRAM = 10108,
    IDM_LINK_SOFT_ETH = 10144,
    IDM_TEST_BATTERY = 10145,
    IDM_INS_INNER = 10146,
    IDM_UPD_INNER = 10147,
    IDM_INSUPD_INNER = 10148,
    IDM_DEL_INNER = 10149,
    IDM_INS_INNERS = 10150,
    IDM_UPD_INNERS = 10151,
    IDM_INSUPD_INNERS = 10152,
    IDM_DEL_INNERS = 10153,
    IDM_APPLY = 10154,

    // Device tree: item texts.
    IDT_SLOT_OUT = 10155,
    IDT_TO_NM_NONE = 10156,
    IDT_TO_NM = 10157,
    IDT_SLOT_IN_NONE = 10158,
    IDT_SLOT_IN = 10159,
    IDT_NM = 10160,
    IDT_SLOT_CLB = 10161,
    IDT_SLOT_ZOD_NONE = 10162,
    IDT_SLOT_ZOD = 10163,
    IDT_KIND_ZOD = 10164,
    IDT_SLOT_IMI_NONE = 10165,
    IDT_SLOT_IMI = 10166,
    IDT_KIND_IMI = 10167,
    IDT_KIND_CRC = 10168,
    IDT_KIND_GSM = 10169,
    IDT_KIND_NET = 10170,
    IDT_KIND_ETH = 10171,
    IDT_KIND_TEL = 10172,
    IDT_KIND_RADIO = 10173,
    IDT_SLOT_PULT = 10174,
    IDT_SLOT_EBU = 10175,
    IDT_SLOT_OTHER = 10176,

    // Device tree: questions and refusals.
    IDQ_DELETE_PULT = 10177,
    IDE_UM_HAS_IN = 10178,
    IDE_UM_HAS_OUT = 10179,
    IDQ_DELETE_UM = 10180,
    IDE_COMPUTER_EXISTS = 10181,
    IDE_SLOT_HAS_IN = 10182,
    IDE_SLOT_HAS_OUT = 10183,
    IDQ_DELETE_SLOT = 10184,
    IDQ_DELETE_LINK = 10185,
    IDE_SAVE_FIRST = 10186,
    IDQ_SAVE_STRUCT = 10187,

    // Driver page.
    IDS_PAGE_DRV = 10188,
    IDS_VOICE_PORT = 10503,
    IDS_INPUT_SENS = 10504,
    IDS_OUTPUT_LEVEL = 10505,
    IDE_NO_VOICE_PORT = 10506,

    // Subnet dialog.
    IDD_SUBNET = 10189,
    IDS_SUBNET_NAME = 10190,
    IDS_NUMBER = 10191,
    IDS_POLL_PERIOD = 10192,
    IDE_SUBNET_NUMBER = 10193,
    IDE_SUBNET_NAME = 10194,
    IDS_IMI_BOX = 10498,
    IDS_IMI_USED = 10499,
    IDS_USB_PORT = 10500,
    IDS_SPEED = 10501,
    IDE_NO_IMI_PORT = 10502,

    // Unit dialog.
    IDD_UM = 10195,
    IDS_MONO = 10196,
    IDE_UM_NUMBER = 10197,
    IDE_NO_MONO_KIND = 10198,

    // Slot dialog.
    IDS_KIND_CLB = 10199,
    IDS_KIND_COMPUTER = 10201,
    IDD_SLOT = 10207,
    IDS_DEVICE_TYPE = 10208,
    IDS_NM_IN = 10209,
    IDS_SLOT_IN = 10210,
    IDS_SOFTWARE = 10211,
    IDE_COMPUTER_IN_SUBNET = 10212,
    IDE_NO_FREE_SLOTS = 10213,
    IDE_NO_FREE_UM = 10214,
    IDE_NO_SLOT_TYPE = 10215,
    IDE_NO_SLOT_NUMBER = 10216,
    IDE_NO_NM_IN = 10217,
    IDE_NO_SLOT_IN = 10218,
    IDE_SLOT_EXISTS = 10219,
    IDS_SLOT = 10220,
    IDD_LINK = 10221,

    // Bus-controller link list.
    IDM_VUV_INSERT = 10222,
    IDM_VUV_DELETE = 10223,
    IDM_VUV_UPDATE = 10224,
    IDM_PING0 = 10225,
    IDM_PINGD = 10226,
    IDM_PING1 = 10227,
    IDM_PING2 = 10228,
    IDM_VUV_ADR_ETH = 10229,
    IDM_RESTART = 10230,
    IDM_BATTERY = 10231,
    IDM_VIEW_NVRAM = 10232,
    IDM_DISABLE_LINKS = 10233,
    IDM_ENABLE_LINKS = 10234,
    IDS_COL_NM = 10235,  // 10235 to 10246: the columns
    IDE_OPEN_FILE = 10247,
    IDE_READ_FILE = 10248,
    IDE_WRITE_FILE = 10249,
    IDS_NVRAM_SAVE = 10250,
    IDS_NVRAM_VIEW = 10251,
    IDE_FILE_TYPE = 10252,

    // Bus-controller configuration dialog.
    IDD_VUV = 10253,
    IDS_VUV_IP = 10254,
    IDS_VUV_APPLY = 10255,
    IDS_VUV_IP1 = 10256,
    IDS_VUV_IP1_NAME = 10257,
    IDS_VUV_IP2 = 10258,
    IDS_VUV_IP2_NAME = 10259,
    IDS_DATA_PORT = 10260,
    IDS_VOICE_PORT_UDP = 10261,
    IDS_KEY_NET = 10262,
    IDQ_VUV_SAVE = 10263,
    IDE_SAME_PORTS = 10264,
    IDE_TWO_ZERO = 10265,
    IDE_SAME_IP = 10266,
    IDE_THREE_ZERO = 10267,

    // Internal link dialog.
    IDS_INTERVAL = 10268,
    IDS_ATTEMPTS = 10269,
    IDS_USE_IFACES = 10270,
    IDS_AS_MAIN = 10271,
    IDS_AS_FIRST = 10272,
    IDS_AS_SECOND = 10273,
    IDS_DYN_IP = 10274,
    IDS_CUR_IFACE = 10275,
    IDE_SLOT_RANGE = 10276,
    IDE_LINK_UM = 10277,
    IDE_LINK_IP = 10278,
    IDE_LINK_IP1 = 10279,
    IDE_LINK_IP2 = 10280,
    IDS_PRIMARY_IP = 10281,
    IDS_ADD_IP1 = 10282,
    IDS_ADD_IP2 = 10283,

    // Internal link editor.
    IDS_EDIT_DATA_PORT = 10482,
    IDS_EDIT_VOICE_PORT = 10483,
    IDS_BREAK = 10491,
    IDS_ST_REQUEST = 10495,
    IDD_INNER = 10507,
    IDS_REMOTE_UM = 10508,
    IDS_REMOTE_SLOT = 10509,
    IDE_SAME_UM = 10510,
    IDE_IP_SAME_01 = 10512,
    IDE_IP_SAME_02 = 10513,
    IDE_IP_SAME_12 = 10514,
    IDE_NO_IP1 = 10515,
    IDE_NO_IP = 10516,
    IDE_SAME_DATA_VOICE = 10517,
    IDS_ST_ALT = 10518,
    IDS_ST_LINK = 10519,
    IDS_ST_ALL = 10520,
    IDS_ST_ASK_LINK = 10521,
    IDS_ST_WAIT = 10522,
    IDS_ST_NOT_RECEIVED = 10523,
    IDS_ST_EXISTS = 10524,
    IDS_ST_SAME = 10525,
    IDS_ST_NO_LINK = 10526,
    IDS_ST_SENT = 10529,
    IDS_ST_BUSY = 10530,
    IDD_BATCH = 10531,
    IDS_ST_IP_EXISTS = 10553,
    IDE_INNER_SLOT = 25056,

    // The editor's own texts.
    IDD_ERR_GET_DRV = 11300,       // the structure could not be read (GetConfigDrv)
    IDD_ERR_GET_SLOT = 11301,      // a controller's configuration could not be read (GetConfigSlot)
    IDD_ERR_SET_SLOT = 11302,      // ... saved (SetConfigSlot)
    IDD_ERR_CLONE = 11303,         // ... copied (CloneConfigSlot)
    IDD_NOT_IMPLEMENTED = 11304,
    IDD_ERR_SET_DRV = 11305,       // the structure could not be saved (SetConfigDrv)
    IDD_ADDR = 11306,              // column of the batch list
    IDD_RESTART_UNSENT = 11307,
    IDD_ST_READ_BACK = 11308,      // status: the written records are read back
    IDD_ST_NOT_CONFIRMED = 11309,  // status: they did not come back as written
    IDD_ST_CONFIRMED = 11310,      // status: they came back as written
    IDD_ST_CLOSING = 11311,        // status: the dialog closes once the exchange has stopped
    IDD_PANEL_ETH = 11312,         // titles of the node panels
    IDD_PANEL_SLOT = 11313,
    IDD_PANEL_CLB = 11314,
    IDD_PANEL_CLB_FRONT = 11315,
    IDD_PANEL_CEU = 11316,
    IDD_PANEL_COPY = 11317,        // " - file contents: "
    IDD_TOOL_FAILED = 11318,       // "%s": the program, "%s": the system's reason
};

// Both languages of the editor's own texts.
void MerovaxDrv_rc();
