#pragma once
// The bus-network editor run against its stand-ins: the configuration interface serving the
// driver's structure and the software slots' configurations, and the driver port answering
// management packets from scripted bus nodes of subnet 1.

#include "MerovaxGuiSupport.h"

#include "network/DispCfg.h"
#include "host/MerovaxEvents.h"
#include "shell/MerovaxDialog.h"
#include "pages/PanelDrv.h"
#include "network/TreeDev.h"

#include "BusNode.h"
#include "CfgDriver.h"
#include "support/DrvFixtures.h"

#include "ui/WxText.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>

#include <mutex>
#include <string>
#include <vector>

namespace merovaxgui {

// The structure the stand-in serves: subnet 1 with the server's unit 0 (console slot 8, a
// software Ethernet ZOD 5 linked to units 2, 3 and 4), unit 2 a monoblock, units 3 and 4 with
// incoming Ethernet ZODs; subnet 2 with its console only.
inline const char* DrvDoc()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Disp Number=\"1\" Name=\"Zevr\" Port=\"ttyUSB1\" VolumIn=\"5\" VolumOut=\"9\" DevSerial=\"ttyUSB0;ttyUSB1\">"
           "<Pult Number=\"1\" Name=\"North\" Default=\"1\" IntervTstR=\"30\">"
           "<Um Number=\"0\" Note=\"Server\">"
           "<Slot Number=\"8\" TypSlot=\"4\"/>"
           "<Slot Number=\"5\" TypSlot=\"12\" Program=\"1\"><TabLinkNet><LinkNet UM=\"2\" Slot=\"7\"/>"
           "<LinkNet UM=\"3\" Slot=\"7\"/><LinkNet UM=\"4\" Slot=\"7\"/></TabLinkNet><TabLinkVUV/></Slot>"
           "</Um>"
           "<Um Number=\"2\" Mono=\"1\"><Slot Number=\"6\" TypSlot=\"1\"/><Slot Number=\"7\" TypSlot=\"13\"/></Um>"
           "<Um Number=\"3\" Note=\"Hall\"><Slot Number=\"7\" TypSlot=\"13\"/><Slot Number=\"2\" TypSlot=\"22\"/></Um>"
           "<Um Number=\"4\"><Slot Number=\"7\" TypSlot=\"13\"/><Slot Number=\"1\" TypSlot=\"2\" LinkUM=\"5\" "
           "LinkSlot=\"3\"/></Um>"
           "</Pult>"
           "<Pult Number=\"2\" Name=\"South\"><Um Number=\"1\"><Slot Number=\"8\" TypSlot=\"4\"/></Um></Pult>"
           "</Disp>";
}

// An Ethernet controller's memory: its own record (unit 3, slot 7), a link to unit 2 with a first
// alternative address, sound levels 5 and 3, the link timing, static addressing and a login;
// its status (PPPoE offered) and the counters of link 1.
void ScriptEth(CBusNode::Slot& s);

class DrvGui : public MerovaxGui
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The stand-ins, the program in the given language, connected, the driver page shown.
    void Open(bool english = true, const std::vector<std::string>& extra = {});
    void Close();
    PanelDrv* Page() const { return Dialog()->Drv(); }
    CTreeDev* Tree() const { return Page()->Tree(); }
    CDispCfg& Model() const { return *App().m_DispCfg; }
    // Makes the node's item current, as a click does.
    void Focus(void* node);
    // Every item as "depth|text|icon", in display order.
    std::vector<std::string> Items() const;
    // The controller in unit 2, slot 6 of the stand-in's structure, with a service key
    // inserted: level and region in `key`, its number in `number`.
    CBusNode::Slot& Clb(unsigned short key = 0x0203, unsigned short number = 0xFFFF);

    std::unique_ptr<BasePoolThread> m_Pool;
    std::unique_ptr<CCfgDriverPeer> m_Peer;
    std::unique_ptr<CCfgServer> m_Server;
    std::mutex m_NodeLock;
    CBusNode m_Node;  // subnet 1, behind the driver port
};

}  // namespace merovaxgui
