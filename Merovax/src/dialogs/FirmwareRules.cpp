// The firmware batch loads' rules without a window (the dialogs are in DialLoadSoft.cpp):
// the checks of an image, the results of the programmers and the choice of devices.
#include "dialogs/DialLoadSoft.h"

#include "dialogs/LURules.h"

#include "ui/WxText.h"

#include <sys/wait.h>

// ---- the rules --------------------------------------------------------------------------

CFirmwareRules::Verdict CFirmwareRules::Check(const CFirmware& image, int hard, bool checkDesign, int typExt,
                                              Image& info)
{
    info = Image();
    DBTime created;
    int cls = 0, platform = 0, typ = 0, local = 0, numProc = 0, typProc = 0, hardBoot = 0, softBoot = 0;
    int version[4] = {};
    DBString name;
    bool crcOk = false;
    if (!image.GetIFD(created, cls, platform, typ, local, numProc, typProc, version, hardBoot, softBoot, name, crcOk))
        return NoDescriptor;
    if (!crcOk)
        return BadChecksum;
    if (hardBoot != hard)
        return OtherBoot;
    // Descriptor bytes 20, 21 and 22: the series, then the version's major and minor.
    info.series = version[1];
    info.version = version[2] * 256 + version[3];
    if (checkDesign && typ != typExt)
        return OtherDesign;
    return Good;
}

wxString CFirmwareRules::Wildcard(const wxString& images, int hard)
{
    if (hard != 0)
        return images + wxString::Format(" (*.b%02X)|*.b%02X", hard, hard);
    return images + " (*.b*)|*.b*";
}

int CFirmwareRules::Result(int waitStatus)
{
    if (!WIFEXITED(waitStatus))
        return 0;
    const int code = WEXITSTATUS(waitStatus);
    return code >= 3 ? 3 : code;
}

std::string CFirmwareRules::CommandText(const CToolCmd& cmd)
{
    std::string text = cmd.program;
    for (std::size_t i = 0; i < cmd.args.size(); ++i)
    {
        const std::string& a = cmd.args[i];
        text += ' ';
        if (i + 1 == cmd.args.size() && a.rfind("-m", 0) == 0)
            text += "-m\"" + a.substr(2) + "\"";
        else
            text += a;
    }
    return text;
}

bool CFirmwareRules::ResultColour(int result, wxColour& colour)
{
    switch (result)
    {
    case 1: colour = wxColour(192, 255, 192); return true;
    case 2: colour = wxColour(255, 192, 192); return true;
    case 3: colour = wxColour(192, 192, 192); return true;
    default: return false;
    }
}

// ---- the choice of devices --------------------------------------------------------------------

std::vector<Unit7ForLoad> DialLoadSoft::Choose(const Unit7Array& units, const Unit7& unit, int typTerm, bool allUnits,
                                               int series, int version)
{
    std::vector<Unit7ForLoad> out;
    const auto linked = [](const Unit7& u) {
        return u.Status == Unit7::stUnchanged && (u.Flags & 0x2) == 0;
    };
    const auto terminals = [&](const Unit7& u) {
        for (const auto& [addr, term] : u.m_Terms)
            if (term.Typ == typTerm && LURules::Suits(term.Vers, series, version))
                out.emplace_back(CIdentV7(u.Ident.GetNode(), addr), 13, 0, typTerm, term.Vers, toWxString(u.Note),
                                 u.KeyLU);
    };
    if (typTerm == -1)
    {
        for (const Unit7* u : units)
            if (linked(*u) && u->TypDev == unit.TypDev && u->TypExt == unit.TypExt &&
                LURules::Suits(u->VersSoft, series, version))
                out.emplace_back(u->Ident, u->TypDev, u->TypExt, -1, u->VersSoft, toWxString(u->Note), u->KeyLU);
        return out;
    }
    if (!allUnits)
    {
        terminals(unit);
        return out;
    }
    for (const Unit7* u : units)
        if (linked(*u))
            terminals(*u);
    return out;
}

std::vector<UnitZevrForLoad> DialLoadSoftZevr::Choose(const UnitZevrArray& units, const UnitZevr& unit, int series,
                                                      int version)
{
    std::vector<UnitZevrForLoad> out;
    for (const UnitZevr* u : units)
        if ((u->Flags & 0x2) == 0 && u->TypDev == unit.TypDev && u->TypExt == unit.TypExt &&
            LURules::Suits(u->VersSoft, series, version))
            out.emplace_back(*u, u->SubNet, u->UM, u->Slot, u->Address);
    return out;
}

