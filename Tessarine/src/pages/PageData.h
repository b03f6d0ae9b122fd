// What each parameter page reads from and writes into the unit's memory image, and how the
// unit's status answers read, as plain values: the pages move these into their controls
// and back, the tests check them against the byte layouts.
#pragma once

#include "image/LBNVRAM.h"

#include "text/DBString.h"
#include "v7/IdentV7.h"

#include <array>
#include <cstdint>
#include <vector>

// ---- text fields of the image (the shared unit image's)
using UnitImage::ReadBE16;
using UnitImage::ReadIPv4;
using UnitImage::ReadTextField;
using UnitImage::WriteBE16;
using UnitImage::WriteIPv4;
using UnitImage::WriteTextField;
// "%d.%d.%d.%d", lowest 8 bits first.
DBString IPv4Text(std::uint32_t address);

// ---- descriptors (256/288, or 384/416 on CM3 and V7 units)
struct CDescriptorData
{
    static constexpr int s_FactoryLen = 32;
    static constexpr int s_UserLen = 64;
    static int FactoryOffset(bool cm3OrV7) { return cm3OrV7 ? 384 : 256; }
    static int UserOffset(bool cm3OrV7) { return cm3OrV7 ? 416 : 288; }

    DBString m_Factory;
    DBString m_User;

    void Load(const CLBNVRAM& image, bool cm3OrV7);
    void Store(CLBNVRAM& image, bool cm3OrV7) const;
};

// ---- static links (eight records of 32 bytes at 1536, domains of 32 bytes at 512)
struct CDirectData
{
    static constexpr int s_Records = 8;
    static int RecordOffset(int index) { return 1536 + 32 * index; }
    static int DomainOffset(int index) { return 512 + 32 * index; }

    static int Kind(const CLBNVRAM& image, int index);
    // A record is listed when its kind is 0, 1 or 2; free for insertion unless 1 or 2.
    static bool IsShown(int kind) { return kind >= 0 && kind <= 2; }
    static bool IsFree(int kind) { return kind != 1 && kind != 2; }
    static int FirstFree(const CLBNVRAM& image);
    // The six column texts of a record's row; false when the record has no row.
    static bool RowTexts(const CLBNVRAM& image, int index, bool hasDNS, std::array<DBString, 6>& columns);
    // Erases a record (0xFF) and its domain (0x00).
    static void Delete(CLBNVRAM& image, int index);
    // Records of kind 0..2 among the first four, or all eight on CM3 and V7 units.
    static int CountDefined(const CLBNVRAM& image, bool cm3OrV7);
};

// One record as the link editor shows it.
struct COneDirectData
{
    // The largest node the editor accepts (its message names another number).
    static constexpr int s_MaxIdent = 16711678;

    int m_Ident = 0;
    int m_DataPort = 0;
    int m_VoicePort = 0;
    int m_Kind = 1;
    std::uint32_t m_IP = 0;
    int m_Return = 0;
    std::uint32_t m_AltIP = 0;
    bool m_ExistAlter = false;
    DBString m_Domain;

    void Load(const CLBNVRAM& image, int index);
    // Checks a..g in order; 0 when they pass, else the message's text id. Check h (the
    // identifier in another row) is the list's.
    int Check() const;
    void Store(CLBNVRAM& image, int index) const;
};

// One record of the link state list (answer to ask 5).
struct CDirectOne
{
    int m_Num = 0;
    int m_Keep = 0;
    CIdentV7 m_Ident;
    std::uint32_t m_IP = 0;
    int m_DataPort = 0;
    int m_VoicePort = 0;
    int m_NumIP = 0;
    int m_Return = 0;

    // The record of an answer's data bytes; `total` is the number of records the unit
    // reports. False for an answer too short to hold a record.
    static bool Decode(const unsigned char* data, int n, CDirectOne& record, int& total);
    // A record with both Keep and Num.IP 0 is an empty slot.
    bool IsEmptySlot() const { return m_Keep == 0 && m_NumIP == 0; }
};

// ---- mobile network (APN 1948..1987, roaming 1988 bit 0)
struct CG4Data
{
    DBString m_Apn;
    bool m_Roaming = false;

    void Load(const CLBNVRAM& image);
    void Store(CLBNVRAM& image) const;
};

struct CG4State
{
    DBString m_StVersion, m_StImei, m_StSim, m_StInfo, m_StModule, m_StSignal, m_StRegistration, m_StAddress;
    int m_StLevel = 0;

    // False (nothing changed) unless data byte 0 is 1. Bytes the answer lacks read as 0.
    bool Decode(const unsigned char* data, int n);
};

// ---- link timing (nine bytes at 1152)
struct CLinkData
{
    static constexpr int s_Rows = 9;
    static constexpr int s_Offset = 1152;
    // Shown values for an unprogrammed byte, and the Default button's values.
    static const int s_Unset[s_Rows];
    static const int s_Default[s_Rows];
    static const int s_Min[s_Rows];
    static const int s_Max[s_Rows];
    static const unsigned short s_Label[s_Rows];

    int m_Value[s_Rows] = {};

    // True when an unprogrammed byte was replaced (the page counts as changed).
    bool Load(const CLBNVRAM& image);
    // The first row (0..8) out of range, or -1.
    int FirstOutOfRange() const;
    // The range message of a row.
    static DBString RangeText(int row);
    void Store(CLBNVRAM& image) const;
    static int Shown(int row, int stored);
    static int Stored(int row, int shown);
};

// ---- MQTT (flags 1301, port 1302, texts 1408..1535)
struct CMqttData : CUnitMqtt
{
    // True when the port was unprogrammed (replaced by 1883).
    bool Load(const CLBNVRAM& image);
};

struct CMqttState
{
    DBString m_Status;
    std::uint32_t m_BrokerIP = 0;
    int m_CurBrokerPort = 0;
    int m_ClientPort = 0;
    DBString m_SocketState;
    DBString m_ConnectState;
    int m_Reconnects = 0;
    int m_QueueSize = 0;
    int m_Received = 0;
    int m_Sended = 0;

    bool Decode(const unsigned char* data, int n);
    static DBString SocketText(int code);
    static DBString ConnectText(int code);
};

// ---- Ethernet (1280..1300, PPPoE login and password 1312/1344)
struct COwnData
{
    // A port of the unit's own: two bytes, 65535 its mark of none.
    static constexpr int s_MinPort = 0;
    static constexpr int s_MaxPort = 65534;
    int m_Mode = 0;
    int m_DataPort = 0;
    int m_VoicePort = 0;
    std::uint32_t m_IP = 0, m_Mask = 0, m_Gateway = 0, m_DNS = 0;
    DBString m_Login;
    DBString m_Password;

    // True when an unset value was replaced.
    bool Load(const CLBNVRAM& image);
    void Store(CLBNVRAM& image) const;
};

struct COwnStatus
{
    DBString m_StLink, m_StMAC, m_StType;
    int m_StDataPort = 0, m_StVoicePort = 0;
    std::uint32_t m_StIP = 0, m_StMask = 0, m_StGateway = 0, m_StDHCP = 0, m_StDNS = 0;
    int m_StCode = 0;

    // Fills the fields from an answer's data bytes (missing bytes read as 0; the DNS
    // server only from an answer of 41 bytes or more).
    void Decode(const unsigned char* data, int n);
    void Clear();
    static DBString ConnectText(int code);
};

// ---- speech informer (1120..1124)
struct CRinData
{
    static constexpr int s_Languages = 30;  // list item 30 is "----", stored as 255
    static const char* const s_NameLanguage[s_Languages];
    static const unsigned char s_OutGainTab[16][2];

    int m_Gain = 0;
    int m_Lang1 = 0;
    int m_Lang2 = 0;
    int m_NegFloors = 0;
    int m_Byte1124 = 0;
    bool m_Floor0 = false;

    void Load(const CLBNVRAM& image);
    void Store(CLBNVRAM& image) const;
    // The 11 data bytes of the sound check.
    std::vector<unsigned char> SoundCheck() const;
    static int LangCode(int item) { return item >= s_Languages ? 255 : item; }
};

// ---- statistics
struct CStatisticData
{
    enum
    {
        EthDataSent,
        EthDataRecv,
        EthVoiceSent,
        EthVoiceRecv,
        WiFiDataSent,
        WiFiDataRecv,
        WiFiVoiceSent,
        WiFiVoiceRecv,
        G4DataSent,
        G4DataRecv,
        Count
    };
    std::uint32_t m_Counter[Count] = {};

    // All ten to 0, then each word the answer holds whole.
    void Decode(const unsigned char* data, int n);
    // " %02X" for each of the 16 restart codes at 1216.
    static DBString RestartCodes(const CLBNVRAM& image);
};

// ---- system (identifier, MAC, key, ping, zone, NTP name)
struct CSystemData
{
    static constexpr int s_Zones = 50;  // index 50: no zone
    static const int s_ZoneOffset[s_Zones];

    int m_Node = 0;
    DBString m_Mac;
    bool m_PingOff = false;
    int m_TimeZone = 0;
    DBString m_NtpServer;
    bool m_KeyStored = false;      // the key area holds a key of its own
    bool m_IdentFallback = false;  // the identifier came from the fallback copy
    bool m_MacFallback = false;

    void Load(const CLBNVRAM& image);
    // Identifier and MAC (only when they may be changed): 0 or the refusal's text id.
    static int CheckMac(const DBString& mac);
    void StoreIdentMac(CLBNVRAM& image) const;
    void StoreRest(CLBNVRAM& image) const;
    static void StoreKey(CLBNVRAM& image, const unsigned char key[16]);
};

struct CTimeStatus
{
    int m_StZone = 255;
    std::uint64_t m_StTime = 0;
    int m_StSource = 255;
    int m_StGrade = 0;
    DBString m_StZoneText, m_StTimeText, m_StSourceText;

    void Decode(const unsigned char* data, int n);
    // Makes the three texts.
    void MakeTexts();
    // The colour of the unit-time field for the grade: 0 green, 1 yellow, 2 orange, 3 red.
    int GradeColour() const;
    // The date and time text of an NTP count shifted by a zone's offset.
    static DBString TimeText(std::uint64_t ntp, int zone);
};

// ---- voice (1088..1091)
struct CVoiceData
{
    int m_CarVolRec = 0, m_CarVol = 0, m_MpVolRec = 0, m_MpVol = 0;
    bool m_CarVolRecAuto = false, m_MpVolRecAuto = false;

    void Load(const CLBNVRAM& image);
    // Writes the four bytes; true when any differed from the image.
    bool Store(CLBNVRAM& image) const;
    // The slider positions (each clamped to its range).
    static int Clamp(int value, int max) { return value < 1 ? 1 : (value > max ? max : value); }
};

// ---- Wi-Fi (1792..1943)
struct CWiFiData
{
    bool m_ExtEnable = false, m_ExtSpecified = false, m_ExtStatic = false;
    // The unit marks "Specified network" and "Static connection" as in effect (bit 7 of
    // the flags). Without the mark it reads neither choice, and whatever is written into
    // their bits reads back as not chosen: the page offers neither.
    bool m_ChoicesKept = false;
    std::uint32_t m_StaticIP = 0, m_StaticMask = 0, m_StaticGateway = 0, m_StaticDNS = 0;
    DBString m_ExtSSID, m_ExtKey;
    bool m_IntEnable = false;
    DBString m_IntSSID, m_IntKey;
    int m_Channel = 1;

    // True when the channel was out of 1..14 and repaired (the flags byte then becomes 0 in
    // the image at once).
    bool Load(CLBNVRAM& image);
    int Check() const;
    void Store(CLBNVRAM& image) const;
};

struct CWiFiStatus
{
    static const char* const s_NameSTATION[7];

    int m_ModuleKind = 255;
    unsigned char m_Version[3] = {};
    int m_ModeSTA = 0;
    int m_ConnState = 0;
    std::uint32_t m_StatusIP = 0, m_StatusMask = 0, m_StatusGateway = 0;
    unsigned char m_MAC[6] = {};
    int m_RSSI = 0;
    DBString m_NetName;
    DBString m_ModuleText, m_ModeText, m_ConnText, m_MACText, m_RSSIText, m_Title;

    void Decode(const unsigned char* data, int n);
    void MakeTexts();
};

// The key rules of connections through the cloud with a unit's key: 0 when the text passes,
// IDS_NO_KEY for an empty text, IDS_KEY_RULES for one that breaks a rule.
int CheckKeyRules(const DBString& key);
// The message of the key rules (texts 10127..10131 in one).
DBString KeyRulesText();
