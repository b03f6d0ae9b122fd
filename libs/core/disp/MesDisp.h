#pragma once
// CMesDisp: one message of the client-server (Disp) protocol.
//
// Wire form, little-endian, no padding:
//   0  u16  length of the whole message, these two bytes included (at most 490)
//   2  u8   type, 1..86
//   3  ...  the fields of the type
// A message of length 2 has no type: it is an empty placeholder that packet readers skip.
//
// Builders (Create_*) clear the message and write one type; they return false when the
// message would pass 490 bytes or an argument cannot be carried (a negative count, a
// block without data, a count above its field's limit). Readers (Parse_*) first reset
// their outputs, then read in wire order; they return false on another type, a short
// message, a count that runs past the end or past the caller's capacity. Nothing here
// throws or logs. Bytes after the last field of a type are ignored by its reader.
//
// Dates travel as OLE automation dates (f64), converted with the class-wide settings
// s_ConvertToUTC and s_Bias, which a client sets once after login from the server's
// configuration parameters.

#include <atomic>
#include <cstdint>

#include "base/DBGUID.h"
#include "base/DBTime.h"
#include "bus/SostDev.h"
#include "text/DBString.h"

class CPackV7;

class CMesDisp
{
public:
    using u8 = std::uint8_t;

    static constexpr int MaxLen = 490;  // longest message, length field included
    static constexpr int HeadLen = 3;   // length field and type byte

    // Message types; each value is mes followed by the type's name.
    enum typMes : u8
    {
        mesNone = 0,
        mesGetNode = 1,
        mesNode = 2,
        mesSetGGS = 3,
        mesStatGGS = 4,
        mesGetParCfg = 5,
        mesParCfg = 6,
        mesEvent = 7,
        mesNotif = 8,
        mesRefresh = 9,
        mesSubscDial = 10,
        mesGetGroupErr = 11,
        mesGroupErr = 12,
        mesOpenScanState = 13,
        mesGetNextState = 14,
        mesNextState = 15,
        mesGetStateCar = 16,
        mesStateCar = 17,
        mesCleanErr = 18,
        mesMngOutput = 19,
        mesGradOff = 20,
        mesTestGGS = 21,
        mesSuspend = 22,
        mesOpenLog = 23,
        mesStateOpenLog = 24,
        mesGetEventLog = 25,
        mesCloseLog = 26,
        mesCloseLink = 27,
        mesOpenLinkEx = 28,
        mesGetConfig = 29,
        mesConfig = 30,
        mesGetTypLU = 31,
        mesTypLU = 32,
        mesOpenStatist = 33,
        mesStateOpenStatist = 34,
        mesGetStatist = 35,
        mesStatist = 36,
        mesCloseStatist = 37,
        mesOpenErr = 38,
        mesStateOpenErr = 39,
        mesGetErr = 40,
        mesErr = 41,
        mesStateErr = 42,
        mesCloseErr = 43,
        mesSendMsg = 44,
        mesSubscMsg = 45,
        mesMsg = 46,
        mesGetParamStatict = 47,
        mesParamStatict = 48,
        mesExecution = 49,
        mesBegExecution = 50,
        mesEndExecution = 51,
        mesChangeUser = 52,
        mesResChangeUser = 53,
        mesSetMultiGGS = 54,
        mesStatMultiGGS = 55,
        mesVoice = 56,
        mesGetStatLUNode = 57,
        mesStatLUNode = 58,
        mesRefreshLU = 59,
        mesSelSaveVoice = 60,
        mesParSaveVoice = 61,
        mesGetSaveVoice = 62,
        mesReConnect = 63,
        mesParReConnect = 64,
        mesAcceptProfil = 65,
        mesGetProfil = 66,
        mesProfil = 67,
        mesProfilProcessed = 68,
        mesAcceptStruct = 69,
        mesGetStruct = 70,
        mesStruct = 71,
        mesStructAccepted = 72,
        mesAcceptSQLAsk = 73,
        mesGetSQLAsk = 74,
        mesFragSQLAsk = 75,
        mesAcceptSQLAnsw = 76,
        mesGetSQLAnsw = 77,
        mesFragSQLAnsw = 78,
        mesExecuteAsk = 79,
        mesTCPData = 80,
        mesConfTCPData = 81,
        mesTimeAndGUID = 82,
        mesClientStatus = 83,
        mesSendMsgV7 = 84,
        mesSubscMsgV7 = 85,
        mesMsgV7 = 86,
        mesLast = 86,
    };

    // Request kinds of remote SQL (AcceptSQLAsk).
    enum typAskSQL : u8
    {
        askNone = 0,
        askOpenSQLConn = 1,  // open the channel's database connection on the server
        askSelect = 2,       // a marshalled select of the client's database layer
        askGetSel = 3,       // the next rows of the open select
        askCancelSel = 4,    // cancel the open select
    };

    // Answer kinds of remote SQL (AcceptSQLAnsw): 0 is a failed request whose parts hold
    // the error text; any other value is a successful answer carrying data.
    enum typAnswSQL : u8
    {
        answError = 0,
        answData = 1,
    };

    // Data kinds of bulk transfers (TCPData); other values are carried as they stand.
    enum typTCPData : u8
    {
        tcpNone = 0,
        tcpStruct = 1,      // the structure document, to the client
        tcpStatus = 2,      // the lift status document, to the client
        tcpProfil = 3,      // a profile text, to the server
        tcpSaveStruct = 4,  // the edited structure document, to the server
    };

    // Client status of ClientStatus; carried as one byte, values are not interpreted.
    enum typClientStatus : u8
    {
        clientNone = 0,
    };

    // Date conversion on the wire, shared by every message of the program. Atomic: a
    // session's connecting thread sets them while other threads read messages.
    static std::atomic<bool> s_ConvertToUTC;
    static std::atomic<int> s_Bias;

    // ---------------------------------------------------------------- generic
    CMesDisp();
    CMesDisp(const CMesDisp&) = default;
    CMesDisp& operator=(const CMesDisp& other);  // copies the image, keeps the read position

    void Clear();                 // length 2, no type, image zeroed
    void SetTypMes(typMes t);     // clears, writes the type, length 3
    int TypMes() const;           // the type byte, 0 when the length is below 3
    bool IsValid() const;         // length >= 3 and type neither 0 nor 255
    int Len() const;              // the length field
    const u8* Data() const { return m_Data; }
    // Replaces the image by n raw bytes (2 <= n <= 490) and makes n the length, whatever
    // the first two bytes said; false (nothing changed) for another n or null data.
    bool Assign(const u8* data, int n);

    // Appending. Each fails, changing nothing, when the 490-byte limit would be passed.
    bool Add(const void* data, int n);  // null data: the length grows over the bytes there
    bool Add(const wchar_t* text);      // count byte and UTF-16LE units; null fails
    bool Add(const DBTime& t);          // OLE date

    // Reading from the read position.
    int FrsParse();                     // read position 3 and the type; 0 when length < 3
    bool Get(void* dst, int n);
    bool Get(DBString& text);
    bool Get(DBTime& t);                // false for a short field or the empty time
    int ReadPos() const { return m_Pos; }

    // Whether messages of this type carry a document, a profile, a password proof or
    // SQL, so that logs show only their type and length.
    static bool IsSecret(int type);
    // The type's name ("Config"), or null for a number outside 1..86.
    static const char* TypeName(int type);

    // ---------------------------------------------------- session, link, config
    bool Create_GetNode(int number, int kind, int index);
    bool Parse_GetNode(int& number, int& kind, int& index);
    bool Create_Node(int number, int kind, int index, int state, const wchar_t* name);
    bool Parse_Node(int& number, int& kind, int& index, int& state, DBString& name);
    bool Create_GetParCfg();
    bool Parse_GetParCfg();
    // clientKind < 0 leaves the client kind out.
    bool Create_GetParCfgEx(const wchar_t* name, int clientKind);
    bool Parse_GetParCfgEx(DBString& name, int& clientKind);
    bool Create_ParCfg(int lifts, unsigned crc, int flags, int bias, int count, const int* list);
    bool Parse_ParCfg(int& lifts, unsigned& crc, int& flags, int& bias, int& count, int* list, int capacity);
    bool Create_CloseLink();
    bool Parse_CloseLink();
    // count: the total number of values (at least 3), or negative for the first three only.
    bool Create_OpenLinkEx(int count, const unsigned* values, int number, unsigned number2);
    bool Parse_OpenLinkEx(int& count, unsigned* values, int capacity, int& number, unsigned& number2);
    bool Create_GetConfig(int part);  // -1 leaves the part out
    bool Parse_GetConfig(int& part);  // -1 when absent
    bool Create_Config(int part, int parts, const wchar_t* text);
    bool Parse_Config(int& part, int& parts, DBString& text);
    bool Create_Execution();
    bool Parse_Execution();
    bool Create_BegExecution();
    bool Parse_BegExecution();
    bool Create_EndExecution();
    bool Parse_EndExecution();
    bool Create_ChangeUser(int count, const u8* block);
    bool Parse_ChangeUser(int& count, u8* block, int capacity);
    bool Create_ResChangeUser(int result);
    bool Parse_ResChangeUser(int& result);
    bool Create_ReConnect();
    bool Parse_ReConnect();
    bool Create_ParReConnect(int number, int number2, int count, const int* list);
    bool Parse_ParReConnect(int& number, int& number2, int& count, int* list, int capacity);
    bool Create_AcceptProfil(int parts, int profile);
    bool Parse_AcceptProfil(int& parts, int& profile);
    bool Create_GetProfil(int part);  // -1 leaves the part out
    bool Parse_GetProfil(int& part);  // 0 when absent
    bool Create_Profil(int part, const wchar_t* text);
    bool Parse_Profil(int& part, DBString& text);
    bool Create_ProfilProcessed(int result);
    bool Parse_ProfilProcessed(int& result);  // 0 when absent
    bool Create_AcceptStruct(int parts);
    bool Parse_AcceptStruct(int& parts);
    bool Create_GetStruct(int part);  // -1 leaves the part out
    bool Parse_GetStruct(int& part);  // 0 when absent
    bool Create_Struct(int part, const wchar_t* text);
    bool Parse_Struct(int& part, DBString& text);
    bool Create_StructAccepted(int result);
    bool Parse_StructAccepted(int& result);  // 0 when absent
    bool Create_TimeAndGUID(long time, DBGUID guid);
    bool Parse_TimeAndGUID(long& time, DBGUID& guid);
    bool Create_ClientStatus(typClientStatus status);
    bool Parse_ClientStatus(typClientStatus& status);

    // -------------------------------------------- lift events, states, commands
    bool Create_SetGGS(int lift, int value, int value2);
    bool Parse_SetGGS(int& lift, int& value, int& value2);
    bool Create_StatGGS(int lift, int value, int value2);
    bool Parse_StatGGS(int& lift, int& value, int& value2);
    bool Create_SetMultiGGS(int lift, int value, int value2);
    bool Parse_SetMultiGGS(int& lift, int& value, int& value2);
    bool Create_StatMultiGGS(int lift, int value, int value2);
    bool Parse_StatMultiGGS(int& lift, int& value, int& value2);
    bool Create_Event(int record, unsigned long long codEvent, int codLift, DBTime time, int flags, int extra,
                      int icon, int num, int tbl, int keySrv, const CSostDev& state, const wchar_t* name);
    bool Parse_Event(int& record, unsigned long long& codEvent, int& codLift, DBTime& time, int& flags, int& extra,
                     int& icon, int& num, int& tbl, int& keySrv, CSostDev& state, DBString& name);
    bool Create_Notif(int typ, int cod, int count, const u8* data);
    bool Parse_Notif(int& typ, int& cod, int& count, u8* data, int capacity);
    bool Create_Refresh();
    bool Parse_Refresh();
    bool Create_SubscDial(int lift, int stop);
    bool Parse_SubscDial(int& lift, int& stop);
    bool Create_GetGroupErr(int group);
    bool Parse_GetGroupErr(int& group);
    bool Create_GroupErr(int group, int state);
    bool Parse_GroupErr(int& group, int& state);
    bool Create_OpenScanState(int lift);
    bool Parse_OpenScanState(int& lift);
    bool Create_GetNextState(int lift);
    bool Parse_GetNextState(int& lift);
    bool Create_NextState(int lift, int end, int bit, int group, const wchar_t* name);
    bool Parse_NextState(int& lift, int& end, int& bit, int& group, DBString& name);
    bool Create_GetStateCar(int lift);
    bool Parse_GetStateCar(int& lift);
    bool Create_StateCar(int lift, const wchar_t* text, DBTime first, DBTime second);
    bool Parse_StateCar(int& lift, DBString& text, DBTime& first, DBTime& second);
    bool Create_CleanErr(int lift);
    bool Parse_CleanErr(int& lift);
    bool Create_MngOutput(int lift, int on, int count, const u8* data);
    bool Parse_MngOutput(int& lift, int& on, int& count, u8* data, int capacity);
    bool Create_GradOff(int lift);
    bool Parse_GradOff(int& lift);
    bool Create_TestGGS(int lift);
    bool Parse_TestGGS(int& lift);
    bool Create_Suspend(int lift);
    bool Parse_Suspend(int& lift);
    bool Create_RefreshLU(int lift);
    bool Parse_RefreshLU(int& lift);
    bool Create_GetTypLU(int lift);
    bool Parse_GetTypLU(int& lift);
    bool Create_TypLU(int lift, const wchar_t* type);
    bool Parse_TypLU(int& lift, DBString& type);
    bool Create_GetStatLUNode(int node, int selector, int number);
    bool Parse_GetStatLUNode(int& node, int& selector, int& number);  // number 0 when absent
    bool Create_StatLUNode(int node, int selector, int v1, int v2, int v3, int v4, int v5, int v6, int v7);
    bool Parse_StatLUNode(int& node, int& selector, int& v1, int& v2, int& v3, int& v4, int& v5, int& v6,
                          int& v7);

    // ------------------------------------- journal, drive statistics, check points
    // selector -1 travels as 255 and reads back as -1.
    bool Create_OpenLog(DBTime start, DBTime end, int lift, int number, int number2, int selector, int value,
                        int number3, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3);
    bool Parse_OpenLog(DBTime& start, DBTime& end, int& lift, int& number, int& number2, int& selector,
                       int& value, int& number3, DBString& text1, DBString& text2, DBString& text3);
    bool Create_StateOpenLog(int result, int count);
    bool Parse_StateOpenLog(int& result, int& count);
    bool Create_GetEventLog(int record);
    bool Parse_GetEventLog(int& record);
    bool Create_CloseLog();
    bool Parse_CloseLog();
    bool Create_OpenStatist(int lift, DBTime start, DBTime end);
    bool Parse_OpenStatist(int& lift, DBTime& start, DBTime& end);
    bool Create_StateOpenStatist(int result, int count);
    bool Parse_StateOpenStatist(int& result, int& count);
    bool Create_GetStatist(int record, int lift);
    bool Parse_GetStatist(int& record, int& lift);
    bool Create_Statist(int record, int lift, int value, DBTime time, int numOnMain, int timOnMain, int numOnDoor,
                        int timOnDoor);
    bool Parse_Statist(int& record, int& lift, int& value, DBTime& time, int& numOnMain, int& timOnMain,
                       int& numOnDoor, int& timOnDoor);
    bool Create_CloseStatist();
    bool Parse_CloseStatist();
    bool Create_OpenErr(int lift, DBTime start, DBTime end);
    bool Parse_OpenErr(int& lift, DBTime& start, DBTime& end);
    bool Create_StateOpenErr(int result, int count);
    bool Parse_StateOpenErr(int& result, int& count);
    bool Create_GetErr(int record, int lift);
    bool Parse_GetErr(int& record, int& lift);
    bool Create_Err(int record, int lift, int value, int value2, DBTime time, int count, const u8* data);
    bool Parse_Err(int& record, int& lift, int& value, int& value2, DBTime& time, int& count, u8* data,
                   int capacity);
    bool Create_StateErr(int number, int number2, int number3);
    bool Parse_StateErr(int& number, int& number2, int& number3);
    bool Create_CloseErr();
    bool Parse_CloseErr();
    bool Create_GetParamStatict(int lift);
    bool Parse_GetParamStatict(int& lift);
    bool Create_ParamStatict(int lift, DBTime first, double interval);
    bool Parse_ParamStatict(int& lift, DBTime& first, double& interval);

    // ------------------------------------------ unit traffic, voice, conversations
    bool Create_SendMsg(int destination, u8 kind, int count, const u8* data);
    bool Parse_SendMsg(int& destination, u8& kind, int& count, u8* data, int capacity);
    bool Create_SubscMsg(int lift, int on);
    bool Parse_SubscMsg(int& lift, int& on);
    bool Create_SubscMsgV7(int lift, int on);
    bool Parse_SubscMsgV7(int& lift, int& on);
    bool Create_Msg(int lift, int count, const u8* data);
    bool Parse_Msg(int& lift, int& count, u8* data, int capacity);
    bool Create_Voice(int lift, int kind, int count, const u8* data);
    bool Parse_Voice(int& lift, int& kind, int& count, u8* data, int capacity);
    bool Create_VoiceExt(int lift, int kind, int count, const u8* data, int status, DBGUID conversation);
    bool Parse_VoiceExt(int& lift, int& kind, int& count, u8* data, int capacity, int& status,
                        DBGUID& conversation);
    bool Create_SelSaveVoice(DBTime start, DBTime end, int lift, int number);
    bool Parse_SelSaveVoice(DBTime& start, DBTime& end, int& lift, int& number);
    bool Create_ParSaveVoice(int record, DBTime start, int value, int value2, int packs);
    bool Parse_ParSaveVoice(int& record, DBTime& start, int& value, int& value2, int& packs);
    bool Create_GetSaveVoice(int record, u8 purpose);
    bool Parse_GetSaveVoice(int& record, u8& purpose);
    // V7 payload messages in their raw form: the V7 packet type and the payload after its
    // 13-byte header (at most 479 bytes built; at most 1024 accepted on reading).
    static constexpr int MaxV7Payload = 479;
    static constexpr int MaxV7PayloadRead = 1024;
    bool Create_SendMsgV7(int destination, int value, int typePack, int count, const u8* payload);
    bool Parse_SendMsgV7(int& destination, int& value, int& typePack, int& count, u8* payload, int capacity);
    bool Create_MsgV7(int destination, int value, int typePack, int count, const u8* payload);
    bool Parse_MsgV7(int& destination, int& value, int& typePack, int& count, u8* payload, int capacity);
    // The same from and into a V7 packet: only data-class packets of at most 492 bytes
    // (header and payload) are taken; a refused packet leaves the message as it was. The
    // readers rebuild the packet with CPackV7::SetData and return its result.
    static constexpr int MaxV7Pack = 492;
    bool Create_SendMsgV7(int destination, int value, const CPackV7& packet);
    bool Parse_SendMsgV7(int& destination, int& value, CPackV7& packet);
    bool Create_MsgV7(int destination, int value, const CPackV7& packet);
    bool Parse_MsgV7(int& destination, int& value, CPackV7& packet);

    // ---------------------------------------------------- remote SQL, bulk transfers
    static constexpr int MaxSQLFirst = 482;  // first part in AcceptSQLAsk / AcceptSQLAnsw
    static constexpr int MaxSQLFrag = 483;   // one FragSQLAsk / FragSQLAnsw part
    bool Create_AcceptSQLAsk(int channel, typAskSQL kind, int parts, int count, const u8* data);
    bool Parse_AcceptSQLAsk(int& channel, typAskSQL& kind, int& parts, int& count, u8* data, int capacity);
    bool Create_AcceptSQLAnsw(int channel, typAnswSQL kind, int parts, int count, const u8* data);
    bool Parse_AcceptSQLAnsw(int& channel, typAnswSQL& kind, int& parts, int& count, u8* data, int capacity);
    bool Create_GetSQLAsk(int channel, int part);  // part < 0 leaves it out
    bool Parse_GetSQLAsk(int& channel, int& part);  // 0 when absent
    bool Create_GetSQLAnsw(int channel, int part);
    bool Parse_GetSQLAnsw(int& channel, int& part);
    bool Create_FragSQLAsk(int channel, int part, int count, const u8* data);
    bool Parse_FragSQLAsk(int& channel, int& part, int& count, u8* data, int capacity);
    bool Create_FragSQLAnsw(int channel, int part, int count, const u8* data);
    bool Parse_FragSQLAnsw(int& channel, int& part, int& count, u8* data, int capacity);
    bool Create_ExecuteAsk(int channel);
    bool Parse_ExecuteAsk(int& channel);
    bool Create_TCPData(DBGUID transfer, typTCPData kind, int size, int extra);
    bool Parse_TCPData(DBGUID& transfer, typTCPData& kind, int& size, int& extra);  // extra 0 when absent
    bool Create_ConfTCPData(DBGUID transfer, int result, int number);
    bool Parse_ConfTCPData(DBGUID& transfer, int& result, int& number);  // 0 and 0 when absent

private:
    friend class CPackDisp;

    void SetLen(int n);
    bool Start(typMes t);  // reader step: read position past the type, type must be t

    // Field writers (little-endian); each fails when the field does not fit.
    bool PutU8(int v);
    bool PutU16(int v);
    bool PutI32(int v);
    bool PutU64(unsigned long long v);
    bool PutF64(double v);
    bool PutGUID(const DBGUID& g);
    bool PutBlock8(int count, const u8* data);   // u8 count, then the bytes (count 0..255)
    bool PutBlock16(int count, const u8* data);  // u16 count, then the bytes
    bool PutList(int count, const int* list);    // u8 count, then count i32

    // Field readers; each fails, leaving the output alone, when the field is not wholly there.
    bool GetU8(int& v);
    bool GetU16(int& v);
    bool GetI32(int& v);
    bool GetU32(unsigned& v);
    bool GetU64(unsigned long long& v);
    bool GetF64(double& v);
    bool GetGUID(DBGUID& g);
    bool GetBlock8(int& count, u8* data, int capacity);
    bool GetBlock16(int& count, u8* data, int capacity, int limit);
    bool Remains(int n) const { return m_Pos + n <= Len(); }

    // Shared layouts of several types.
    bool CreateEmpty(typMes t);
    bool ParseEmpty(typMes t);
    bool CreateI32(typMes t, int v);
    bool ParseI32(typMes t, int& v);
    bool CreateI32x2(typMes t, int a, int b);
    bool ParseI32x2(typMes t, int& a, int& b);
    bool CreateI32U8(typMes t, int a, int b);
    bool ParseI32U8(typMes t, int& a, int& b);
    bool CreateI32U8U8(typMes t, int a, int b, int c);
    bool ParseI32U8U8(typMes t, int& a, int& b, int& c);
    bool CreateOptI16(typMes t, int v);
    bool ParseOptI16(typMes t, int& v, int absent);
    bool CreateI16Text(typMes t, int part, const wchar_t* text);
    bool ParseI16Text(typMes t, int& part, DBString& text);
    bool CreateI32Dates(typMes t, int lift, const DBTime& a, const DBTime& b);
    bool ParseI32Dates(typMes t, int& lift, DBTime& a, DBTime& b);
    bool CreateI32U8Block(typMes t, int a, int b, int count, const u8* data);
    bool ParseI32U8Block(typMes t, int& a, int& b, int& count, u8* data, int capacity);
    bool CreateV7(typMes t, int destination, int value, int typePack, int count, const u8* payload);
    bool ParseV7(typMes t, int& destination, int& value, int& typePack, int& count, u8* payload, int capacity);
    bool CreateV7Pack(typMes t, int destination, int value, const CPackV7& packet);
    bool ParseV7Pack(typMes t, int& destination, int& value, CPackV7& packet);
    bool CreateSQLAccept(typMes t, int channel, int kind, int parts, int count, const u8* data);
    bool ParseSQLAccept(typMes t, int& channel, int& kind, int& parts, int& count, u8* data, int capacity);
    bool CreateSQLGet(typMes t, int channel, int part);
    bool ParseSQLGet(typMes t, int& channel, int& part);
    bool CreateSQLFrag(typMes t, int channel, int part, int count, const u8* data);
    bool ParseSQLFrag(typMes t, int& channel, int& part, int& count, u8* data, int capacity);

    u8 m_Data[MaxLen];
    int m_Pos = 0;
};
