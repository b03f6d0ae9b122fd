#include "frame/DocParking.h"

#include "cmodel/CloudStrPult.h"
#include "ui/ModalWindows.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <mutex>

CDocParking::CDocParking()
{
    // Counting from here on, whether or not the window fit has started the watch yet.
    TavrModalWindows::Install();
}

bool CDocParking::AtIdle(CCloud& model, bool edits)
{
    m_Working = false;
    const xmlDoc* live = model.XMLLiveDoc();
    if (live == nullptr || edits || TavrModalWindows::Running() > 0)
        return false;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop != nullptr && loop->IsYielding())
        return false;
    const uint64_t generation = TAVRCloud::CModifyMark::Generation();
    if (live == m_RefusedDoc && generation == m_RefusedGeneration)
        return false;
    // Never wait here: a session thread holding the model finishes first, and a later
    // moment tries again.
    std::unique_lock<std::recursive_mutex> lock(model.m_Lock, std::try_to_lock);
    if (!lock.owns_lock())
    {
        m_Working = true;
        return false;
    }
    switch (model.XMLParkStep())
    {
    case CCloud::ParkStep::parked:
        m_RefusedDoc = nullptr;
        return true;
    case CCloud::ParkStep::working:
        m_Working = true;
        return false;
    case CCloud::ParkStep::refused:
        m_RefusedDoc = live;
        m_RefusedGeneration = generation;
        return false;
    case CCloud::ParkStep::none:
        break;
    }
    return false;
}
