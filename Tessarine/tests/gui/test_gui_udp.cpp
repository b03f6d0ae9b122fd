// The configurator against the stand-in unit over UDP, as a person works it: connect, read
// the image, change one value on every page, save; the unit gets exactly the changed blocks,
// then the restart.
#include "TessarineGui.h"
#include "UnitRun.h"

#include "pages/Connect.h"
#include "pages/PageDescriptor.h"
#include "pages/PageDirect.h"
#include "pages/PageG4.h"
#include "pages/PageLink.h"
#include "pages/PageMQTT.h"
#include "pages/PageOwn.h"
#include "pages/PageRIN.h"
#include "pages/PageStatistic.h"
#include "pages/PageSystem.h"
#include "pages/PageVoice.h"
#include "pages/PageWiFi.h"
#include "strings/TessarineRes.h"

#include "support/V7Packets.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/slider.h>

using namespace tessgui;
using namespace tesstest;

namespace {

class TessUdpRun : public UnitRun
{
};

TEST_F(TessUdpRun, ReadsTheImageAndWritesExactlyTheChangedBlocksThenRestarts)
{
    WriteSettings({{"OpenLink", 1}});
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    TessarineFrame* f = Frame();

    // The whole image the unit's kind has: descriptors, domain names, the upper half.
    const std::vector<unsigned char> img = ProgrammedImage();
    for (int off : {384, 512, 1024})
        for (int i = off; i < (off == 1024 ? 2048 : off + (off == 384 ? 96 : 256)); ++i)
        {
            ASSERT_TRUE(app.m_Image.IsKnovByte(i)) << i;
            ASSERT_EQ(app.m_Image.Data()[i], img[static_cast<size_t>(i)]) << i;
        }
    EXPECT_EQ(std::memcmp(app.m_Image.Data(), app.m_ImageRead.Data(), 2048), 0);
    EXPECT_TRUE(f->GetTitle().Contains(wxS("Ident 1234 ")));
    EXPECT_TRUE(f->GetTitle().EndsWith(wxS(" 7.2.15")));
    // The pages of a V7 unit with MQTT and a mobile module, the Parameters page switched on.
    wxBookCtrlBase* book = f->GetBookCtrl();
    std::vector<wxString> tabs;
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        tabs.push_back(book->GetPageText(i));
    const std::vector<wxString> expected = {_W_(IDS_DISCONNECTION), _W_(IDS_TAB_SYSTEM), _W_(IDS_TAB_VOICE),
                                            _W_(IDS_TAB_PARAMS),     _W_(IDS_TAB_ETHERNET), _W_(IDS_TAB_WIFI),
                                            _W_(IDS_TAB_RIN),        _W_(IDS_TAB_MQTT),     wxS("4G"),
                                            _W_(IDS_TAB_LINKS),      _W_(IDS_TAB_STATISTICS), _W_(IDS_TAB_DESCRIPTORS)};
    EXPECT_EQ(tabs, expected);
    EXPECT_FALSE(f->m_BtnSave->IsEnabled());
    EXPECT_TRUE(f->m_BtnMore->IsEnabled());

    ChangeOneValuePerPage();
    const std::vector<CUnitMemory::Write> writes = SaveAndWait();
    // Upper half in order, then the user descriptor, then the domain names (the deleted
    // link's domain was cleared).
    const std::vector<std::pair<int, int>> blocks = {{1088, 64}, {1152, 64}, {1280, 64}, {1344, 64},
                                                     {1536, 64}, {1920, 64}, {416, 64},  {512, 64}};
    ASSERT_EQ(writes.size(), blocks.size());
    for (size_t i = 0; i < writes.size(); ++i)
    {
        EXPECT_EQ(std::make_pair(writes[i].offset, writes[i].count), blocks[i]) << i;
        EXPECT_EQ(std::memcmp(writes[i].bytes.data(), app.m_Image.Data() + writes[i].offset,
                              static_cast<size_t>(writes[i].count)),
                  0)
            << i;
    }
    ExpectSavedValues();
    EXPECT_EQ(std::memcmp(app.m_Image.Data(), app.m_ImageRead.Data(), 2048), 0);
    EXPECT_FALSE(f->m_BtnSave->IsEnabled());
}

// The unit link over IP against copies of the unit's packets and of every acknowledgement,
// from another port, another IPv4 port and another address, and of its packets to other
// programs from its own address: each is dropped, the link stays with the unit and no box
// opens. A packet of the unit from a new port does not move the link by itself; the unit's
// acknowledgement from there of the challenge sent there does.
TEST_F(TessUdpRun, CopiesNeverMoveTheUnitLinkTheUnitsAcknowledgementFromANewPortDoes)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    m_Boxes.Clear();
    CKeySys key;
    key.Create(kPhrase);
    const tavrtest::WaitUntil wait = [](const std::function<bool()>& done) { return WaitFor(done); };
    auto packet = [&](unsigned char mark) {
        return tavrtest::UnitStatePacket(app.m_Net.m_Ident, app.m_Receiv.m_Ident, key, mark);
    };
    tavrtest::ExpectCopiesDropped(app.m_Receiv, app.m_Net, packet(99), key, wait,
                                  [&](const std::vector<unsigned char>& d) { m_Unit->SendRaw(d); });
    EXPECT_EQ(tavrtest::LinkPort(app.m_Net), m_Unit->Port());
    tavrtest::ExpectTheUnitFollowedOnceItAcknowledges(app.m_Receiv, app.m_Net, packet(98), key, wait);
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

}  // namespace
