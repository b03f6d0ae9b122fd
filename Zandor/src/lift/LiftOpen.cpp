/*
 * Each operation hands the lift, or some part of it, to a dialog of CLiftDialogs, and the map
 * point goes to CLiftHost. No state is kept here: the main frame is asked for anew at each call
 * that needs it. Only AccessLift itself writes to the lift's fields, once a changed mask is
 * confirmed.
 */
#include "lift/LiftOpen.h"

#include "cmodel/CloudStrPult.h"
#include "lift/LiftDialogs.h"
#include "lift/LiftHost.h"

namespace {

wxWindow* Frame()
{
    return CLiftHost::Get().MainFrame();
}

}  // namespace

int CLiftOpen::LoadStatGraf(CLift& lift)
{
    CLiftDialogs::Get().GrafStatictic(lift, Frame());
    return 1;
}

int CLiftOpen::WavPlay(CLift& lift)
{
    CLiftDialogs::Get().AudioPlayer(lift, Frame());
    return 1;
}

int CLiftOpen::OperMsg(CLift& lift)
{
    CLiftDialogs::Get().OperMsg(Frame(), lift.m_IdDB);
    return 1;
}

int CLiftOpen::ServiceRequest(CLift& lift)
{
    CLiftDialogs::Get().ServiceRequest(Frame(), lift);
    return 1;
}

void CLiftOpen::CustomSost(CLift& lift)
{
    CLiftDialogs::Get().ListCustomSost(lift.EditTabState(), lift.RAdr(), nullptr);
}

void CLiftOpen::CustomOut(CLift& lift)
{
    CLiftDialogs::Get().DialOut(lift.EditTabOut(), lift.RAdr(), nullptr);
}

void CLiftOpen::DiscrIntercom(CLift& lift)
{
    CLiftDialogs::Get().DialListIntercom(lift.EditTabDev(), Frame());
}

void CLiftOpen::TermDevises(CLift& lift)
{
    CLiftDialogs::Get().DialListTerm(lift, nullptr);
}

bool CLiftOpen::AccessLift(CLift& lift)
{
    // The dialog works on a copy, so leaving it without OK keeps m_Access as it was.
    unsigned mask = static_cast<unsigned>(lift.m_Access);
    if (CLiftDialogs::Get().DialMemberGroup(mask, Frame()) != CLiftDialogs::s_IdOk)
        return false;
    // OK on an unchanged mask, say 5 before and after, must not mark the lift modified.
    if (mask == static_cast<unsigned>(lift.m_Access))
        return false;
    // Stored before XMLUpdateG, so that the element is rewritten with the new mask.
    lift.m_Access = static_cast<int>(mask);
    lift.m_Modify = true;
    lift.XMLUpdateG();
    return true;
}

void CLiftOpen::MapPoint(const CLift& lift, double& latitude, double& longitude)
{
    // CLift::Lat and CLift::Long already fall back to the house and its lifts in order.
    latitude = lift.Lat();
    longitude = lift.Long();
}

void CLiftOpen::GoogleMaps(CLift& lift)
{
    double latitude = 0;
    double longitude = 0;
    MapPoint(lift, latitude, longitude);
    CLiftHost::Get().ShowOnMap(latitude, longitude);
}
