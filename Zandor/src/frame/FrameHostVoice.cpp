// The frame host's intercom part: the alert sounds of the warning list and the microphone
// check.
#include "frame/FrameHostCore.h"

#include "frame/ConsoleDrivHost.h"
#include "voice/ConsoleVoice.h"

void CFrameHostCore::SoundPut(int minIcon, int minIconFirst)
{
    if (m_Voice != nullptr)
        m_Voice->Sound().Put(minIcon, minIconFirst);
}

void CFrameHostCore::TestMicrofon(wxWindow* parent)
{
    if (m_Driv != nullptr)
        m_Driv->TestMicrofon(parent);
}
