// What the console does with each message the server sends: live events and notifications
// go into the input queue, the opening and closing of the session by the server are acted
// on, selection replies are collected, bus packets go to the started tools and voice to
// the intercom. Runs on the receive thread; it touches no window.
#include "journal/JourFile.h"
#include "common/EventQueue.h"
#include "session/RemoteDisp.h"

#include "ZandorLogs.h"

#include "text/StringTable.h"

#include <algorithm>
#include <cstring>

namespace {
bool SameGuid(const DBGUID& a, const DBGUID& b)
{
    return std::memcmp(a.Bytes(), b.Bytes(), 16) == 0;
}
}  // namespace

void CSendRemoteDisp::HandlingData(CPackDisp& pack)
{
    if (m_Host->IsClosing())
        return;
    pack.BegGet();
    CMesDisp mes;
    while (pack.GetMes(mes))
    {
        switch (mes.TypMes())
        {
        case CMesDisp::mesEvent:
            OnEvent(mes);
            break;
        case CMesDisp::mesNotif:
            OnNotif(mes);
            break;
        case CMesDisp::mesCloseLink:
            OnCloseLink();
            break;
        case CMesDisp::mesOpenLinkEx:
            OnOpenLinkEx(mes);
            break;
        case CMesDisp::mesStatist: {
            int record = 0, query = 0, value = 0, a = 0, b = 0, c = 0, d = 0;
            DBTime t;
            if (mes.Parse_Statist(record, query, value, t, a, b, c, d))
                SelectionReply(selStatist, record, query, mes);
            break;
        }
        case CMesDisp::mesErr: {
            int record = 0, query = 0, value = 0, value2 = 0, count = 0;
            DBTime t;
            unsigned char data[256];
            if (mes.Parse_Err(record, query, value, value2, t, count, data, sizeof(data)))
                SelectionReply(selErr, record, query, mes);
            break;
        }
        case CMesDisp::mesParSaveVoice: {
            int record = 0, value = 0, value2 = 0, packs = 0;
            DBTime t;
            if (mes.Parse_ParSaveVoice(record, t, value, value2, packs))
                SelectionReply(selVoice, record, 0, mes);
            break;
        }
        case CMesDisp::mesMsg:
            OnMsg(mes);
            break;
        case CMesDisp::mesVoice:
            OnVoice(mes);
            break;
        default:
            break;
        }
    }
}

void CSendRemoteDisp::OnEvent(CMesDisp& mes)
{
    int record = 0, codLift = 0, flags = 0, extra = 0, icon = 0, num = 0, tbl = 0, keySrv = 0;
    unsigned long long codEvent = 0;
    DBTime time;
    CSostDev sost;
    DBString name;
    if (!mes.Parse_Event(record, codEvent, codLift, time, flags, extra, icon, num, tbl, keySrv, sost, name))
        return;
    // Events with a query number are pages of a journal request, answered elsewhere.
    if (record != 0)
        return;
    TAVRCloud::EventA ev;
    ev.Clear();
    ev.CodEvent = static_cast<int64_t>(codEvent);
    ev.CodLift = codLift;
    ev.DataEvent = time;
    ev.Flags = flags;
    ev.Extra = extra;
    ev.Icon = icon;
    ev.Num = num;
    ev.Tbl = tbl;
    ev.KeySrv = keySrv;
    ev.Sost = sost;
    ev.Name = name;
    TakeEvent(ev);
}

void CSendRemoteDisp::TakeEvent(const TAVRCloud::EventA& event)
{
    const std::time_t t = event.DataEvent.GetTime();
    const Moment now = Now();
    std::optional<std::time_t> known;  // the server's clock less the monotonic one, before this event
    if (t > 0)
    {
        // Sent at once, so at most the way's delay older than now in the server's clock.
        const std::time_t sample = t - static_cast<std::time_t>(now.time_since_epoch().count());
        std::lock_guard lk(m_OffsetMutex);
        if (m_OffsetKnown)
            known = m_Offset;
        if (!m_OffsetKnown || sample > m_Offset)
            m_Offset = sample;
        m_OffsetKnown = true;
    }
    // A repeat the idents could not tell, or an event already fetched from the journal. A
    // keyless event cannot be told from another: it is always taken.
    const CSeenEvents::typSeen seen = m_Seen.Offer(static_cast<unsigned long long>(event.CodEvent), t);
    if (seen == CSeenEvents::seenRepeat)
        return;
    if (seen == CSeenEvents::seenRestart)
        ServerRestarted();
    EventPult rec;
    rec.Event = event;
    rec.Run = m_Run;
    if (t > 0 && RaisedWhileAway(t, known))
        rec.Away = CJour::awayGone;
    else if (CStalePicture::CameLate(known, t, now) && !ShownLiveBefore(t))
    {
        // Shown as late as it came, and a sign from when the server raised it: while such
        // events keep coming the picture stays marked, and what else that time held is asked
        // again once they stop.
        rec.Away = CJour::awayLate;
        m_Stale.Doubt(std::min(now, Moment(std::chrono::seconds(t - *known))), now, CStalePicture::signLate);
        m_Stale.Missed(1);
    }
    m_Host->Queue().Put(rec);
}

bool CSendRemoteDisp::ShownLiveBefore(std::time_t t)
{
    std::lock_guard lv(m_LiveMutex);
    return std::any_of(m_LiveHanded.begin(), m_LiveHanded.end(),
                       [t](const LiveSpan& l) { return t >= l.first && t <= l.second; });
}

bool CSendRemoteDisp::RaisedWhileAway(std::time_t t, std::optional<std::time_t> known)
{
    std::lock_guard lv(m_LiveMutex);
    // The server may hold what it could not send through a silence and send it to the new
    // session once it logs in: raised before the console came up (a second's margin for the
    // clock learnt to the second), and not shown live by the consoles before a restart, it
    // came while the console was away. The clock is the one the consoles before knew, as the
    // first event to come may be such an old one; else the one learnt before this event.
    const std::optional<std::time_t> offset = m_HandedOffset ? m_HandedOffset : known;
    if (!offset || m_LiveFrom == Moment{} ||
        t >= static_cast<std::time_t>(m_LiveFrom.time_since_epoch().count()) + *offset - 1)
        return false;
    return std::none_of(m_LiveHanded.begin(), m_LiveHanded.end(),
                        [t](const LiveSpan& l) { return t >= l.first && t <= l.second; });
}

void CSendRemoteDisp::OnNotif(CMesDisp& mes)
{
    int kind = 0, cod = 0, count = 0;
    unsigned char data[512];
    if (!mes.Parse_Notif(kind, cod, count, data, sizeof(data)))
        return;
    if (kind == 0 || kind == 13)
        return;
    if (kind == 14)
    {
        DBString text;
        if (cod == 1)
        {
            text = _S_(34194);
            if (count > 0)
            {
                text += L" - ";
                const int n = std::min<int>(count, sizeof(data));
                text += DBString(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(n)));
            }
        }
        else
            text.Format(_S_(34195).c_str(), cod);
        m_Host->Refused(text);
        return;
    }
    EventPult rec;
    rec.Event.Clear();
    rec.Event.CodLift = cod;
    rec.NotifKind = kind;
    rec.NotifLen = count < 0 ? EventPult::s_MaxData : std::min(count, EventPult::s_MaxData);
    rec.NotifLen = std::min<int>(rec.NotifLen, sizeof(data));
    std::memcpy(rec.NotifData, data, static_cast<size_t>(rec.NotifLen));
    m_Host->Queue().Put(rec);
}

void CSendRemoteDisp::OnCloseLink()
{
    m_Host->SetServerClosed();
    m_Host->PostClrConnect(3);
    if (CBadLog* log = m_Host->BadLog())
        log->Put(DBString(L"TAVR_CLR_CONNECT 3"), false);
}

void CSendRemoteDisp::OnOpenLinkEx(CMesDisp& mes)
{
    unsigned values[s_ParamCount] = {};
    int count = 0, number = 0;
    unsigned number2 = 0;
    m_Host->SetServerParams(nullptr, 0);
    if (!mes.Parse_OpenLinkEx(count, values, s_ParamCount, number, number2))
        return;
    int params[s_ParamCount] = {};
    count = std::clamp(count, 0, s_ParamCount);
    for (int i = 0; i < count; ++i)
        params[i] = static_cast<int>(values[i]);
    m_Host->SetServerParams(params, count);
    if (!m_Host->IsConnected() || m_Host->IsAdmin())
        return;
    CMesDisp ask;
    ask.Create_GetParCfgEx(L"", 2);
    CSendDisp::SendMes(ask);
    StartRefresh();
}

void CSendRemoteDisp::OnMsg(CMesDisp& mes)
{
    int lift = 0, count = 0;
    unsigned char data[256];
    if (!mes.Parse_Msg(lift, count, data, sizeof(data)))
        return;
    // A bus packet holds at most 63 bytes.
    m_Host->RelayMsg(lift, data, std::clamp(count, 0, 63));
}

void CSendRemoteDisp::OnVoice(CMesDisp& mes)
{
    int lift = 0, kind = 0, count = 0, status = 0;
    unsigned char data[97] = {};
    DBGUID guid;
    if (mes.Parse_VoiceExt(lift, kind, count, data, sizeof(data), status, guid))
    {
        count = std::clamp(count, 0, static_cast<int>(sizeof(data)));
        if (kind == 0)
        {
            if (m_Host->VoiceIsPlaying())
                m_Host->VoicePlay(count, data);
            else if (m_Host->VoiceIsRecording())
                m_Host->VoiceRecord(count, data);
            else if (SameGuid(guid, m_Host->TeamGuid()))
                m_Host->VoiceIntercom(lift, count, data);
        }
        else if (kind == 1)
        {
            if (m_Host->VoiceIsPlaying())
                m_Host->VoiceStopPlay();
            else if (m_Host->VoiceIsRecording())
                m_Host->VoiceRecord(0, nullptr);
            else if (SameGuid(guid, m_Host->TeamGuid()))
                m_Host->BusyGGS();
        }
        return;
    }
    if (!mes.Parse_Voice(lift, kind, count, data, sizeof(data)))
        return;
    if (kind == 0 && count == 97)
        m_Host->VoiceIntercom(lift, count, data);
}
