// Feeds the data bytes of a unit's status answers to the configurator's readers of them:
// the link state records, the mobile network, MQTT, Ethernet, Wi-Fi and clock states and
// the traffic counters, each with the texts its page shows. Every reader stays within the
// answer's bytes, whatever their number.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pages/PageData.h"
#include "strings/TessarineRes.h"
#include "base/AppStart.h"
#include "text/StringTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CAppStart::FillLibTables();
    Tessarine_rc();
    TessarineENU_rc();
    g_StringENU = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An allocation of exactly the answer's size, so a read past it shows.
    const std::vector<unsigned char> bytes(data, data + size);
    const unsigned char* d = bytes.empty() ? nullptr : bytes.data();
    const int n = static_cast<int>(size);

    CDirectOne one;
    int total = 0;
    if (CDirectOne::Decode(d, n, one, total))
        (void)one.IsEmptySlot();
    CG4State g4;
    g4.Decode(d, n);
    CMqttState mqtt;
    if (mqtt.Decode(d, n))
    {
        (void)CMqttState::SocketText(mqtt.m_CurBrokerPort);
        (void)CMqttState::ConnectText(mqtt.m_Reconnects);
    }
    COwnStatus own;
    own.Decode(d, n);
    (void)COwnStatus::ConnectText(own.m_StCode);
    CStatisticData stat;
    stat.Decode(d, n);
    CTimeStatus time;
    time.Decode(d, n);
    time.MakeTexts();
    const int colour = time.GradeColour();
    if (colour < 0 || colour > 3)
        std::abort();
    CWiFiStatus wifi;
    wifi.Decode(d, n);
    wifi.MakeTexts();
    return 0;
}
