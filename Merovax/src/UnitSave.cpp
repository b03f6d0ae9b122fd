#include "UnitSave.h"

#include "CfgPort.h"
#include "MerovaxRes.h"
#include "Units.h"

#include "ui/WxText.h"

bool CUnitSave::CheckUnsure(const CCfgTarget& target, Unit7Array& units, wxString& why)
{
    if (!units.m_Unsure)
        return true;
    CCfgPort port(target);
    std::string text;
    Unit7Array server;
    bool read = port.SendRequestGET("GetUnit", text);
    if (read)
    {
        try
        {
            server.XMLLoadUnit(text);
        }
        catch (ErrorXML&)
        {
            read = false;
        }
    }
    if (!read)
    {
        why = _W_(IDS_UNITS_CHECK_FAILED);
        if (const int cause = CCfgPort::CauseText(port.Cause()); cause != 0)
            why += "\n" + _W_(cause);
        return false;
    }
    units.TakeServer(server);
    return true;
}

CUnitSend CUnitSave::Send(const CCfgTarget& target, Unit7Array& units, const std::string& body, wxString& why)
{
    why.clear();
    CCfgPort port(target);
    if (port.SendRequestPOST("SetUnit", body))
        return CUnitSend::Done;
    if (!port.AnswerLost())
    {
        if (const int cause = CCfgPort::CauseText(port.Cause()); cause != 0)
            why = _W_(cause);
        return CUnitSend::Refused;
    }
    std::string last;
    const CSaveFate fate = CLostSave::Settle(
        target, port, "GetUnit",
        [&body](const std::string& text) {
            Unit7Array server;
            try
            {
                server.XMLLoadUnit(text);
            }
            catch (ErrorXML&)
            {
                return CHeld::Unread;
            }
            return server.HoldsAll(body) ? CHeld::Change : CHeld::Old;
        },
        &last);
    switch (fate)
    {
    case CSaveFate::Taken:
    case CSaveFate::NotTaken: {
        Unit7Array server;
        server.XMLLoadUnit(last);  // it parsed when it was read
        units.TakeServer(server);
        why = _W_(fate == CSaveFate::Taken ? IDS_SAVE_LOST_APPLIED : IDS_SAVE_LOST_NOT_APPLIED);
        return fate == CSaveFate::Taken ? CUnitSend::Taken : CUnitSend::NotTaken;
    }
    case CSaveFate::Unknown:
        break;
    }
    units.m_Unsure = true;
    why = _W_(IDS_SAVE_LOST_UNKNOWN) + "\n" + _W_(IDS_UNITS_CHECKED_FIRST);
    return CUnitSend::Unknown;
}
