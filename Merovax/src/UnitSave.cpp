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
        if (const wxString cause = CfgWhy(port); !cause.empty())
            why += "\n" + cause;
        return false;
    }
    units.TakeServer(server);
    return true;
}

CUnitSend CUnitSave::Send(const CCfgTarget& target, Unit7Array& units, const std::string& body, wxString& why)
{
    CChange change;
    change.set = "SetUnit";
    change.body = body;
    change.get = "GetUnit";
    change.holds = [&body](const std::string& text) {
        Unit7Array server;
        server.XMLLoadUnit(text);
        return server.HoldsAll(body);
    };
    const COutcome o = CServerChange::Send(target, change);
    why = o.why;
    if (o.lost && (o.fate == CChangeFate::Taken || o.fate == CChangeFate::NotTaken))
    {
        Unit7Array server;
        server.XMLLoadUnit(o.lastRead);  // it loaded when it was read
        units.TakeServer(server);
    }
    else if (o.fate == CChangeFate::Unknown)
    {
        units.m_Unsure = true;
        why += "\n" + _W_(IDS_UNITS_CHECKED_FIRST);
    }
    return o.fate;
}
