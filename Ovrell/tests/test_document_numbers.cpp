// The loader's documents (the server's settings, its unit lists, the bus structure) with a
// number past its field or with letters after it: told in the error log with the element
// and attribute, never read as the port, node or bus address it would wrap into.
#include "DeviceContainers.h"
#include "OvrellModel.h"
#include "support/OvrellTest.h"

#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <sstream>

namespace {

// The error log's text so far.
std::string LogText(COvrellCore& core)
{
    core.badLog.Close();
    const std::string dir = TAVRPath::GetPath(TAVRPath::Logs) + "bad/";
    std::string text;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::ifstream in(dir + e->d_name);
            std::stringstream s;
            s << in.rdbuf();
            text += s.str();
        }
        ::closedir(d);
    }
    core.badLog.Open("C", "log");
    return text;
}

const char* kKey = "00112233445566778899AABBCCDDEEFF";

}  // namespace

TEST(DocumentNumbers, PastTheirFieldAreToldAndNeverWrapped)
{
    ovtest::CoreHome home;
    COvrellCore& core = home.core();
    const bool english = g_StringENU;
    g_StringENU = true;
    const auto settings = [](const std::string& dir, const std::string& attr, const std::string& v) {
        tavrtest::WriteFile(dir + "/ServerCfg.xml", "<TAVRDOMAIN " + attr + "=\"" + v + "\"/>");
    };
    for (const std::string& v : {std::string("70000"), std::string("48000x"), std::string("-1")}) {
        SCOPED_TRACE(v);
        for (const char* attr : {"UDPLU", "UDPDrv"}) {
            settings(home.Path(), attr, v);
            core.serverCfg.Clear();
            core.serverCfg.XMLLoadFile((home.Path() + "/ServerCfg.xml").c_str());
            EXPECT_EQ(core.serverCfg.UDPLU, 0);
            EXPECT_EQ(core.serverCfg.UDPDrv, 0);
            EXPECT_NE(LogText(core).find(std::string("attribute ") + attr + ": the value \"" + v + "\""),
                      std::string::npos)
                << attr;
        }
    }
    // A unit whose node is past the identifiers names no unit (4294968296 is node 1000 cut to
    // 32 bits).
    for (const std::string& v : {std::string("4294968296"), std::string("1000x"), std::string("16711679")}) {
        SCOPED_TRACE(v);
        tavrtest::WriteFile(home.Path() + "/Unit.xml",
                            "<Status><Unit Ident=\"" + v + "\" Key=\"" + kKey + "\"/></Status>");
        const auto units = DeviceV7Container::ReadUnits(home.Path() + "/Unit.xml");
        for (const auto& u : units)
            EXPECT_EQ(u->ident.GetNode(), 0);
        EXPECT_NE(LogText(core).find("Element Unit, attribute Ident: the value \"" + v + "\""), std::string::npos);
    }
    // A bus unit's address part past its byte leaves the unit out: "256" is no subnet 0.
    tavrtest::WriteFile(home.Path() + "/ConfigDrv.xml",
                        "<Disp><Pult Number=\"1\"><Um Number=\"0\"><Slot Number=\"3\" TypSlot=\"4\"/></Um></Pult>"
                        "<Pult Number=\"0\"><Um Number=\"0\"><Slot Number=\"3\" TypSlot=\"4\"/></Um></Pult></Disp>");
    {
        DeviceV5Container bus;
        bus.XMLLoadCfgDrv(home.Path() + "/ConfigDrv.xml");
        tavrtest::WriteFile(home.Path() + "/UnitZevr.xml",
                            "<Units><Unit SubNet=\"1\" UM=\"0\" Slot=\"3\" Address=\"255\"/></Units>");
        bus.XMLLoadUnitZevr(home.Path() + "/UnitZevr.xml");
        const CDevTab& devs = bus.FindPult(1)->m_TabUM.FindUM(0)->m_TabSlot.FindBlok(3)->m_TabDev;
        ASSERT_EQ(devs.size(), 1u);
        EXPECT_EQ(devs.front()->m_Addr, 255);
    }
    for (auto [attr, v] : {std::pair{"SubNet", "256"}, std::pair{"UM", "0x"}, std::pair{"Slot", "259"},
                           std::pair{"Address", "261"}}) {
        SCOPED_TRACE(attr);
        std::string unit = "<Unit SubNet=\"1\" UM=\"0\" Slot=\"3\" Address=\"5\"/>";
        const std::string at = std::string(attr) + "=\"";
        const std::size_t from = unit.find(at) + at.size();
        unit.replace(from, unit.find('"', from) - from, v);
        DeviceV5Container bus;
        bus.XMLLoadCfgDrv(home.Path() + "/ConfigDrv.xml");
        tavrtest::WriteFile(home.Path() + "/UnitZevr.xml", "<Units>" + unit + "</Units>");
        bus.XMLLoadUnitZevr(home.Path() + "/UnitZevr.xml");
        for (int subnet : {0, 1})
            EXPECT_TRUE(bus.FindPult(subnet)->m_TabUM.FindUM(0)->m_TabSlot.FindBlok(3)->m_TabDev.empty());
        EXPECT_NE(LogText(core).find(std::string("Element Unit, attribute ") + attr + ": the value \"" + v + "\""),
                  std::string::npos);
    }
    g_StringENU = english;
}
