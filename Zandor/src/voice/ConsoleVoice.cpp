#include "voice/ConsoleVoice.h"

#include "disp/ConnectCFG.h"
#include "ZandorLogs.h"
#include "ZandorThreads.h"
#include "cmodel/CloudStrPult.h"
#include "common/AppServices.h"
#include "sound/SoundThread.h"

#include "base/ErrorXML.h"
#include "text/StringTable.h"

CConsoleVoice::CConsoleVoice(Env env) : m_Env(std::move(env))
{
    m_Soft = std::make_unique<MultiGGS>(m_Env.pool, *this);
    m_Hard = std::make_unique<ComMultiGGS>(m_Env.pool, *this);
    m_Player = std::make_unique<PlayWav>(m_Env.pool, m_Env.log);
    m_Writer = std::make_unique<SaveWav>(m_Env.pool);
    CBadLog* log = m_Env.log;
    m_Sound = std::make_unique<CSound>(
        m_Env.pool, m_Env.soundFolder,
        [log](const std::string& path) {
            try
            {
                return CSoundThread::PlaySound(path.c_str());
            }
            catch (ErrorXML& e)
            {
                if (log != nullptr)
                    log->PutErr(e.m_Text.c_str(), e.m_Code, false);
                return false;
            }
        },
        [log](const std::string& line) {
            if (log != nullptr)
                log->PutUtf8(line);
        });
}

CConsoleVoice::~CConsoleVoice()
{
    StopAll();
}

DBString CConsoleVoice::DeviceText(const DBString& detail)
{
    DBString text = _S_(36101);
    if (!detail.empty())
        text += DBString(L"\n\n") + detail;
    return text;
}

void CConsoleVoice::StartTalk(int liftId)
{
    // A recording played to its end leaves the sound card to the talk.
    if (!m_Player->IsPlaying())
        m_Player->Stop();
    CConnectCFG* list = m_Env.list;
    const int kind = list != nullptr && list->TypVoiceCnv == 1 ? 1 : 0;
    m_UseVad = list != nullptr && list->UseVAD;
    try
    {
        if (kind == 1)
            m_Hard->Start(list->VolumInH, list->VolumOutH, list->Port.ToStr(), liftId);
        else
        {
            const std::string out = list != nullptr ? list->NumWavOut.ToStr() : std::string(CConnectCFG::s_DefWav);
            const std::string in = list != nullptr ? list->NumWavIn.ToStr() : std::string(CConnectCFG::s_DefWav);
            m_Soft->Start(liftId, out.c_str(), in.c_str());
        }
        m_Kind = kind;
    }
    catch (ErrorXML& e)
    {
        m_Kind = -1;
        ErrorXML shown(DeviceText(e.m_Text).ToStr().c_str());
        shown.m_Code = e.m_Code;
        throw shown;
    }
}

void CConsoleVoice::StopTalk()
{
    m_Kind = -1;
    m_Hard->Stop();
    m_Soft->Stop();
}

void CConsoleVoice::StopAll()
{
    StopTalk();
    m_Player->Stop();
    m_Writer->Stop();
    m_Sound->Stop();
}

// ---- the session's voice --------------------------------------------------------------

bool CConsoleVoice::VoiceIsPlaying()
{
    return m_Player->IsPlaying();
}

bool CConsoleVoice::VoiceIsRecording()
{
    return m_Writer->IsRun();
}

void CConsoleVoice::VoicePlay(int length, const unsigned char* data)
{
    m_Player->PutG723(length, data);
}

void CConsoleVoice::VoiceStopPlay()
{
    // The end of a recording ends the player; it is stopped on the window thread (a
    // receive thread must not wait for the sound card's threads).
    m_Player->EndOfStream();
}

void CConsoleVoice::VoiceRecord(int length, const unsigned char* data)
{
    m_Writer->PutG723(length, data);
}

void CConsoleVoice::VoiceIntercom(int lift, int length, const unsigned char* data)
{
    if (m_Kind == 1)
        m_Hard->PutG723(lift, length, data);
    else
        m_Soft->PutG723(lift, length, data);
}

void CConsoleVoice::BusyGGS()
{
    if (m_Env.notify)
        m_Env.notify(CConsoleServices::drivBusyGGS, 0);
}

DBGUID CConsoleVoice::TeamGuid()
{
    int point = 0;
    DBGUID guid;
    IntercomSession(point, guid);
    return guid;
}

// ---- the engines' host ----------------------------------------------------------------

bool CConsoleVoice::SendVoice(const CMesDisp& mes)
{
    CModelSession* s = m_Env.session ? m_Env.session() : nullptr;
    if (s == nullptr)
        return false;
    s->SendMes(mes);
    return true;
}

void CConsoleVoice::IntercomSession(int& point, DBGUID& guid)
{
    point = 0;
    guid = DBGUID();
    if (CTeam* t = m_Env.team ? m_Env.team() : nullptr)
        t->GetGGS(point, guid);
}

void CConsoleVoice::ChngDirectVoice()
{
    if (m_Env.notify)
        m_Env.notify(CConsoleServices::drivChngDirectVoice, 0);
}

void CConsoleVoice::UpdateLvlVoice(int level)
{
    if (m_Env.notify)
        m_Env.notify(CConsoleServices::drivUpdateLvlVoice, level);
}

CBaseLog* CConsoleVoice::ErrorLog()
{
    return m_Env.log;
}

void CConsoleVoice::PutErr(const wchar_t* text, int code, bool show)
{
    if (m_Env.log != nullptr)
        m_Env.log->PutErr(text, code, show);
}
