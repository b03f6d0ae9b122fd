// The relay's voice side: what the unit behind it would say back to a monitor's intercom.
#include "UtilRelay.h"

void CUtilRelay::OnVoice(CSendDisp& tool, CMesDisp& mes)
{
    Voice v;
    unsigned char data[512];
    int count = 0;
    if (!mes.Parse_VoiceExt(v.subnet, v.code, count, data, sizeof data, v.point, v.talk) &&
        !mes.Parse_Voice(v.subnet, v.code, count, data, sizeof data))
        return;
    v.bytes.assign(data, data + count);
    std::vector<unsigned char> answer;
    {
        std::lock_guard lk(m_Mutex);
        m_Voices.push_back(v);
        if (v.code == 0 && m_VoiceAnswer) {
            if (m_VoiceReply.empty()) {
                answer = v.bytes;
            } else {
                answer = m_VoiceReply[m_VoiceNext % m_VoiceReply.size()];
                ++m_VoiceNext;
            }
        }
        m_Cond.notify_all();
    }
    if (answer.empty())
        return;
    CMesDisp reply;
    if (!reply.Create_VoiceExt(v.subnet, 0, static_cast<int>(answer.size()), answer.data(), v.point, v.talk))
        return;
    tool.SendMes(reply);
}

std::vector<CUtilRelay::Voice> CUtilRelay::Voices()
{
    std::lock_guard lk(m_Mutex);
    return m_Voices;
}

bool CUtilRelay::WaitVoices(const std::function<bool(const std::vector<Voice>&)>& pred, int ms)
{
    std::unique_lock lk(m_Mutex);
    return m_Cond.wait_for(lk, std::chrono::milliseconds(ms), [&] { return pred(m_Voices); });
}

void CUtilRelay::SetVoiceReply(std::vector<std::vector<unsigned char>> payloads)
{
    std::lock_guard lk(m_Mutex);
    m_VoiceReply = std::move(payloads);
    m_VoiceNext = 0;
}

void CUtilRelay::SendVoice(int subnet, int code, const std::vector<unsigned char>& bytes, int point,
                           const DBGUID& talk)
{
    CMesDisp m;
    if (!m.Create_VoiceExt(subnet, code, static_cast<int>(bytes.size()), bytes.data(), point, talk))
        return;
    EachTool([&](CSendDisp& tool) { tool.SendMes(m); });
}
