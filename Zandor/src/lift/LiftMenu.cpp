#include "lift/LiftMenu.h"
#include "ZandorPopup.h"
#include "ui/MenuKeys.h"

#include "cmodel/CloudStrPult.h"
#include "lift/LiftDialogs.h"
#include "lift/LiftHost.h"
#include "lift/LiftLaunch.h"
#include "lift/LiftOpen.h"
#include "ui/WxText.h"

#include <wx/menu.h>
#include <wx/window.h>

namespace {

using ItemList = std::vector<CLiftMenuItem>;

void Add(ItemList& v, int command, int label)
{
    v.push_back(CLiftMenuItem{command, label});
}

void Add(ItemList& v, int command)
{
    Add(v, command, command);
}

void Separator(ItemList& v)
{
    v.push_back(CLiftMenuItem{});
}

}  // namespace

CLiftMenuEnv CLiftMenuEnv::FromHost()
{
    CLiftMenuEnv env;
    env.serviceRequest = CLiftHost::Get().EnableServiceRequest();
    env.typServer = CModelHost::Get().TypServer();
    env.custom = CLiftHost::Get().IsCustom();
    return env;
}

bool CLiftMenu::PositionKnown(const CLift& lift)
{
    // Lat and Long of the console lift already look at the house and its other lifts.
    return lift.Lat() > 0 || lift.Long() > 0;
}

std::vector<CLiftMenuItem> CLiftMenu::ItemsO(const CLift& lift, const CLiftMenuEnv& env)
{
    ItemList v;
    if (!lift.m_onlyCall)
        Add(v, lift.m_isSelected ? cmdDeselect : cmdSelect);
    Add(v, cmdInfoLift, 30189);
    Add(v, cmdSelEvent, 30193);
    Add(v, cmdDinamic, 30195);
    Add(v, cmdStatGraf, 30196);
    if (lift.EnableAccess(21))
        Add(v, cmdWavPlay, 30192);
    if (lift.EnableAccess(16))
        Add(v, cmdProgIAP, 30191);
    if (lift.EnableAccess(18))
        Add(v, cmdNVRAM, 30190);
    if (lift.EnableAccess(10))
        Add(v, cmdTerm, 30194);
    if (lift.IsPro() && lift.EnableAccess(14))
        Add(v, cmdBattery);
    Add(v, cmdOperMsg);
    if (env.serviceRequest)
    {
        Separator(v);
        Add(v, cmdServiceRequest);
    }
    if (PositionKnown(lift))
    {
        Separator(v);
        Add(v, cmdMap, 30140);
    }
    return v;
}

std::vector<CLiftMenuItem> CLiftMenu::ItemsM(const CLift& lift, const CLiftMenuEnv& env)
{
    ItemList v;
    Add(v, cmdEditLift, 30143);
    Add(v, cmdCustomSost);
    Add(v, cmdCustomOut);
    Separator(v);
    Add(v, cmdAccessLift);
    Add(v, cmdDiscrIntercom);
    if (CModelHost::IsDirectToLU7(env.typServer))
    {
        Separator(v);
        Add(v, cmdTermDevises);
        Add(v, cmdTessaral);
        Add(v, cmdIdrexan);
    }
    if (PositionKnown(lift))
    {
        Separator(v);
        Add(v, cmdMap);
    }
    return v;
}

std::vector<CLiftMenuItem> CLiftMenu::ItemsN(const CLift& lift, const CLiftMenuEnv& env)
{
    ItemList v;
    if (env.custom)
        Add(v, cmdEditLift);
    if (lift.EnableAccess(16))
        Add(v, cmdProgIAP, 30191);
    if (lift.EnableAccess(18))
        Add(v, cmdNVRAM, 30190);
    if (lift.EnableAccess(10))
        Add(v, cmdTerm, 30194);
    Add(v, cmdStatGraf, 30196);
    if (lift.EnableAccess(21))
        Add(v, cmdWavPlay, 30192);
    return v;
}

std::vector<CLiftMenuItem> CLiftMenu::Items(int mode, const CLift& lift, const CLiftMenuEnv& env)
{
    if (mode == 1)
        return ItemsN(lift, env);
    if (mode == 3)
        return ItemsM(lift, env);
    return ItemsO(lift, env);
}

std::unique_ptr<wxMenu> CLiftMenu::Build(const std::vector<CLiftMenuItem>& items)
{
    auto menu = std::make_unique<wxMenu>();
    for (const CLiftMenuItem& item : items)
    {
        if (item.IsSeparator())
            menu->AppendSeparator();
        else
            menu->Append(item.command, _W_(static_cast<unsigned short>(item.label)));
    }
    AssignMnemonics(menu.get());
    return menu;
}

void CLiftMenu::Popup(const std::vector<CLiftMenuItem>& items, wxWindow* window)
{
    if (window == nullptr)
        return;
    std::unique_ptr<wxMenu> menu = Build(items);
    CZandorPopup::Popup(window, *menu);
}

void CLiftMenu::MenuRButtonO(CLift& lift, wxWindow* window)
{
    Popup(ItemsO(lift, CLiftMenuEnv::FromHost()), window);
}

void CLiftMenu::MenuRButtonM(CLift& lift, wxWindow* window)
{
    Popup(ItemsM(lift, CLiftMenuEnv::FromHost()), window);
}

void CLiftMenu::MenuRButtonN(CLift& lift, wxWindow* window)
{
    Popup(ItemsN(lift, CLiftMenuEnv::FromHost()), window);
}

bool CLiftMenu::IsLiftCommand(int command)
{
    switch (command)
    {
    case cmdOperMsg: case cmdServiceRequest: case cmdEditLift: case cmdCustomSost: case cmdCustomOut:
    case cmdAccessLift: case cmdDiscrIntercom: case cmdTermDevises: case cmdTessaral: case cmdIdrexan:
    case cmdProgIAP: case cmdNVRAM: case cmdTerm: case cmdStatGraf: case cmdWavPlay: case cmdMap:
    case cmdBattery: case cmdSelEvent: case cmdDeselect: case cmdSelect: case cmdDinamic: case cmdInfoLift:
        return true;
    default:
        return false;
    }
}

bool CLiftMenu::DoCommand(CLift& lift, int command, wxWindow* window, int* result)
{
    if (result != nullptr)
        *result = 0;
    switch (command)
    {
    case cmdDeselect:
    case cmdSelect: lift.MngSelect(); break;
    case cmdInfoLift:
    case cmdEditLift:
    {
        int r = CLiftDialogs::Get().EditLift(window, 1, lift);
        if (result != nullptr)
            *result = r;
        break;
    }
    case cmdSelEvent: CLiftDialogs::Get().SelEvent(lift, window); break;
    case cmdDinamic: CLiftTools::ViewDinamic(lift); break;
    case cmdStatGraf: CLiftOpen::LoadStatGraf(lift); break;
    case cmdWavPlay: CLiftOpen::WavPlay(lift); break;
    case cmdProgIAP: CLiftTools::LoadProgIAP(lift); break;
    case cmdNVRAM: CLiftTools::LoadNVRAM(lift); break;
    case cmdTerm: CLiftTools::LoadTerm(lift); break;
    case cmdBattery: CLiftTools::LoadBattery(lift); break;
    case cmdOperMsg: CLiftOpen::OperMsg(lift); break;
    case cmdServiceRequest: CLiftOpen::ServiceRequest(lift); break;
    case cmdMap: CLiftOpen::GoogleMaps(lift); break;
    case cmdCustomSost: CLiftOpen::CustomSost(lift); break;
    case cmdCustomOut: CLiftOpen::CustomOut(lift); break;
    case cmdAccessLift: CLiftOpen::AccessLift(lift); break;
    case cmdDiscrIntercom: CLiftOpen::DiscrIntercom(lift); break;
    case cmdTermDevises: CLiftOpen::TermDevises(lift); break;
    case cmdTessaral: CLiftTools::LoadTessaral(lift); break;
    case cmdIdrexan: CLiftTools::LoadIdrexan(lift); break;
    default: return false;
    }
    return true;
}
