// The update of one device: the programmer runs of its processors and the wait for it to
// come back.
#include "BusUpdateManager.h"

#include "OvrellCore.h"
#include "Programmer.h"

#include "bus/Dev.h"
#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "text/StringTable.h"

namespace {

struct Cpu
{
    int cpu = 0;
    int variant = 0;
    std::string file;
};

std::vector<Cpu> Snapshot(const DeviceInfo& info, std::recursive_mutex* lock)
{
    std::unique_lock<std::recursive_mutex> lk;
    if (lock != nullptr)
        lk = std::unique_lock(*lock);
    std::vector<Cpu> out;
    for (const auto& [n, p] : info.cpus)
        out.push_back({n, p.variant, p.file});
    return out;
}

// Sets the state after one run; a failed run of any processor is not hidden by a later
// good one. The outcome stands against the device's later answers.
void Apply(StateCell& state, int code, bool& failed)
{
    switch (ResultOf(code)) {
    case RunResult::Programmed:
        if (!failed)
            state.SetRun(Actual, code);
        break;
    case RunResult::Failed:
        failed = true;
        state.SetRun(Error, code);
        break;
    case RunResult::Warning:
        break;
    }
}

void Run(const ProgrammerCall& call, StateCell& state, bool& failed,
         const std::function<void(const std::string&)>& report)
{
    const int code = RunProgrammer(call, Core().timing.programmerLimitSeconds);
    if (report)
        report(call.ReportLine(code));
    Apply(state, code, failed);
}

}  // namespace

void UpgradeDevice(const std::shared_ptr<BaseDevice>& node, const std::function<void(const std::string&)>& report,
                   std::recursive_mutex* infoLock)
{
    if (!node)
        return;
    COvrellCore& core = Core();
    const std::shared_ptr<Device> unit = core.devV7.FindLU(node->ident);
    if (!unit) {
        if (report)
            report("No unit " + std::to_string(node->ident.GetNode()) + " for " + node->ident.GetString().ToStr());
        return;
    }
    const std::string link = COvrellCore::AddrText(unit->sender.m_AddrLU);
    const int port = unit->sender.m_PortLU;
    bool failed = false;
    for (const Cpu& c : Snapshot(node->info, infoLock)) {
        if (c.variant == 15 || c.file.empty())
            continue;
        node->ResetWaitWho();
        if (!node->WaitWho(core.timing.whoBeforeRunSeconds))
            continue;
        Run(IdrellanCall(g_StringENU, link, port, node->ident.GetNode(), node->key, node->ident.GetDev(), c.file),
            node->state, failed, report);
    }
    node->ResetWaitWho();
    if (node->WaitWho(core.timing.whoAfterSeconds)) {
        const unsigned char seven = 7;
        DeviceV7Container::Ask(*unit, node->ident, 3, &seven, 1);
    }
}

void UpgradeDevice(CDev* dev, const std::function<void(const std::string&)>& report, std::recursive_mutex* infoLock)
{
    ParamCDev* param = DevParam(dev);
    if (param == nullptr)
        return;
    COvrellCore& core = Core();
    CSlot* slot = dev->m_pSlot;
    const CPult* pult = slot != nullptr ? slot->Pult() : nullptr;
    if (pult == nullptr || slot->m_pUM == nullptr)
        return;
    const std::string server = COvrellCore::AddrText(core.serverAddr);
    bool failed = false;
    for (const Cpu& c : Snapshot(param->info, infoLock)) {
        if (c.variant == 15 || c.file.empty())
            continue;
        param->ResetWaitWho();
        if (!param->WaitWho(core.timing.whoBeforeRunSeconds))
            continue;
        Run(IdrellCall(g_StringENU, pult->m_Number, slot->m_pUM->m_Number, slot->m_Number, dev->m_Addr, server,
                       core.serverCfg.UDPDrv, c.file),
            param->state, failed, report);
    }
    param->ResetWaitWho();
    param->WaitWho(core.timing.whoAfterSeconds);
}

void UpgradeDevice(CSlot* slot, const std::function<void(const std::string&)>& report, std::recursive_mutex* infoLock)
{
    ParamCSlot* param = SlotParam(slot);
    if (param == nullptr)
        return;
    const CPult* pult = slot->Pult();
    if (pult == nullptr || slot->m_pUM == nullptr)
        return;
    COvrellCore& core = Core();
    for (const Cpu& c : Snapshot(param->info, infoLock)) {
        if (c.cpu != 1 || c.file.empty())
            continue;
        bool failed = false;
        Run(IdrellCall(g_StringENU, pult->m_Number, slot->m_pUM->m_Number, slot->m_Number, -1,
                       COvrellCore::AddrText(core.serverAddr), core.serverCfg.UDPDrv, c.file),
            param->state, failed, report);
    }
}
