// The V7 payload messages built from and read into V7 packets.
#include "disp/MesDisp.h"

#include "v7/PackV7.h"

bool CMesDisp::CreateV7Pack(typMes t, int destination, int value, const CPackV7& packet)
{
    // Only data-class packets travel through the server, and only whole.
    if (packet.Class() != CPackV7::classData || packet.Len() < CPackV7::s_Header || packet.Len() > MaxV7Pack)
        return false;
    return CreateV7(t, destination, value, packet.Type(), packet.Len() - CPackV7::s_Header,
                    packet.Data() + CPackV7::s_Header);
}

bool CMesDisp::ParseV7Pack(typMes t, int& destination, int& value, CPackV7& packet)
{
    packet.Clear();
    int type = 0, count = 0;
    u8 payload[MaxV7PayloadRead];
    if (!ParseV7(t, destination, value, type, count, payload, MaxV7PayloadRead))
        return false;
    return packet.SetData(type, payload, count);
}

bool CMesDisp::Create_SendMsgV7(int destination, int value, const CPackV7& packet)
{
    return CreateV7Pack(mesSendMsgV7, destination, value, packet);
}

bool CMesDisp::Parse_SendMsgV7(int& destination, int& value, CPackV7& packet)
{
    return ParseV7Pack(mesSendMsgV7, destination, value, packet);
}

bool CMesDisp::Create_MsgV7(int destination, int value, const CPackV7& packet)
{
    return CreateV7Pack(mesMsgV7, destination, value, packet);
}

bool CMesDisp::Parse_MsgV7(int& destination, int& value, CPackV7& packet)
{
    return ParseV7Pack(mesMsgV7, destination, value, packet);
}
