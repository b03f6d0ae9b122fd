// The sound page of the connect sheet. The sound test (capture and playback devices,
// speech conversion, voice detection) belongs to the intercom, which this build does not
// have yet: the page says so and holds nothing.
#pragma once

#include "ui/PropertySheetPanel.h"

#include "text/DBString.h"

class TestVoicePanel : public PropertySheetPanel
{
public:
    explicit TestVoicePanel(wxWindow* parent);

    void Init();
    void SetActive() override {}
    // Nothing to check or store.
    bool KillActive() override { return true; }

    // The text the page shows in place of the sound test.
    static DBString NotAvailableText();
};
