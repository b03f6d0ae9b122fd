#include "DeviceContainers.h"

#include "FirmwareCheck.h"
#include "FirmwareManager.h"
#include "OvrellCore.h"

#include "base/NodeXML.h"
#include "bus/Dev.h"
#include "bus/PackMes.h"
#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "disp/MesDisp.h"

#include <libxml/parser.h>
#include <sys/stat.h>

namespace {

bool FileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

void InitSlotParam(CSlot* s)
{
    auto* p = new ParamCSlot();
    if (!CSlot::CanProgramm(s->m_TypSlot) || !s->IsDevice() || s->IsProgram())
        p->state = NotSupported;
    s->m_pParam.reset(p);
}

constexpr int kWhoAsk = 0;
constexpr int kInfoAsk = 3;
constexpr int kTermAsk = 31;
constexpr unsigned char kInfoData = 7;
constexpr unsigned char kTermData = 3;

}  // namespace

std::optional<DeviceInfo> FindInfo(int typeCode)
{
    CDeviceIdent id;
    int revision = 0;
    if (!SlotIdent(typeCode, id, &revision))
        return std::nullopt;
    DeviceInfo i;
    i.type = static_cast<std::uint8_t>(id.type);
    i.subType = static_cast<std::uint8_t>(id.subType);
    i.model = static_cast<std::uint16_t>(id.model);
    i.revision = static_cast<std::uint8_t>(revision);
    return i;
}

namespace {

// What a device told of itself, as the loader keeps it beside the firmware index.
void TakeIdent(DeviceInfo& info, const CDeviceIdent& id)
{
    info.type = static_cast<std::uint8_t>(id.type);
    info.subType = static_cast<std::uint8_t>(id.subType);
    info.model = static_cast<std::uint16_t>(id.model);
    info.revision = static_cast<std::uint8_t>(id.local);
    for (const CDeviceIdent::Cpu& c : id.cpus) {
        DeviceInfo::ProcessorInfo p;
        p.cpu = static_cast<std::uint8_t>(c.cpu);
        p.variant = static_cast<std::uint8_t>(c.variant);
        p.version = {0, static_cast<std::uint8_t>(c.version[0]), static_cast<std::uint8_t>(c.version[1]),
                     static_cast<std::uint8_t>(c.version[2])};
        // Processor 1 carries the build time of what it runs (V7), or its date (V5).
        if (c.cpu == 1)
            p.date = id.builtKnown ? id.built : id.date;
        info.PutCpu(p);
    }
}

}  // namespace

// ---- DeviceV5Container

DeviceV5Container::~DeviceV5Container() = default;

void DeviceV5Container::XMLLoadCfgDrv(const std::string& path)
{
    XMLLoadFile(path.c_str());
    ForEachSlot([](CSlot* s) { InitSlotParam(s); });
}

void DeviceV5Container::PutLog(const wchar_t* text, bool)
{
    Core().badLog.Put(DBString(text), false);
}

void DeviceV5Container::XMLLoadUnitZevr(const std::string& path)
{
    using X = TAVRCloud::CNodeXML;
    if (!FileExists(path))
        return;
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, 0);
    if (doc == nullptr)
        return;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr) {
        xmlFreeDoc(doc);
        return;
    }
    for (xmlNode* e = root->children; e != nullptr; e = e->next) {
        if (e->type != XML_ELEMENT_NODE || xmlStrcmp(e->name, BAD_CAST "Unit") != 0)
            continue;
        // Each part of a unit's bus address is one byte: a part past it, or with letters
        // after it, is told and the unit left out, never placed at the address it wraps into.
        const int missing = -1;
        bool whole = true;
        const auto part = [&](const char* attribute) {
            int v = missing;
            DBString words;
            if (!X::XMLLoadNumber(e, "Unit", attribute, 0, 255, missing, v, &words)) {
                PutLog(words.c_str(), false);
                whole = false;
            }
            return v;
        };
        const int subnet = part("SubNet");
        const int um = part("UM");
        const int slotNo = part("Slot");
        const int address = part("Address");
        if (!whole || subnet == missing || um == missing || slotNo == missing || address == missing)
            continue;
        const int typDev = X::XMLLoadInteger(e, "Unit", "TypDev", -1);
        CPult* pult = m_TabPult.FindPult(subnet);
        CUM* unit = pult != nullptr ? pult->m_TabUM.FindUM(um) : nullptr;
        CSlot* slot = unit != nullptr ? unit->m_TabSlot.FindBlok(slotNo) : nullptr;
        if (slot == nullptr)
            continue;
        auto* param = new ParamCDev();
        auto dev = std::make_unique<CDev>(address, slot, static_cast<CDev::typDev>(typDev == -1 ? 0 : typDev), param);
        param->dev = dev.get();
        pult->m_Route = false;
        pult->m_TabUM.SetLink();
        pult->m_UM = 255;
        pult->m_Slot = 15;
        slot->m_TabDev.push_back(std::move(dev));
    }
    xmlFreeDoc(doc);
    CompleteParams();
}

void DeviceV5Container::CompleteParams()
{
    ForEachSlot([](CSlot* s) {
        if (SlotParam(s) == nullptr)
            InitSlotParam(s);
        for (auto& d : s->m_TabDev)
            if (DevParam(d.get()) == nullptr) {
                auto* p = new ParamCDev();
                p->dev = d.get();
                d->m_pParam.reset(p);
            }
    });
}

void DeviceV5Container::SendWhoToAllDevices()
{
    std::lock_guard lk(m_BusLock);
    ForEachSlot([](CSlot* s) {
        ParamCSlot* sp = SlotParam(s);
        bool queued = false;
        if (s->IsDevice() && !s->IsProgram() && sp != nullptr && sp->state == NotLink) {
            s->AddMes(0, static_cast<CMes::typMes>(CMes::mesConfig), 0);
            s->AddMes(0, static_cast<CMes::typMes>(CMes::mesStatePoll), 0);
            queued = true;
        }
        for (auto& d : s->m_TabDev) {
            ParamCDev* dp = DevParam(d.get());
            if (dp != nullptr && dp->state == NotLink) {
                d->AddMes(8, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
                queued = true;
            }
        }
        // The devices' requests leave with the slot's packet: a slot that is not asked
        // itself (one that cannot be programmed, or that has answered) sends them now.
        if (queued)
            s->Put();
    });
}

void DeviceV5Container::SendWhoToAnswered()
{
    std::lock_guard lk(m_BusLock);
    ForEachSlot([](CSlot* s) {
        ParamCSlot* sp = SlotParam(s);
        bool queued = false;
        if (s->IsDevice() && !s->IsProgram() && sp != nullptr && sp->state != NotSupported) {
            s->AddMes(0, static_cast<CMes::typMes>(CMes::mesConfig), 0);
            s->AddMes(0, static_cast<CMes::typMes>(CMes::mesStatePoll), 0);
            queued = true;
        }
        for (auto& d : s->m_TabDev) {
            ParamCDev* dp = DevParam(d.get());
            if (dp != nullptr && dp->state != NotSupported) {
                d->AddMes(8, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
                queued = true;
            }
        }
        if (queued)
            s->Put();
    });
}

void DeviceV5Container::AskDevice(CDev* dev, bool send)
{
    if (dev == nullptr)
        return;
    std::lock_guard lk(m_BusLock);
    dev->AddMes(8, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
    if (send)
        dev->Put();
}

void DeviceV5Container::AskSlot(CSlot* slot)
{
    if (slot == nullptr)
        return;
    std::lock_guard lk(m_BusLock);
    slot->AddMes(0, static_cast<CMes::typMes>(CMes::mesConfig), 0);
    slot->AddMes(0, static_cast<CMes::typMes>(CMes::mesStatePoll), 0);
    slot->Put();
}

CDev* DeviceV5Container::Update(const CMes& mes, int subnet, const FirmwareManager& fm)
{
    CDev* dev = FindDev(subnet, mes.m_OrigUM, mes.m_OrigSlot, mes.m_Dev);
    ParamCDev* param = DevParam(dev);
    if (param == nullptr)
        return nullptr;
    std::lock_guard lk(fm.InfoLock());
    dev->SetParDev(mes);
    CDeviceIdent id;
    if (!DecodeV5Params(mes, id)) {
        param->state = NotSupported;
        return dev;
    }
    DeviceInfo& info = param->info;
    TakeIdent(info, id);
    fm.UpdateDeviceState(param->state, info);
    return dev;
}

void DeviceV5Container::Put(CPult* pult, CPackMes& packet)
{
    if (pult == nullptr)
        return;
    CMesDisp m;
    if (m.Create_SendMsg(pult->m_Number, 8, packet.m_Len, packet.m_Buf))
        Core().senderV5.SendMes(m);
}

bool DeviceV5Container::Get(CPult*, CPackMes&) { return false; }

bool DeviceV5Container::Mng(CPult*, CPackMes&) { return false; }

// ---- DeviceV7Container

DeviceV7Container::~DeviceV7Container() { Clear(); }

void DeviceV7Container::XMLLoadUnit(const std::string& path)
{
    std::vector<std::shared_ptr<Device>> old;
    {
        std::unique_lock lk(m_Lock);
        old.swap(units);
    }
    old.clear();
    std::vector<std::shared_ptr<Device>> fresh = ReadUnits(path);
    // The list is complete before any unit's sender starts: the receiver finds every unit
    // that may answer.
    {
        std::unique_lock lk(m_Lock);
        units = fresh;
    }
    for (auto& u : fresh)
        u->Connect();
}

std::vector<std::shared_ptr<Device>> DeviceV7Container::ReadUnits(const std::string& path)
{
    std::vector<std::shared_ptr<Device>> fresh;
    if (!FileExists(path))
        return fresh;
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, 0);
    if (doc == nullptr)
        return fresh;
    xmlNode* root = xmlDocGetRootElement(doc);
    for (xmlNode* e = root != nullptr ? root->children : nullptr; e != nullptr; e = e->next) {
        if (e->type != XML_ELEMENT_NODE || xmlStrcmp(e->name, BAD_CAST "Unit") != 0)
            continue;
        auto unit = std::make_shared<Device>();
        unit->XMLLoad(e);
        if (unit->ident.GetNode() > 9000000)
            continue;
        fresh.push_back(unit);
    }
    xmlFreeDoc(doc);
    return fresh;
}

std::shared_ptr<Device> DeviceV7Container::FindLU(const CIdentV7& ident) const
{
    std::shared_lock lk(m_Lock);
    for (const auto& u : units)
        if (u->ident.GetNode() == ident.GetNode())
            return u;
    return nullptr;
}

std::vector<std::shared_ptr<Device>> DeviceV7Container::Units() const
{
    std::shared_lock lk(m_Lock);
    return units;
}

std::size_t DeviceV7Container::Size() const
{
    std::shared_lock lk(m_Lock);
    return units.size();
}

void DeviceV7Container::Ask(Device& unit, const CIdentV7& to, int ask, const unsigned char* data, int n)
{
    CPackV7 p(Core().receiverV7.m_Ident, to);
    if (p.SetAsk(CPackV7::typAskCmd, ask, CPackV7::dirToLU, data, n))
        unit.sender.Put(p);
}

void DeviceV7Container::AskWho(Device& unit, const CIdentV7& to)
{
    Ask(unit, to, kWhoAsk, nullptr, 0);
    Ask(unit, to, kInfoAsk, &kInfoData, 1);
    Ask(unit, to, kTermAsk, &kTermData, 1);
}

void DeviceV7Container::SendWhoToAllDevices()
{
    for (auto& u : Units())
        if (u->state == NotLink)
            AskWho(*u, u->ident);
}

void DeviceV7Container::SendWhoToAnswered()
{
    for (auto& u : Units())
        if (u->state != NotSupported)
            AskWho(*u, u->ident);
}

std::shared_ptr<BaseDevice> DeviceV7Container::Terminal(Device& unit, int dev, bool& made)
{
    made = false;
    auto it = unit.terms.find(dev);
    if (it != unit.terms.end())
        return it->second;
    auto t = std::make_shared<BaseDevice>();
    t->ident = CIdentV7(unit.ident.GetNode(), dev);
    t->key = unit.key;
    unit.terms[dev] = t;
    made = true;
    return t;
}

void DeviceV7Container::ParseWho(const std::shared_ptr<BaseDevice>& node, const CPackV7& pack)
{
    const unsigned char* d = pack.Data();
    node->typeCode = pack.Len() > 14 ? d[14] : 0;
    node->versionCode = pack.Len() > 15 ? d[15] : 0;
}

void DeviceV7Container::ParseIAP(const std::shared_ptr<BaseDevice>& node, const CPackV7& pack)
{
    const int len = pack.Len();
    const unsigned char* d = pack.Data();
    if (len <= 29) {
        node->state = NotSupported;
        return;
    }
    if (pack.Ask() != kInfoAsk || d[13] != kInfoAsk || (d[14] & 0x7F) != kInfoData)
        return;
    CDeviceIdent id;
    if (DecodeProcAnswer(d + 15, len - 15, id))
        TakeIdent(node->info, id);
}

std::shared_ptr<BaseDevice> DeviceV7Container::Update(const CPackV7& pack, const FirmwareManager& fm, bool* made)
{
    if (made != nullptr)
        *made = false;
    std::shared_ptr<Device> unit = FindLU(pack.Src());
    if (!unit)
        return nullptr;
    std::lock_guard lk(fm.InfoLock());
    std::shared_ptr<BaseDevice> node = unit;
    const int dev = pack.Src().GetDev();
    if (dev != 0) {
        bool m = false;
        node = Terminal(*unit, dev, m);
        if (made != nullptr)
            *made = m;
    }
    if (pack.Ask() == kWhoAsk) {
        ParseWho(node, pack);
    } else if (pack.Ask() == kInfoAsk) {
        ParseIAP(node, pack);
        fm.UpdateDeviceState(node->state, node->info);
    }
    return node;
}

void DeviceV7Container::Clear()
{
    std::vector<std::shared_ptr<Device>> old;
    {
        std::unique_lock lk(m_Lock);
        old.swap(units);
    }
    for (auto& u : old)
        u->Disconnect();
}
