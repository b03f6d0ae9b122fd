// Builders and readers of the 86 message types. Types that share a layout go through one
// of the shared helpers of CMesDisp; the others are written out field by field.
#include "disp/MesDisp.h"

#include <algorithm>

// ======================================================= session, link, config

bool CMesDisp::Create_GetNode(int number, int kind, int index)
{
    SetTypMes(mesGetNode);
    return PutI32(number) && PutU8(kind) && (index == -1 || PutU16(index));
}

bool CMesDisp::Parse_GetNode(int& number, int& kind, int& index)
{
    number = kind = 0;
    index = -1;
    if (!Start(mesGetNode) || !GetI32(number) || !GetU8(kind))
        return false;
    GetU16(index);
    return true;
}

bool CMesDisp::Create_Node(int number, int kind, int index, int state, const wchar_t* name)
{
    SetTypMes(mesNode);
    return PutI32(number) && PutU8(kind) && PutU16(index) && PutU8(state) && Add(name);
}

bool CMesDisp::Parse_Node(int& number, int& kind, int& index, int& state, DBString& name)
{
    number = kind = index = state = 0;
    name.clear();
    return Start(mesNode) && GetI32(number) && GetU8(kind) && GetU16(index) && GetU8(state) && Get(name);
}

bool CMesDisp::Create_GetParCfg() { return CreateEmpty(mesGetParCfg); }
bool CMesDisp::Parse_GetParCfg() { return ParseEmpty(mesGetParCfg); }

bool CMesDisp::Create_GetParCfgEx(const wchar_t* name, int clientKind)
{
    SetTypMes(mesGetParCfg);
    return Add(name) && (clientKind < 0 || PutU8(clientKind));
}

bool CMesDisp::Parse_GetParCfgEx(DBString& name, int& clientKind)
{
    name.clear();
    clientKind = 0;
    if (!Start(mesGetParCfg))
        return false;
    // The name and the client kind are both optional: the type alone is enough.
    DBString text;
    if (Get(text))
    {
        name = text;
        GetU8(clientKind);
    }
    return true;
}

bool CMesDisp::Create_ParCfg(int lifts, unsigned crc, int flags, int bias, int count, const int* list)
{
    SetTypMes(mesParCfg);
    if (count < 0 || count > 118)
        return false;
    return PutU16(lifts) && PutI32(static_cast<int>(crc)) && PutI32(flags) && PutI32(bias) && PutList(count, list);
}

bool CMesDisp::Parse_ParCfg(int& lifts, unsigned& crc, int& flags, int& bias, int& count, int* list, int capacity)
{
    lifts = flags = bias = count = 0;
    crc = 0;
    if (!Start(mesParCfg) || !GetU16(lifts) || !GetU32(crc))
        return false;
    if (!GetI32(flags) || !GetI32(bias))
        return true;
    int n = 0;
    if (!GetU8(n))
        return true;
    if (n > capacity || !Remains(4 * n) || (n > 0 && list == nullptr))
        return false;
    for (int i = 0; i < n; ++i)
        GetI32(list[i]);
    count = n;
    return true;
}

bool CMesDisp::Create_CloseLink() { return CreateEmpty(mesCloseLink); }
bool CMesDisp::Parse_CloseLink() { return ParseEmpty(mesCloseLink); }

bool CMesDisp::Create_OpenLinkEx(int count, const unsigned* values, int number, unsigned number2)
{
    SetTypMes(mesOpenLinkEx);
    if (values == nullptr || (count >= 0 && count < 3) || count - 3 > 117)
        return false;
    for (int i = 0; i < 3; ++i)
        PutI32(static_cast<int>(values[i]));
    PutU16(number);
    PutI32(static_cast<int>(number2));
    if (count < 0)
        return true;
    if (!PutU8(count - 3))
        return false;
    for (int i = 3; i < count; ++i)
        if (!PutI32(static_cast<int>(values[i])))
            return false;
    return true;
}

bool CMesDisp::Parse_OpenLinkEx(int& count, unsigned* values, int capacity, int& number, unsigned& number2)
{
    count = number = 0;
    number2 = 0;
    if (!Start(mesOpenLinkEx) || values == nullptr || capacity < 3)
        return false;
    unsigned first[3] = {};
    for (auto& v : first)
        if (!GetU32(v))
            return false;
    std::copy(first, first + 3, values);
    count = 3;
    if (!GetU16(number) || !GetU32(number2))
        return false;
    int n = 0;
    if (!GetU8(n))
        return true;
    if (!Remains(4 * n))
        return false;
    const int take = std::min(n, capacity - 3);
    for (int i = 0; i < take; ++i)
        GetU32(values[3 + i]);
    count = 3 + take;
    return true;
}

bool CMesDisp::Create_GetConfig(int part) { return CreateOptI16(mesGetConfig, part); }
bool CMesDisp::Parse_GetConfig(int& part) { return ParseOptI16(mesGetConfig, part, -1); }

bool CMesDisp::Create_Config(int part, int parts, const wchar_t* text)
{
    SetTypMes(mesConfig);
    return PutU16(part) && PutU16(parts) && Add(text);
}

bool CMesDisp::Parse_Config(int& part, int& parts, DBString& text)
{
    part = parts = 0;
    text.clear();
    return Start(mesConfig) && GetU16(part) && GetU16(parts) && Get(text);
}

bool CMesDisp::Create_Execution() { return CreateEmpty(mesExecution); }
bool CMesDisp::Parse_Execution() { return ParseEmpty(mesExecution); }
bool CMesDisp::Create_BegExecution() { return CreateEmpty(mesBegExecution); }
bool CMesDisp::Parse_BegExecution() { return ParseEmpty(mesBegExecution); }
bool CMesDisp::Create_EndExecution() { return CreateEmpty(mesEndExecution); }
bool CMesDisp::Parse_EndExecution() { return ParseEmpty(mesEndExecution); }

bool CMesDisp::Create_ChangeUser(int count, const u8* block)
{
    SetTypMes(mesChangeUser);
    return PutBlock8(count, block);
}

bool CMesDisp::Parse_ChangeUser(int& count, u8* block, int capacity)
{
    count = 0;
    return Start(mesChangeUser) && GetBlock8(count, block, capacity);
}

bool CMesDisp::Create_ResChangeUser(int result)
{
    SetTypMes(mesResChangeUser);
    return PutU8(result);
}

bool CMesDisp::Parse_ResChangeUser(int& result)
{
    result = 0;
    return Start(mesResChangeUser) && GetU8(result);
}

bool CMesDisp::Create_ReConnect() { return CreateEmpty(mesReConnect); }
bool CMesDisp::Parse_ReConnect() { return ParseEmpty(mesReConnect); }

bool CMesDisp::Create_ParReConnect(int number, int number2, int count, const int* list)
{
    SetTypMes(mesParReConnect);
    if (count < 0 || count > 120)
        return false;
    return PutU16(number) && PutI32(number2) && PutList(count, list);
}

bool CMesDisp::Parse_ParReConnect(int& number, int& number2, int& count, int* list, int capacity)
{
    number = number2 = count = 0;
    int n = 0;
    if (!Start(mesParReConnect) || !GetU16(number) || !GetI32(number2) || !GetU8(n))
        return false;
    if (!Remains(4 * n))
        return false;
    const int take = std::max(0, std::min(n, capacity));
    if (take > 0 && list == nullptr)
        return false;
    for (int i = 0; i < take; ++i)
        GetI32(list[i]);
    count = take;
    return true;
}

bool CMesDisp::Create_AcceptProfil(int parts, int profile)
{
    SetTypMes(mesAcceptProfil);
    return PutU16(parts) && PutU8(profile);
}

bool CMesDisp::Parse_AcceptProfil(int& parts, int& profile)
{
    parts = profile = 0;
    return Start(mesAcceptProfil) && GetU16(parts) && GetU8(profile);
}

bool CMesDisp::Create_GetProfil(int part) { return CreateOptI16(mesGetProfil, part); }
bool CMesDisp::Parse_GetProfil(int& part) { return ParseOptI16(mesGetProfil, part, 0); }
bool CMesDisp::Create_Profil(int part, const wchar_t* text) { return CreateI16Text(mesProfil, part, text); }
bool CMesDisp::Parse_Profil(int& part, DBString& text) { return ParseI16Text(mesProfil, part, text); }
bool CMesDisp::Create_ProfilProcessed(int result) { return CreateOptI16(mesProfilProcessed, result); }
bool CMesDisp::Parse_ProfilProcessed(int& result) { return ParseOptI16(mesProfilProcessed, result, 0); }

bool CMesDisp::Create_AcceptStruct(int parts)
{
    SetTypMes(mesAcceptStruct);
    return PutU16(parts);
}

bool CMesDisp::Parse_AcceptStruct(int& parts)
{
    parts = 0;
    return Start(mesAcceptStruct) && GetU16(parts);
}

bool CMesDisp::Create_GetStruct(int part) { return CreateOptI16(mesGetStruct, part); }
bool CMesDisp::Parse_GetStruct(int& part) { return ParseOptI16(mesGetStruct, part, 0); }
bool CMesDisp::Create_Struct(int part, const wchar_t* text) { return CreateI16Text(mesStruct, part, text); }
bool CMesDisp::Parse_Struct(int& part, DBString& text) { return ParseI16Text(mesStruct, part, text); }
bool CMesDisp::Create_StructAccepted(int result) { return CreateOptI16(mesStructAccepted, result); }
bool CMesDisp::Parse_StructAccepted(int& result) { return ParseOptI16(mesStructAccepted, result, 0); }

bool CMesDisp::Create_TimeAndGUID(long time, DBGUID guid)
{
    SetTypMes(mesTimeAndGUID);
    const auto t = static_cast<unsigned long long>(time);
    return PutI32(static_cast<int>(t & 0xFFFFFFFFu)) && PutU8(static_cast<int>((t >> 32) & 0xFF)) && PutGUID(guid);
}

bool CMesDisp::Parse_TimeAndGUID(long& time, DBGUID& guid)
{
    time = 0;
    guid = DBGUID();
    unsigned low = 0;
    int high = 0;
    if (!Start(mesTimeAndGUID) || !GetU32(low) || !GetU8(high))
        return false;
    time = static_cast<long>((static_cast<unsigned long long>(high) << 32) | low);
    return GetGUID(guid);
}

bool CMesDisp::Create_ClientStatus(typClientStatus status)
{
    SetTypMes(mesClientStatus);
    return PutU8(status);
}

bool CMesDisp::Parse_ClientStatus(typClientStatus& status)
{
    status = clientNone;
    int v = 0;
    if (!Start(mesClientStatus) || !GetU8(v))
        return false;
    status = static_cast<typClientStatus>(v);
    return true;
}

// ================================================= lift events, states, commands

bool CMesDisp::Create_SetGGS(int lift, int value, int value2) { return CreateI32U8U8(mesSetGGS, lift, value, value2); }
bool CMesDisp::Parse_SetGGS(int& lift, int& value, int& value2) { return ParseI32U8U8(mesSetGGS, lift, value, value2); }
bool CMesDisp::Create_StatGGS(int lift, int value, int value2) { return CreateI32U8U8(mesStatGGS, lift, value, value2); }
bool CMesDisp::Parse_StatGGS(int& lift, int& value, int& value2) { return ParseI32U8U8(mesStatGGS, lift, value, value2); }
bool CMesDisp::Create_SetMultiGGS(int lift, int value, int value2)
{
    return CreateI32U8U8(mesSetMultiGGS, lift, value, value2);
}
bool CMesDisp::Parse_SetMultiGGS(int& lift, int& value, int& value2)
{
    return ParseI32U8U8(mesSetMultiGGS, lift, value, value2);
}
bool CMesDisp::Create_StatMultiGGS(int lift, int value, int value2)
{
    return CreateI32U8U8(mesStatMultiGGS, lift, value, value2);
}
bool CMesDisp::Parse_StatMultiGGS(int& lift, int& value, int& value2)
{
    return ParseI32U8U8(mesStatMultiGGS, lift, value, value2);
}

namespace {
constexpr int kMaxStateBytes = 64;
}

bool CMesDisp::Create_Event(int record, unsigned long long codEvent, int codLift, DBTime time, int flags, int extra,
                            int icon, int num, int tbl, int keySrv, const CSostDev& state, const wchar_t* name)
{
    SetTypMes(mesEvent);
    u8 sost[kMaxStateBytes] = {};
    const int n = state.GetData(sost, kMaxStateBytes);
    return PutI32(record) && PutU64(codEvent) && PutI32(codLift) && Add(time) && PutI32(flags) && PutU8(extra) &&
           PutU8(icon) && PutU8(num) && PutU8(tbl) && PutU16(keySrv) && PutBlock8(n, sost) && Add(name);
}

bool CMesDisp::Parse_Event(int& record, unsigned long long& codEvent, int& codLift, DBTime& time, int& flags,
                           int& extra, int& icon, int& num, int& tbl, int& keySrv, CSostDev& state, DBString& name)
{
    record = codLift = flags = extra = icon = num = tbl = keySrv = 0;
    codEvent = 0;
    time = DBTime();
    state.Clear();
    name.clear();
    u8 sost[kMaxStateBytes] = {};
    int n = 0;
    if (!Start(mesEvent) || !GetI32(record) || !GetU64(codEvent) || !GetI32(codLift) || !Get(time) ||
        !GetI32(flags) || !GetU8(extra) || !GetU8(icon) || !GetU8(num) || !GetU8(tbl) || !GetU16(keySrv) ||
        !GetBlock8(n, sost, kMaxStateBytes) || !Get(name))
        return false;
    if (n > 0)
        state.SetData(sost, n);
    return true;
}

bool CMesDisp::Create_Notif(int typ, int cod, int count, const u8* data)
{
    SetTypMes(mesNotif);
    return PutI32(typ) && PutI32(cod) && PutBlock8(count, data);
}

bool CMesDisp::Parse_Notif(int& typ, int& cod, int& count, u8* data, int capacity)
{
    typ = cod = count = 0;
    return Start(mesNotif) && GetI32(typ) && GetI32(cod) && GetBlock8(count, data, capacity);
}

bool CMesDisp::Create_Refresh() { return CreateEmpty(mesRefresh); }
bool CMesDisp::Parse_Refresh() { return ParseEmpty(mesRefresh); }
bool CMesDisp::Create_SubscDial(int lift, int stop) { return CreateI32U8(mesSubscDial, lift, stop); }
bool CMesDisp::Parse_SubscDial(int& lift, int& stop) { return ParseI32U8(mesSubscDial, lift, stop); }
bool CMesDisp::Create_GetGroupErr(int group) { return CreateI32(mesGetGroupErr, group); }
bool CMesDisp::Parse_GetGroupErr(int& group) { return ParseI32(mesGetGroupErr, group); }
bool CMesDisp::Create_GroupErr(int group, int state) { return CreateI32x2(mesGroupErr, group, state); }
bool CMesDisp::Parse_GroupErr(int& group, int& state) { return ParseI32x2(mesGroupErr, group, state); }
bool CMesDisp::Create_OpenScanState(int lift) { return CreateI32(mesOpenScanState, lift); }
bool CMesDisp::Parse_OpenScanState(int& lift) { return ParseI32(mesOpenScanState, lift); }
bool CMesDisp::Create_GetNextState(int lift) { return CreateI32(mesGetNextState, lift); }
bool CMesDisp::Parse_GetNextState(int& lift) { return ParseI32(mesGetNextState, lift); }

bool CMesDisp::Create_NextState(int lift, int end, int bit, int group, const wchar_t* name)
{
    SetTypMes(mesNextState);
    return PutI32(lift) && PutU8(end) && PutU8(bit) && PutU8(group) && Add(name);
}

bool CMesDisp::Parse_NextState(int& lift, int& end, int& bit, int& group, DBString& name)
{
    lift = end = bit = group = 0;
    name.clear();
    return Start(mesNextState) && GetI32(lift) && GetU8(end) && GetU8(bit) && GetU8(group) && Get(name);
}

bool CMesDisp::Create_GetStateCar(int lift) { return CreateI32(mesGetStateCar, lift); }
bool CMesDisp::Parse_GetStateCar(int& lift) { return ParseI32(mesGetStateCar, lift); }

bool CMesDisp::Create_StateCar(int lift, const wchar_t* text, DBTime first, DBTime second)
{
    SetTypMes(mesStateCar);
    return PutI32(lift) && Add(text) && Add(first) && Add(second);
}

bool CMesDisp::Parse_StateCar(int& lift, DBString& text, DBTime& first, DBTime& second)
{
    lift = 0;
    text.clear();
    first = second = DBTime();
    if (!Start(mesStateCar) || !GetI32(lift) || !Get(text))
        return false;
    // The only reader that takes empty or missing dates.
    double d = 0;
    if (GetF64(d))
        first = DBTime(d, s_ConvertToUTC, s_Bias);
    if (GetF64(d))
        second = DBTime(d, s_ConvertToUTC, s_Bias);
    return true;
}

bool CMesDisp::Create_CleanErr(int lift) { return CreateI32(mesCleanErr, lift); }
bool CMesDisp::Parse_CleanErr(int& lift) { return ParseI32(mesCleanErr, lift); }

bool CMesDisp::Create_MngOutput(int lift, int on, int count, const u8* data)
{
    return CreateI32U8Block(mesMngOutput, lift, on, count, data);
}

bool CMesDisp::Parse_MngOutput(int& lift, int& on, int& count, u8* data, int capacity)
{
    return ParseI32U8Block(mesMngOutput, lift, on, count, data, capacity);
}

bool CMesDisp::Create_GradOff(int lift) { return CreateI32(mesGradOff, lift); }
bool CMesDisp::Parse_GradOff(int& lift) { return ParseI32(mesGradOff, lift); }
bool CMesDisp::Create_TestGGS(int lift) { return CreateI32(mesTestGGS, lift); }
bool CMesDisp::Parse_TestGGS(int& lift) { return ParseI32(mesTestGGS, lift); }
bool CMesDisp::Create_Suspend(int lift) { return CreateI32(mesSuspend, lift); }
bool CMesDisp::Parse_Suspend(int& lift) { return ParseI32(mesSuspend, lift); }
bool CMesDisp::Create_RefreshLU(int lift) { return CreateI32(mesRefreshLU, lift); }
bool CMesDisp::Parse_RefreshLU(int& lift) { return ParseI32(mesRefreshLU, lift); }
bool CMesDisp::Create_GetTypLU(int lift) { return CreateI32(mesGetTypLU, lift); }
bool CMesDisp::Parse_GetTypLU(int& lift) { return ParseI32(mesGetTypLU, lift); }

bool CMesDisp::Create_TypLU(int lift, const wchar_t* type)
{
    SetTypMes(mesTypLU);
    return PutI32(lift) && Add(type);
}

bool CMesDisp::Parse_TypLU(int& lift, DBString& type)
{
    lift = 0;
    type.clear();
    return Start(mesTypLU) && GetI32(lift) && Get(type);
}

bool CMesDisp::Create_GetStatLUNode(int node, int selector, int number)
{
    SetTypMes(mesGetStatLUNode);
    return PutI32(node) && PutU8(selector) && PutI32(number);
}

bool CMesDisp::Parse_GetStatLUNode(int& node, int& selector, int& number)
{
    node = selector = number = 0;
    if (!Start(mesGetStatLUNode) || !GetI32(node) || !GetU8(selector))
        return false;
    GetI32(number);
    return true;
}

bool CMesDisp::Create_StatLUNode(int node, int selector, int v1, int v2, int v3, int v4, int v5, int v6, int v7)
{
    SetTypMes(mesStatLUNode);
    return PutI32(node) && PutU8(selector) && PutI32(v1) && PutI32(v2) && PutI32(v3) && PutI32(v4) && PutI32(v5) &&
           PutI32(v6) && PutI32(v7);
}

bool CMesDisp::Parse_StatLUNode(int& node, int& selector, int& v1, int& v2, int& v3, int& v4, int& v5, int& v6,
                                int& v7)
{
    node = selector = v1 = v2 = v3 = v4 = v5 = v6 = v7 = 0;
    return Start(mesStatLUNode) && GetI32(node) && GetU8(selector) && GetI32(v1) && GetI32(v2) && GetI32(v3) &&
           GetI32(v4) && GetI32(v5) && GetI32(v6) && GetI32(v7);
}

// ============================================ journal, drive statistics, check points

bool CMesDisp::Create_OpenLog(DBTime start, DBTime end, int lift, int number, int number2, int selector, int value,
                              int number3, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3)
{
    SetTypMes(mesOpenLog);
    return Add(start) && Add(end) && PutI32(lift) && PutI32(number) && PutI32(number2) && PutU8(selector) &&
           PutU8(value) && PutU16(number3) && Add(text1) && Add(text2) && Add(text3);
}

bool CMesDisp::Parse_OpenLog(DBTime& start, DBTime& end, int& lift, int& number, int& number2, int& selector,
                             int& value, int& number3, DBString& text1, DBString& text2, DBString& text3)
{
    start = end = DBTime();
    lift = number = number2 = selector = value = number3 = 0;
    text1.clear();
    text2.clear();
    text3.clear();
    if (!Start(mesOpenLog) || !Get(start) || !Get(end) || !GetI32(lift) || !GetI32(number) || !GetI32(number2) ||
        !GetU8(selector))
        return false;
    if (selector == 255)
        selector = -1;
    if (!GetU8(value) || !GetU16(number3) || !Get(text1) || !Get(text2))
        return false;
    DBString third;
    if (Get(third))
        text3 = third;
    return true;
}

bool CMesDisp::Create_StateOpenLog(int result, int count) { return CreateI32x2(mesStateOpenLog, result, count); }
bool CMesDisp::Parse_StateOpenLog(int& result, int& count) { return ParseI32x2(mesStateOpenLog, result, count); }
bool CMesDisp::Create_GetEventLog(int record) { return CreateI32(mesGetEventLog, record); }
bool CMesDisp::Parse_GetEventLog(int& record) { return ParseI32(mesGetEventLog, record); }
bool CMesDisp::Create_CloseLog() { return CreateEmpty(mesCloseLog); }
bool CMesDisp::Parse_CloseLog() { return ParseEmpty(mesCloseLog); }

bool CMesDisp::Create_OpenStatist(int lift, DBTime start, DBTime end)
{
    return CreateI32Dates(mesOpenStatist, lift, start, end);
}

bool CMesDisp::Parse_OpenStatist(int& lift, DBTime& start, DBTime& end)
{
    return ParseI32Dates(mesOpenStatist, lift, start, end);
}

bool CMesDisp::Create_StateOpenStatist(int result, int count)
{
    return CreateI32x2(mesStateOpenStatist, result, count);
}

bool CMesDisp::Parse_StateOpenStatist(int& result, int& count)
{
    return ParseI32x2(mesStateOpenStatist, result, count);
}

bool CMesDisp::Create_GetStatist(int record, int lift) { return CreateI32x2(mesGetStatist, record, lift); }
bool CMesDisp::Parse_GetStatist(int& record, int& lift) { return ParseI32x2(mesGetStatist, record, lift); }

bool CMesDisp::Create_Statist(int record, int lift, int value, DBTime time, int numOnMain, int timOnMain,
                              int numOnDoor, int timOnDoor)
{
    SetTypMes(mesStatist);
    return PutI32(record) && PutI32(lift) && PutI32(value) && Add(time) && PutI32(numOnMain) && PutI32(timOnMain) &&
           PutI32(numOnDoor) && PutI32(timOnDoor);
}

bool CMesDisp::Parse_Statist(int& record, int& lift, int& value, DBTime& time, int& numOnMain, int& timOnMain,
                             int& numOnDoor, int& timOnDoor)
{
    record = lift = value = numOnMain = timOnMain = numOnDoor = timOnDoor = 0;
    time = DBTime();
    return Start(mesStatist) && GetI32(record) && GetI32(lift) && GetI32(value) && Get(time) && GetI32(numOnMain) &&
           GetI32(timOnMain) && GetI32(numOnDoor) && GetI32(timOnDoor);
}

bool CMesDisp::Create_CloseStatist() { return CreateEmpty(mesCloseStatist); }
bool CMesDisp::Parse_CloseStatist() { return ParseEmpty(mesCloseStatist); }
bool CMesDisp::Create_OpenErr(int lift, DBTime start, DBTime end) { return CreateI32Dates(mesOpenErr, lift, start, end); }
bool CMesDisp::Parse_OpenErr(int& lift, DBTime& start, DBTime& end) { return ParseI32Dates(mesOpenErr, lift, start, end); }
bool CMesDisp::Create_StateOpenErr(int result, int count) { return CreateI32x2(mesStateOpenErr, result, count); }
bool CMesDisp::Parse_StateOpenErr(int& result, int& count) { return ParseI32x2(mesStateOpenErr, result, count); }
bool CMesDisp::Create_GetErr(int record, int lift) { return CreateI32x2(mesGetErr, record, lift); }
bool CMesDisp::Parse_GetErr(int& record, int& lift) { return ParseI32x2(mesGetErr, record, lift); }

bool CMesDisp::Create_Err(int record, int lift, int value, int value2, DBTime time, int count, const u8* data)
{
    SetTypMes(mesErr);
    return PutI32(record) && PutI32(lift) && PutI32(value) && PutI32(value2) && Add(time) && PutBlock8(count, data);
}

bool CMesDisp::Parse_Err(int& record, int& lift, int& value, int& value2, DBTime& time, int& count, u8* data,
                         int capacity)
{
    record = lift = value = value2 = count = 0;
    time = DBTime();
    return Start(mesErr) && GetI32(record) && GetI32(lift) && GetI32(value) && GetI32(value2) && Get(time) &&
           GetBlock8(count, data, capacity);
}

bool CMesDisp::Create_StateErr(int number, int number2, int number3)
{
    SetTypMes(mesStateErr);
    return PutI32(number) && PutI32(number2) && PutI32(number3);
}

bool CMesDisp::Parse_StateErr(int& number, int& number2, int& number3)
{
    number = number2 = number3 = 0;
    return Start(mesStateErr) && GetI32(number) && GetI32(number2) && GetI32(number3);
}

bool CMesDisp::Create_CloseErr() { return CreateEmpty(mesCloseErr); }
bool CMesDisp::Parse_CloseErr() { return ParseEmpty(mesCloseErr); }
bool CMesDisp::Create_GetParamStatict(int lift) { return CreateI32(mesGetParamStatict, lift); }
bool CMesDisp::Parse_GetParamStatict(int& lift) { return ParseI32(mesGetParamStatict, lift); }

bool CMesDisp::Create_ParamStatict(int lift, DBTime first, double interval)
{
    SetTypMes(mesParamStatict);
    return PutI32(lift) && Add(first) && PutF64(interval);
}

bool CMesDisp::Parse_ParamStatict(int& lift, DBTime& first, double& interval)
{
    lift = 0;
    first = DBTime();
    interval = 0;
    return Start(mesParamStatict) && GetI32(lift) && Get(first) && GetF64(interval);
}

// ================================================ unit traffic, voice, conversations

bool CMesDisp::Create_SendMsg(int destination, u8 kind, int count, const u8* data)
{
    return CreateI32U8Block(mesSendMsg, destination, kind, count, data);
}

bool CMesDisp::Parse_SendMsg(int& destination, u8& kind, int& count, u8* data, int capacity)
{
    int k = 0;
    const bool ok = ParseI32U8Block(mesSendMsg, destination, k, count, data, capacity);
    kind = static_cast<u8>(k);
    return ok;
}

bool CMesDisp::Create_SubscMsg(int lift, int on) { return CreateI32U8(mesSubscMsg, lift, on); }
bool CMesDisp::Parse_SubscMsg(int& lift, int& on) { return ParseI32U8(mesSubscMsg, lift, on); }
bool CMesDisp::Create_SubscMsgV7(int lift, int on) { return CreateI32U8(mesSubscMsgV7, lift, on); }
bool CMesDisp::Parse_SubscMsgV7(int& lift, int& on) { return ParseI32U8(mesSubscMsgV7, lift, on); }

bool CMesDisp::Create_Msg(int lift, int count, const u8* data)
{
    SetTypMes(mesMsg);
    return PutI32(lift) && PutBlock8(count, data);
}

bool CMesDisp::Parse_Msg(int& lift, int& count, u8* data, int capacity)
{
    lift = count = 0;
    return Start(mesMsg) && GetI32(lift) && GetBlock8(count, data, capacity);
}

bool CMesDisp::Create_Voice(int lift, int kind, int count, const u8* data)
{
    return CreateI32U8Block(mesVoice, lift, kind, count, data);
}

bool CMesDisp::Parse_Voice(int& lift, int& kind, int& count, u8* data, int capacity)
{
    return ParseI32U8Block(mesVoice, lift, kind, count, data, capacity);
}

bool CMesDisp::Create_VoiceExt(int lift, int kind, int count, const u8* data, int status, DBGUID conversation)
{
    return CreateI32U8Block(mesVoice, lift, kind, count, data) && PutU8(status) && PutGUID(conversation);
}

bool CMesDisp::Parse_VoiceExt(int& lift, int& kind, int& count, u8* data, int capacity, int& status,
                              DBGUID& conversation)
{
    status = 0;
    conversation = DBGUID();
    return ParseI32U8Block(mesVoice, lift, kind, count, data, capacity) && GetU8(status) && GetGUID(conversation);
}

bool CMesDisp::Create_SelSaveVoice(DBTime start, DBTime end, int lift, int number)
{
    SetTypMes(mesSelSaveVoice);
    return Add(start) && Add(end) && PutI32(lift) && PutI32(number);
}

bool CMesDisp::Parse_SelSaveVoice(DBTime& start, DBTime& end, int& lift, int& number)
{
    start = end = DBTime();
    lift = number = 0;
    return Start(mesSelSaveVoice) && Get(start) && Get(end) && GetI32(lift) && GetI32(number);
}

bool CMesDisp::Create_ParSaveVoice(int record, DBTime start, int value, int value2, int packs)
{
    SetTypMes(mesParSaveVoice);
    return PutI32(record) && Add(start) && PutI32(value) && PutI32(value2) && PutI32(packs);
}

bool CMesDisp::Parse_ParSaveVoice(int& record, DBTime& start, int& value, int& value2, int& packs)
{
    record = value = value2 = packs = 0;
    start = DBTime();
    return Start(mesParSaveVoice) && GetI32(record) && Get(start) && GetI32(value) && GetI32(value2) &&
           GetI32(packs);
}

bool CMesDisp::Create_GetSaveVoice(int record, u8 purpose) { return CreateI32U8(mesGetSaveVoice, record, purpose); }

bool CMesDisp::Parse_GetSaveVoice(int& record, u8& purpose)
{
    int p = 0;
    const bool ok = ParseI32U8(mesGetSaveVoice, record, p);
    purpose = static_cast<u8>(p);
    return ok;
}

bool CMesDisp::Create_SendMsgV7(int destination, int value, int typePack, int count, const u8* payload)
{
    return CreateV7(mesSendMsgV7, destination, value, typePack, count, payload);
}

bool CMesDisp::Parse_SendMsgV7(int& destination, int& value, int& typePack, int& count, u8* payload, int capacity)
{
    return ParseV7(mesSendMsgV7, destination, value, typePack, count, payload, capacity);
}

bool CMesDisp::Create_MsgV7(int destination, int value, int typePack, int count, const u8* payload)
{
    return CreateV7(mesMsgV7, destination, value, typePack, count, payload);
}

bool CMesDisp::Parse_MsgV7(int& destination, int& value, int& typePack, int& count, u8* payload, int capacity)
{
    return ParseV7(mesMsgV7, destination, value, typePack, count, payload, capacity);
}

// ===================================================== remote SQL, bulk transfers

bool CMesDisp::Create_AcceptSQLAsk(int channel, typAskSQL kind, int parts, int count, const u8* data)
{
    return CreateSQLAccept(mesAcceptSQLAsk, channel, kind, parts, count, data);
}

bool CMesDisp::Parse_AcceptSQLAsk(int& channel, typAskSQL& kind, int& parts, int& count, u8* data, int capacity)
{
    int k = 0;
    const bool ok = ParseSQLAccept(mesAcceptSQLAsk, channel, k, parts, count, data, capacity);
    kind = static_cast<typAskSQL>(k);
    return ok;
}

bool CMesDisp::Create_AcceptSQLAnsw(int channel, typAnswSQL kind, int parts, int count, const u8* data)
{
    return CreateSQLAccept(mesAcceptSQLAnsw, channel, kind, parts, count, data);
}

bool CMesDisp::Parse_AcceptSQLAnsw(int& channel, typAnswSQL& kind, int& parts, int& count, u8* data, int capacity)
{
    int k = 0;
    const bool ok = ParseSQLAccept(mesAcceptSQLAnsw, channel, k, parts, count, data, capacity);
    kind = static_cast<typAnswSQL>(k);
    return ok;
}

bool CMesDisp::Create_GetSQLAsk(int channel, int part) { return CreateSQLGet(mesGetSQLAsk, channel, part); }
bool CMesDisp::Parse_GetSQLAsk(int& channel, int& part) { return ParseSQLGet(mesGetSQLAsk, channel, part); }
bool CMesDisp::Create_GetSQLAnsw(int channel, int part) { return CreateSQLGet(mesGetSQLAnsw, channel, part); }
bool CMesDisp::Parse_GetSQLAnsw(int& channel, int& part) { return ParseSQLGet(mesGetSQLAnsw, channel, part); }

bool CMesDisp::Create_FragSQLAsk(int channel, int part, int count, const u8* data)
{
    return CreateSQLFrag(mesFragSQLAsk, channel, part, count, data);
}

bool CMesDisp::Parse_FragSQLAsk(int& channel, int& part, int& count, u8* data, int capacity)
{
    return ParseSQLFrag(mesFragSQLAsk, channel, part, count, data, capacity);
}

bool CMesDisp::Create_FragSQLAnsw(int channel, int part, int count, const u8* data)
{
    return CreateSQLFrag(mesFragSQLAnsw, channel, part, count, data);
}

bool CMesDisp::Parse_FragSQLAnsw(int& channel, int& part, int& count, u8* data, int capacity)
{
    return ParseSQLFrag(mesFragSQLAnsw, channel, part, count, data, capacity);
}

bool CMesDisp::Create_ExecuteAsk(int channel)
{
    SetTypMes(mesExecuteAsk);
    return PutU8(channel);
}

bool CMesDisp::Parse_ExecuteAsk(int& channel)
{
    channel = 0;
    return Start(mesExecuteAsk) && GetU8(channel);
}

bool CMesDisp::Create_TCPData(DBGUID transfer, typTCPData kind, int size, int extra)
{
    SetTypMes(mesTCPData);
    return PutGUID(transfer) && PutU8(kind) && PutI32(size) && PutI32(extra);
}

bool CMesDisp::Parse_TCPData(DBGUID& transfer, typTCPData& kind, int& size, int& extra)
{
    transfer = DBGUID();
    kind = tcpNone;
    size = extra = 0;
    int k = 0;
    if (!Start(mesTCPData) || !GetGUID(transfer) || !GetU8(k))
        return false;
    kind = static_cast<typTCPData>(k);
    if (!GetI32(size))
        return false;
    GetI32(extra);
    return true;
}

bool CMesDisp::Create_ConfTCPData(DBGUID transfer, int result, int number)
{
    SetTypMes(mesConfTCPData);
    return PutGUID(transfer) && PutU8(result) && PutI32(number);
}

bool CMesDisp::Parse_ConfTCPData(DBGUID& transfer, int& result, int& number)
{
    transfer = DBGUID();
    result = number = 0;
    if (!Start(mesConfTCPData) || !GetGUID(transfer))
        return false;
    if (GetU8(result))
        GetI32(number);
    return true;
}
