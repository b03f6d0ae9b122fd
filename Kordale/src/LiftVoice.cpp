#include "LiftVoice.h"

#include "LiftLink.h"

#include "audio/VoicePayload.h"

CLiftVoice::CLiftVoice(unsigned serial, CKordaleGGS& ggs, std::function<void()> ended)
    : m_Serial(serial), m_Ggs(ggs), m_Ended(std::move(ended))
{
}

void CLiftVoice::RelayVoice(int code, int count, const unsigned char* bytes)
{
    switch (code) {
    case s_CodeVoice:
        m_Ggs.PutG723(m_Serial, count, bytes);
        break;
    case s_CodeStop:
        // The sound itself stops on the window thread: a receiving thread waits for
        // nothing but its socket.
        m_Ggs.EndTalk();
        if (m_Ended)
            m_Ended();
        break;
    default:
        break;
    }
}

bool CLiftVoice::RelayMessage(CMesDisp& mes, const CVoiceTalk& talk, const unsigned char* payload)
{
    return mes.Create_VoiceExt(talk.SubNet, s_CodeVoice, CVoicePayload::s_Len, payload, talk.Point & 0xFF, talk.Talk);
}

CPackV7 CLiftVoice::V7Packet(const CIdentV7& own, const CVoiceTalk& talk, const unsigned char* payload)
{
    CPackV7 pack(own, CIdentV7(talk.Node, talk.Point & 0xFF));
    pack.SetVoice(CPackV7::typMes, payload, CVoicePayload::s_Len);
    return pack;
}

bool CLiftVoice::Send(CLiftLink& link, const CVoiceTalk& talk, const unsigned char* payload)
{
    CToolLink& l = link.Link();
    if (talk.V7) {
        if (!link.IsV7())
            return false;
        CPackV7 pack = V7Packet(l.OwnIdent(), talk, payload);
        return l.PutV7(pack);
    }
    // A V7 lift whose unit does not offer the reports has no relay: nothing goes.
    if (link.IsV7() || !l.m_SendUtil.IsStarted())
        return false;
    CMesDisp mes;
    if (!RelayMessage(mes, talk, payload))
        return false;
    l.m_SendUtil.SendMes(mes);
    return true;
}
