// The update of one device: the programmer runs of its processors and the wait for it to
// come back.
#include "BusUpdateManager.h"

#include "OvrellCore.h"
#include "Programmer.h"

#include "DeviceSilence.h"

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
void Apply(StateCell& state, int code, const std::string& cause, bool& failed)
{
    switch (ResultOf(code)) {
    case RunResult::Programmed:
        if (!failed)
            state.SetRun(Actual, code);
        break;
    case RunResult::Failed:
        failed = true;
        state.SetRun(Error, code, cause);
        break;
    case RunResult::Warning:
        break;
    }
}

struct RunCode
{
    int cpu = 0;
    int code = 0;
    std::string cause;  // what the programmer told of its outcome
};

void Run(const ProgrammerCall& call, int cpu, StateCell& state, bool& failed, std::vector<RunCode>& runs,
         const std::function<void(const std::string&)>& report, RunControl* run)
{
    std::string cause;
    // Counted as writing for as long as the programmer runs, whatever ends it.
    struct Writing
    {
        RunControl* run;
        explicit Writing(RunControl* r) : run(r)
        {
            if (run != nullptr)
                ++run->writing;
        }
        ~Writing()
        {
            if (run != nullptr)
                --run->writing;
        }
    };
    int code = 0;
    {
        const Writing writing(run);
        code = RunProgrammer(call, Core().timing.programmerLimitSeconds, &cause);
    }
    if (report)
        report(call.ReportLine(code));
    Apply(state, code, cause, failed);
    runs.push_back({cpu, code, cause});
}

// A device that did not answer its Who before a run: nothing was run for the processor, and
// the row says so, with who did not answer and what to check, as a failure of the
// programmers' code; it used to keep its old state as if the run had never been asked for.
void Unanswered(int cpu, const DBString& who, StateCell& state, bool& failed, std::vector<RunCode>& runs)
{
    constexpr int kFailed = 2;
    const std::string cause = who.ToStr();
    Apply(state, kFailed, cause, failed);
    runs.push_back({cpu, kFailed, cause});
}

}  // namespace

void SettleRuns(StateCell& state, const DeviceInfo& info, const std::vector<std::pair<int, int>>& runs,
                bool identified)
{
    // A warning (3) is "already this version" as well as "the link was lost in the middle":
    // only what the device now runs tells them apart. A success that the device does not
    // bear out is no success either.
    for (const auto& [cpu, code] : runs) {
        if (state == Error && state.HasRun())
            return;  // the first failure stands
        const RunResult r = ResultOf(code);
        if (r == RunResult::Failed)
            continue;
        auto it = info.cpus.find(cpu);
        const bool wants = it == info.cpus.end() || !it->second.file.empty();
        if ((r == RunResult::Warning && (!identified || wants)) || (r == RunResult::Programmed && identified && wants))
            state.SetRun(Error, code);
    }
}

namespace {

std::vector<std::pair<int, int>> Pairs(const std::vector<RunCode>& runs)
{
    std::vector<std::pair<int, int>> out;
    for (const RunCode& r : runs)
        out.emplace_back(r.cpu, r.code);
    return out;
}

// After the device's runs, identified anew or not: what its runs come to, and one log line
// with what it runs and its state, as its row shows them.
void Settle(const wxString& address, StateCell& state, const DeviceInfo& info, const std::vector<RunCode>& runs,
            bool identified, const std::function<void(const std::string&)>& report, std::recursive_mutex* lock)
{
    if (runs.empty())
        return;
    std::unique_lock<std::recursive_mutex> lk;
    if (lock != nullptr)
        lk = std::unique_lock(*lock);
    SettleRuns(state, info, Pairs(runs), identified);
    // A run judged a failure afterwards (a warning the device does not bear out) shows the
    // cause its programmer told.
    if (state == Error && state.HasRun() && state.Cause().empty())
        for (const RunCode& r : runs)
            if (r.code == state.RunCode() && !r.cause.empty()) {
                state.SetRun(Error, r.code, r.cause);
                break;
            }
    if (report)
        report(OutcomeLine(address, info, state).utf8_string());
}

bool Stopped(const RunControl* run) { return run != nullptr && run->Stopped(); }

std::stop_token Token(const RunControl* run) { return run != nullptr ? run->stop.get_token() : std::stop_token(); }

std::string Undone(const wxString& address)
{
    return "Update stopped by the close: " + address.utf8_string() + " left undone";
}

// Before a processor's run: false once the run is stopped, the device then reported as left
// undone (its earlier processors' runs stand as they came out).
bool MayRun(const RunControl* run, const wxString& address, const std::function<void(const std::string&)>& report)
{
    if (!Stopped(run))
        return true;
    if (report)
        report(Undone(address));
    return false;
}

}  // namespace

std::string LeftUndoneLine(const std::shared_ptr<BaseDevice>& node)
{
    return Undone(node ? AddressText(*node) : wxString("?"));
}

std::string LeftUndoneLine(const CDev* dev) { return Undone(AddressText(dev)); }

std::string LeftUndoneLine(const CSlot* slot) { return Undone(AddressText(slot)); }

void UpgradeDevice(const std::shared_ptr<BaseDevice>& node, const std::function<void(const std::string&)>& report,
                   std::recursive_mutex* infoLock, RunControl* run)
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
    std::vector<RunCode> runs;
    for (const Cpu& c : Snapshot(node->info, infoLock)) {
        if (c.variant == 15 || c.file.empty())
            continue;
        if (!MayRun(run, AddressText(*node), report))
            break;
        node->ResetWaitWho();
        const bool answered = node->WaitWho(core.timing.whoBeforeRunSeconds, Token(run));
        // The close may have come while the device was awaited (it ends the wait).
        if (!MayRun(run, AddressText(*node), report))
            break;
        if (!answered) {
            Unanswered(c.cpu, devsilence::Unit(node->ident.GetNode(), unit->sender.m_AddrLU, port), node->state,
                       failed, runs);
            continue;
        }
        Run(IdrellanCall(g_StringENU, link, port, node->ident.GetNode(), node->key, node->ident.GetDev(), c.file),
            c.cpu, node->state, failed, runs, report, run);
    }
    // Nothing was run for a device that a stopped run left undone: nothing to wait for.
    if (runs.empty() && Stopped(run))
        return;
    // Back again, the device tells what it runs now (its processors' firmware).
    node->ResetWaitWho();
    const bool identified = node->WaitWho(core.timing.whoAfterSeconds, Token(run)) &&
                            node->WaitInfo(core.timing.whoAfterSeconds, Token(run));
    Settle(AddressText(*node), node->state, node->info, runs, identified, report, infoLock);
}

void UpgradeDevice(CDev* dev, const std::function<void(const std::string&)>& report, std::recursive_mutex* infoLock,
                   RunControl* run)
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
    std::vector<RunCode> runs;
    for (const Cpu& c : Snapshot(param->info, infoLock)) {
        if (c.variant == 15 || c.file.empty())
            continue;
        if (!MayRun(run, AddressText(dev), report))
            break;
        param->ResetWaitWho();
        const bool answered = param->WaitWho(core.timing.whoBeforeRunSeconds, Token(run));
        if (!MayRun(run, AddressText(dev), report))
            break;
        if (!answered) {
            Unanswered(c.cpu,
                       devsilence::Device(devsilence::BusAddress(pult->m_Number, slot->m_pUM->m_Number, slot->m_Number,
                                                                 dev->m_Addr),
                                          core.serverAddr, core.serverCfg.UDPDrv),
                       param->state, failed, runs);
            continue;
        }
        Run(IdrellCall(g_StringENU, pult->m_Number, slot->m_pUM->m_Number, slot->m_Number, dev->m_Addr, server,
                       core.serverCfg.UDPDrv, c.file),
            c.cpu, param->state, failed, runs, report, run);
    }
    if (runs.empty() && Stopped(run))
        return;
    // Its parameter answer carries the firmware it now runs.
    param->ResetWaitWho();
    const bool identified = param->WaitWho(core.timing.whoAfterSeconds, Token(run));
    Settle(AddressText(dev), param->state, param->info, runs, identified, report, infoLock);
}

void UpgradeDevice(CSlot* slot, const std::function<void(const std::string&)>& report, std::recursive_mutex* infoLock,
                   RunControl* run)
{
    ParamCSlot* param = SlotParam(slot);
    if (param == nullptr)
        return;
    const CPult* pult = slot->Pult();
    if (pult == nullptr || slot->m_pUM == nullptr)
        return;
    COvrellCore& core = Core();
    std::vector<RunCode> runs;
    for (const Cpu& c : Snapshot(param->info, infoLock)) {
        if (c.cpu != 1 || c.file.empty())
            continue;
        if (!MayRun(run, AddressText(slot), report))
            break;
        bool failed = false;
        Run(IdrellCall(g_StringENU, pult->m_Number, slot->m_pUM->m_Number, slot->m_Number, -1,
                       COvrellCore::AddrText(core.serverAddr), core.serverCfg.UDPDrv, c.file),
            c.cpu, param->state, failed, runs, report, run);
    }
    if (runs.empty())
        return;
    // Its answer to the configuration request carries the version it now runs.
    const bool identified = param->WaitWho(slot, core.timing.whoAfterSeconds, Token(run));
    Settle(AddressText(slot), param->state, param->info, runs, identified, report, infoLock);
}
