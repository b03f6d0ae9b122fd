#include "OvrellModel.h"

#include "OvrellCore.h"
#include "OvrellRes.h"

#include "base/BaseThread.h"
#include "base/ErrorXML.h"
#include "base/NodeXML.h"
#include "text/NumberText.h"
#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "ui/WxText.h"

#include <libxml/parser.h>

#include <chrono>

wxString GetStateWxStr(int state)
{
    static const unsigned short ids[] = {IDS_OV_ST_NOTLINK, IDS_OV_ST_LINK,   IDS_OV_ST_OUTDATED,
                                         IDS_OV_ST_ACTUAL,  IDS_OV_ST_ERROR,  IDS_OV_ST_SPECIAL,
                                         IDS_OV_ST_NOTSUPPORTED, IDS_OV_ST_ALL};
    if (state < 0 || state > 7)
        return wxString();
    return _W_(ids[state]);
}

wxString GetStateWxStr(const StateCell& state)
{
    const FirmwareState s = state;
    if (s == Error && state.HasRun()) {
        wxString text = GetStateWxStr(static_cast<int>(s)) + wxString::Format(" (%d)", state.RunCode());
        const std::string cause = state.Cause();
        if (!cause.empty())
            text += wxS(": ") + wxString::FromUTF8(cause);
        return text;
    }
    return GetStateWxStr(static_cast<int>(s));
}

void DeviceInfo::PutCpu(const ProcessorInfo& p)
{
    ProcessorInfo& e = cpus[p.cpu];
    e = p;
    e.file.clear();
}

void WhoWait::Set()
{
    m_Flag = true;
    std::lock_guard lk(m_Mutex);
    m_Cond.notify_one();
}

bool WhoWait::Wait(int seconds, const std::function<void()>& ask, std::stop_token stop)
{
    BaseThreadClock& clock = BaseThreadClock::Get();
    const BaseThreadClock::time_point end = clock.Now() + std::chrono::seconds(seconds);
    const std::chrono::milliseconds retry(Core().timing.whoRetryMs);
    // Made before the lock is taken and gone after it is given back: the stop's wake-up
    // takes the lock.
    std::stop_callback wake(stop, [this] {
        std::lock_guard lk(m_Mutex);
        m_Cond.notify_all();
    });
    while (!stop.stop_requested() && clock.Now() < end) {
        ask();
        std::unique_lock lk(m_Mutex);
        clock.WaitUntil(lk, m_Cond, clock.Now() + retry, [&] { return m_Flag.load() || stop.stop_requested(); });
        if (m_Flag)
            return true;
    }
    return m_Flag;
}

bool BaseDevice::WaitWho(int seconds, std::stop_token stop)
{
    const std::shared_ptr<Device> unit = Core().devV7.FindLU(ident);
    if (!unit)
        return false;
    return who.Wait(
        seconds,
        [&] {
            DeviceV7Container::Ask(*unit, ident, 0, nullptr, 0);
            if (Core().onWhoAskedV7)
                Core().onWhoAskedV7(this);
        },
        stop);
}

bool ParamCDev::WaitWho(int seconds, std::stop_token stop)
{
    if (dev == nullptr)
        return false;
    return who.Wait(
        seconds,
        [&] {
            Core().devV5.AskDevice(dev, true);
            if (Core().onWhoAskedV5)
                Core().onWhoAskedV5(this);
        },
        stop);
}

bool BaseDevice::WaitInfo(int seconds, std::stop_token stop)
{
    const std::shared_ptr<Device> unit = Core().devV7.FindLU(ident);
    if (!unit)
        return false;
    infoWait.Reset();
    return infoWait.Wait(
        seconds,
        [&] {
            const unsigned char processors = 7;
            DeviceV7Container::Ask(*unit, ident, 3, &processors, 1);
        },
        stop);
}

bool ParamCSlot::WaitWho(CSlot* slot, int seconds, std::stop_token stop)
{
    if (slot == nullptr)
        return false;
    who.Reset();
    return who.Wait(seconds, [&] { Core().devV5.AskSlot(slot); }, stop);
}

wxString VersionText(const DeviceInfo::ProcessorInfo& p)
{
    return wxString::Format("%d.%d.%d.%d", p.version[0], p.version[1], p.version[2], p.version[3]);
}

wxString SlotCpu1Text(const CSlot* slot, const DeviceInfo& info)
{
    auto it = info.cpus.find(1);
    if (it != info.cpus.end())
        return VersionText(it->second);
    return wxString::Format("%d.%d.%d.%d", 0, 0, slot->m_VersMajor, slot->m_VersMinor);
}

wxString AddressText(const CSlot* slot)
{
    const CPult* pult = slot->Pult();
    return wxString::Format("%d:%d:%d", pult != nullptr ? pult->m_Number : 0,
                            slot->m_pUM != nullptr ? slot->m_pUM->m_Number : 0, slot->m_Number);
}

wxString AddressText(const CDev* dev)
{
    const CSlot* slot = dev->m_pSlot;
    const CPult* pult = slot != nullptr ? slot->Pult() : nullptr;
    return wxString::Format("%d:%d:%d:%d", pult != nullptr ? pult->m_Number : 0,
                            slot != nullptr && slot->m_pUM != nullptr ? slot->m_pUM->m_Number : 0,
                            slot != nullptr ? slot->m_Number : 0, dev->m_Addr);
}

wxString AddressText(const BaseDevice& node)
{
    return wxString::Format("%d:%d", node.ident.GetNode(), node.ident.GetDev());
}

wxString OutcomeLine(const wxString& address, const DeviceInfo& info, const StateCell& state)
{
    wxString line = address;
    for (const auto& [n, p] : info.cpus)
        line += wxString::Format(" CPU%d=", n) + VersionText(p);
    return line + " " + GetStateWxStr(state);
}

ParamCSlot* SlotParam(const CSlot* slot)
{
    return slot != nullptr ? dynamic_cast<ParamCSlot*>(slot->m_pParam.get()) : nullptr;
}

ParamCDev* DevParam(const CDev* dev)
{
    return dev != nullptr ? dynamic_cast<ParamCDev*>(dev->m_pParam.get()) : nullptr;
}

Device::Device() : sender(&Core().pool) {}

Device::~Device()
{
    if (ident.GetNode() > 0)
        sender.Stop();
    terms.clear();
}

void Device::XMLLoad(xmlNode* unit)
{
    using X = TAVRCloud::CNodeXML;
    // A node number past the identifiers is told and names no unit, never the one it wraps into.
    int node = 0;
    DBString words;
    if (!X::XMLLoadNumber(unit, "Unit", "Ident", static_cast<int>(s_RangeNode.lo), static_cast<int>(s_RangeNode.hi), 0,
                          node, &words))
        Core().badLog.Put(words, false);
    ident.Set(node, 0);
    const DBString text = X::XMLLoadString(unit, "Unit", "Key", true);
    key.Clear();
    if (!text.empty())
        key.Set(text.c_str());
    Core().receiverV7.AddKey(key);
}

bool Device::Connect()
{
    if (ident.GetNode() <= 0)
        return true;
    COvrellCore& core = Core();
    sender.m_AddrLU = core.serverAddr;
    sender.m_PortLU = core.serverCfg.UDPLU;
    sender.m_Ident = CIdentV7(ident.GetNode(), 0);
    sender.m_Key = key;
    sender.m_Cloud = false;
    // Answers count only from the server's address.
    sender.m_FixIP = true;
    try {
        sender.Start();
        return true;
    } catch (ErrorXML& e) {
        Disconnect();
        if (!e.m_Text.empty())
            core.badLog.PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
}

void Device::Disconnect()
{
    if (ident.GetNode() > 0)
        sender.Stop();
}

void ServerCfg::Clear()
{
    UDPLU = 0;
    UDPDrv = 0;
    keys.clear();
}

void ServerCfg::XMLLoadFile(const char* path)
{
    using X = TAVRCloud::CNodeXML;
    Clear();
    xmlDoc* doc = path != nullptr ? xmlReadFile(path, nullptr, 0) : nullptr;
    if (doc == nullptr) {
        BadPut((L"ServerCfg: cannot read " + DBString(path != nullptr ? path : "")).c_str());
        return;
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || xmlStrcmp(root->name, BAD_CAST s_Root) != 0) {
        BadPut((L"ServerCfg: no root " + DBString(s_Root) + L" in " + DBString(path)).c_str());
        xmlFreeDoc(doc);
        return;
    }
    // A port past 65535 is told and no port, never the one it wraps into.
    for (auto [attribute, port] : {std::pair{"UDPLU", &UDPLU}, std::pair{"UDPDrv", &UDPDrv}}) {
        DBString words;
        if (!X::XMLLoadNumber(root, s_Root, attribute, 0, static_cast<int>(s_RangePort.hi), 0, *port, &words))
            BadPut(words.c_str());
    }
    for (xmlNode* c = root->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || xmlStrcmp(c->name, BAD_CAST "Key") != 0)
            continue;
        // The key's value is its "Hash" attribute: 32 hexadecimal digits.
        const DBString hash = X::XMLLoadString(c, "Key", "Hash", true);
        if (hash.empty())
            continue;
        CKeySys k;
        k.Set(hash.c_str());
        keys.push_back(k);
    }
    xmlFreeDoc(doc);
}

void ServerCfg::BadPut(const wchar_t* text) { Core().badLog.Put(DBString(text), false); }

void ServerCfg::BadPutErr(const wchar_t* text, int code) { Core().badLog.PutErr(text, code, true); }
