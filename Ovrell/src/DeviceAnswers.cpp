#include "DeviceAnswers.h"

#include "FirmwareManager.h"
#include "OvrellCore.h"

#include "base/ErrorXML.h"
#include "bus/Dev.h"
#include "bus/PackMes.h"
#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"

namespace {

constexpr int kTermAsk = 31;
constexpr int kTermLen = 271;

}  // namespace

bool DeviceAnswers::HandleV5(const CMes& m, int subnet)
{
    if (m.m_Typ == CMes::mesDevReply) {
        if (m.m_Ask != 0)
            return false;
        CDev* dev = m_Core.devV5.Update(m, subnet, m_Fm);
        if (ParamCDev* p = DevParam(dev))
            p->SetWaitWho();
        m_Sink.UpdateDevice(dev);
        return true;
    }
    if (m.m_Typ != CMes::mesConfigReply)
        return false;
    CSlot* slot = m_Core.devV5.FindBlok(subnet, m.m_OrigUM, m.m_OrigSlot);
    ParamCSlot* param = SlotParam(slot);
    if (param == nullptr)
        return false;
    std::lock_guard lk(m_Fm.InfoLock());
    slot->m_TypDev = m[2];
    slot->m_VersMajor = m[3];
    slot->m_VersMinor = m[4];
    if (std::optional<DeviceInfo> info = FindInfo(m[2])) {
        param->info.type = info->type;
        param->info.subType = info->subType;
        param->info.model = info->model;
        param->info.revision = info->revision;
        auto it = param->info.cpus.find(1);
        if (it == param->info.cpus.end()) {
            DeviceInfo::ProcessorInfo p;
            p.cpu = 1;
            p.variant = 1;
            it = param->info.cpus.emplace(1, p).first;
        }
        it->second.version[2] = static_cast<std::uint8_t>(m[3]);
        it->second.version[3] = static_cast<std::uint8_t>(m[4]);
        m_Fm.UpdateDeviceState(param->state, param->info);
        param->SetWaitWho();
        m_Sink.UpdateDevice(slot);
        return false;
    }
    const int code = m[2];
    if (code == 5 || code == 6 || code == 8) {
        if (slot->m_Number != 6)
            return false;
        param->state = NotSupported;
        if (ParamCSlot* seven = SlotParam(m_Core.devV5.FindBlok(subnet, m.m_OrigUM, 7))) {
            auto it = seven->info.cpus.find(1);
            if (it == seven->info.cpus.end()) {
                DeviceInfo::ProcessorInfo p;
                p.cpu = 1;
                p.variant = 1;
                it = seven->info.cpus.emplace(1, p).first;
            }
            it->second.version[0] = static_cast<std::uint8_t>(m[3]);
            it->second.version[1] = static_cast<std::uint8_t>(m[4]);
        }
    } else if (code == 0) {
        param->state = NotSupported;
    }
    return false;
}

void DeviceAnswers::DrainV5()
{
    bool answered = false;
    CPackMes pack;
    while (m_Core.queueV5.Read(pack)) {
        pack.UnPack();
        if (!pack.IsValid())
            continue;
        pack.BegGet();
        CMes m;
        while (pack.GetMes(m))
            answered = HandleV5(m, pack.m_Subnet) || answered;
    }
    if (answered)
        m_Sink.RoundButtonChanged();
}

void DeviceAnswers::HandleV7(const CPackV7& p, bool& rings, bool& tree)
{
    if (p.Class() != CPackV7::classData || p.Type() != CPackV7::typAskCmd || p.Dir() != 0)
        return;
    if (p.Ask() == 0 || p.Ask() == 3) {
        bool made = false;
        std::shared_ptr<BaseDevice> node = m_Core.devV7.Update(p, m_Fm, &made);
        m_Sink.UpdateDevice(node);
        if (node && p.Ask() == 0)
            node->SetWaitWho();
        if (node && p.Ask() == 3)
            node->SetWaitInfo();
        rings = true;
        tree = tree || made;
        return;
    }
    if (p.Ask() != kTermAsk || p.Len() != kTermLen)
        return;
    std::shared_ptr<Device> unit = m_Core.devV7.FindLU(p.Src());
    if (!unit)
        return;
    for (int i = 0; i < 256; ++i) {
        if (p.Data()[15 + i] == 0xFF)
            continue;
        bool made = false;
        std::shared_ptr<BaseDevice> t;
        {
            std::lock_guard lk(m_Fm.InfoLock());
            t = DeviceV7Container::Terminal(*unit, i, made);
        }
        tree = tree || made;
        const unsigned char seven = 7;
        DeviceV7Container::Ask(*unit, t->ident, 3, &seven, 1);
        DeviceV7Container::Ask(*unit, t->ident, 0, nullptr, 0);
    }
    rings = true;
}

void DeviceAnswers::DrainV7()
{
    bool rings = false, tree = false;
    CPackV7 p;
    try {
        while (m_Core.queueV7.Read(p))
            HandleV7(p, rings, tree);
    } catch (ErrorXML& e) {
        m_Core.badLog.PutErr(e.m_Text.c_str(), e.m_Code, true);
        return;
    }
    if (rings)
        m_Sink.RoundButtonChanged();
    if (tree)
        m_Sink.RebuildTree();
}

void DeviceAnswers::UpdateAllDevicesState()
{
    {
        // A new index judges every device anew, what an update run left included.
        auto judge = [&](StateCell& state, DeviceInfo& info) {
            state.ClearRun();
            if (state != NotLink)
                m_Fm.UpdateDeviceState(state, info);
        };
        std::lock_guard lk(m_Fm.InfoLock());
        m_Core.devV5.ForEachSlot([&](CSlot* s) {
            if (ParamCSlot* sp = SlotParam(s))
                judge(sp->state, sp->info);
            for (auto& d : s->m_TabDev)
                if (ParamCDev* dp = DevParam(d.get()))
                    judge(dp->state, dp->info);
        });
        for (auto& u : m_Core.devV7.Units()) {
            judge(u->state, u->info);
            for (auto& [d, t] : u->terms)
                judge(t->state, t->info);
        }
    }
    m_Sink.RebuildTree();
    m_Sink.RoundButtonChanged();
}
