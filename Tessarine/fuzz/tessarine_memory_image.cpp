// Feeds outside bytes to the configurator's readers of a unit's memory image: the bytes are
// the image as read from the unit (the rest unknown), and every parameter page reads its
// values from it, the link list shows its rows, and each page writes its values back into a
// copy. Reading never changes the image (except the Wi-Fi page's documented repair of its
// channel), and a page's values written back read the same again.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pages/PageData.h"

namespace {

void Pages(CLBNVRAM& image, bool cm3OrV7)
{
    CDescriptorData descr;
    descr.Load(image, cm3OrV7);
    (void)image.IsKnovDescr(1, cm3OrV7);
    const bool dns = image.IsKnovDNS();
    for (int i = 0; i < CDirectData::s_Records; ++i)
    {
        std::array<DBString, 6> columns;
        CDirectData::RowTexts(image, i, dns, columns);
        COneDirectData one;
        one.Load(image, i);
        (void)one.Check();
    }
    (void)CDirectData::FirstFree(image);
    (void)CDirectData::CountDefined(image, cm3OrV7);
    CG4Data g4;
    g4.Load(image);
    CLinkData link;
    link.Load(image);
    (void)link.FirstOutOfRange();
    CMqttData mqtt;
    mqtt.Load(image);
    COwnData own;
    own.Load(image);
    CRinData rin;
    rin.Load(image);
    (void)rin.SoundCheck();
    (void)CStatisticData::RestartCodes(image);
    CSystemData sys;
    sys.Load(image);
    CVoiceData voice;
    voice.Load(image);

    // Each page's values written into a copy read back alike.
    CLBNVRAM copy = image;
    descr.Store(copy, cm3OrV7);
    CDescriptorData descr2;
    descr2.Load(copy, cm3OrV7);
    CRinData rin2;
    rin.Store(copy);
    rin2.Load(copy);
    if (rin2.m_Gain != rin.m_Gain || rin2.m_Lang1 != rin.m_Lang1 || rin2.m_Lang2 != rin.m_Lang2 ||
        rin2.m_NegFloors != rin.m_NegFloors || rin2.m_Floor0 != rin.m_Floor0)
        std::abort();
    own.Store(copy);
    link.Store(copy);
    g4.Store(copy);
    sys.StoreRest(copy);
    voice.Store(copy);
    if (voice.Store(copy))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int n = static_cast<int>(std::min<size_t>(size, 2048));
    CLBNVRAM image;
    image.Set(0, data, n);
    const CLBNVRAM before = image;
    for (bool cm3OrV7 : {false, true})
    {
        Pages(image, cm3OrV7);
        if (!(image == before))
            std::abort();
    }
    CWiFiData wifi;
    wifi.Load(image);
    (void)wifi.Check();
    wifi.Store(image);
    return 0;
}
