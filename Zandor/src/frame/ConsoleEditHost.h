// The editors' view of the running console: a lift saved in settings mode sets the frame
// host's mark of lift settings not yet sent, so the main frame offers to send them.
#pragma once

#include "FrameHost.h"
#include "tree/EditHost.h"

class CConsoleEditHost final : public CEditHost
{
public:
    explicit CConsoleEditHost(IFrameHost& frame) : m_Frame(frame) {}

    void LiftSettingsChanged() override { m_Frame.SetLiftsChanged(true); }

private:
    IFrameHost& m_Frame;
};
