#include "host/MerovaxEvents.h"

wxDEFINE_EVENT(MNG_PACK, wxCommandEvent);
wxDEFINE_EVENT(NO_LINK, wxCommandEvent);
wxDEFINE_EVENT(ID_CONNECT, wxCommandEvent);
wxDEFINE_EVENT(SIP_NOTIFICATION, wxCommandEvent);
wxDEFINE_EVENT(TAVR_SET_MODIFY, wxCommandEvent);
wxDEFINE_EVENT(TAVR_REFRESH, wxCommandEvent);
wxDEFINE_EVENT(TAVR_STATUS, wxCommandEvent);
wxDEFINE_EVENT(TAVR_END_EXECUTE, wxCommandEvent);
wxDEFINE_EVENT(TAVR_AVTO_START, wxCommandEvent);
wxDEFINE_EVENT(TAVR_START_CHARGE_LINK, wxCommandEvent);
wxDEFINE_EVENT(UPLOAD_RESULT, wxCommandEvent);
wxDEFINE_EVENT(UPLOAD_RESULT_ZEVR, wxCommandEvent);

void QueueCommand(wxEvtHandler* handler, wxEventType type, void* data)
{
    if (handler == nullptr)
        return;
    auto* event = new wxCommandEvent(type, -1);
    event->SetClientData(data);
    wxQueueEvent(handler, event);
}
