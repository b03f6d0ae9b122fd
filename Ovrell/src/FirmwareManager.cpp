#include "FirmwareManager.h"

#include "BusUpdateManager.h"

#include "bus/Slot.h"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

unsigned long PoolThreads()
{
    // A system that cannot tell its number of processors still gets workers, or no update
    // run would ever end.
    const unsigned hc = std::thread::hardware_concurrency();
    return std::max<unsigned long>(2, 2ul * hc);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

DBTime Day(const DBTime& t)
{
    if (t.IsEmpty())
        return t;
    return DBTime(t.Day(), t.Mon(), t.Year());
}

}  // namespace

FirmwareManager::FirmwareManager() : threadPool(PoolThreads()) { threadPool.Start(); }

FirmwareManager::~FirmwareManager()
{
    {
        std::lock_guard lk(m_Lock);
        firmwares.Clear();
    }
    threadPool.WaitAll();
    threadPool.Pause();
}

std::size_t FirmwareManager::Count() const
{
    std::lock_guard lk(m_Lock);
    return firmwares.Count();
}

bool FirmwareManager::AddFirmwaresFromArchive(const std::string& archive, const std::string& dir)
{
    // The new index is built aside and swapped in: the window thread keeps evaluating
    // answers against the old one while the archive is unpacked.
    FirmwareContainer fresh;
    const bool ok = fresh.AddFirmwaresFromArchive(archive, dir);
    std::size_t count;
    {
        std::lock_guard lk(m_Lock);
        if (ok || Exists(archive))
            firmwares = std::move(fresh);
        count = firmwares.Count();
    }
    ReportError("Загружено прошивок:" + std::to_string(count) + " " + archive + dir);
    return ok;
}

bool FirmwareManager::AddFirmwaresFromDirectory(const std::string& dir)
{
    FirmwareContainer fresh;
    const bool ok = fresh.AddFirmwaresFromDir(dir);
    std::size_t count;
    {
        std::lock_guard lk(m_Lock);
        if (ok)
            firmwares = std::move(fresh);
        count = firmwares.Count();
    }
    ReportError("Загружено прошивок:" + std::to_string(count) + " " + dir);
    return ok;
}

void FirmwareManager::UpdateDeviceState(StateCell& state, DeviceInfo& info) const
{
    std::lock_guard lk(m_Lock);
    if (firmwares.Count() == 0) {
        state = Link;
        return;
    }
    if (info.IsUnknown() || info.cpus.empty()) {
        state = NotSupported;
        return;
    }
    bool outdated = false, special = false, found = false;
    for (auto& [n, p] : info.cpus) {
        p.file.clear();
        if (p.variant == 15) {
            special = true;
            continue;
        }
        const std::optional<Firmware> fw =
            firmwares.FindFirmware(info.type, info.subType, info.model, info.revision, n, p.variant);
        if (!fw)
            continue;
        found = true;
        int cmp = 0;
        for (size_t i = 0; i < 4 && cmp == 0; ++i)
            if (p.version[i] != fw->version[i])
                cmp = p.version[i] < fw->version[i] ? -1 : 1;
        bool older = cmp < 0;
        if (cmp == 0 && n == 1) {
            if (info.type >= 4 && info.type <= 15)
                older = Day(p.date) < Day(fw->date);
            else if (info.type >= 16)
                older = p.date < fw->date;
        }
        if (older) {
            p.file = fw->file;
            outdated = true;
        }
    }
    state = outdated ? Outdated : special ? Special : found ? Actual : NotSupported;
}

void FirmwareManager::Upgrade(V7Map map)
{
    std::map<int, std::unique_ptr<BusUpdateManager<std::shared_ptr<BaseDevice>>>> groups;
    auto updated = [this](std::shared_ptr<BaseDevice> d) { ReportDeviceV7Updated(d); };
    auto report = [this](const std::string& t) { ReportError(t); };
    // Every terminal device of every unit first, then the units themselves.
    for (auto& [node, list] : map) {
        auto& g = groups[node];
        g = std::make_unique<BusUpdateManager<std::shared_ptr<BaseDevice>>>(threadPool, s_V7Parallel, updated, report,
                                                                           &m_Lock, &m_Run);
        for (auto& d : list)
            if (d && d->ident.GetDev() != 0)
                g->AddTask(d);
    }
    for (auto& [node, g] : groups)
        g->WaitAll();
    for (auto& [node, list] : map)
        for (auto& d : list)
            if (d && d->ident.GetDev() == 0)
                groups[node]->AddTask(d);
    for (auto& [node, g] : groups)
        g->WaitAll();
    ReportComplete();
}

void FirmwareManager::UpgradeV5(V5Map map)
{
    std::map<std::string, std::unique_ptr<BusUpdateManager<CDev*>>> groups;
    auto updated = [this](CDev* d) { ReportDeviceV5Updated(d); };
    auto report = [this](const std::string& t) { ReportError(t); };
    for (auto& [key, list] : map) {
        auto& g = groups[key];
        g = std::make_unique<BusUpdateManager<CDev*>>(threadPool, 1, updated, report, &m_Lock, &m_Run);
        for (CDev* d : list)
            g->AddTask(d);
    }
    for (auto& [key, g] : groups)
        g->WaitAll();
    ReportComplete();
}

void FirmwareManager::UpgradeSlot(SlotMap map)
{
    std::map<std::string, std::unique_ptr<BusUpdateManager<CSlot*>>> groups;
    auto updated = [this](CSlot* s) { ReportSlotUpdated(s); };
    auto report = [this](const std::string& t) { ReportError(t); };
    for (auto& [key, list] : map)
        groups[key] = std::make_unique<BusUpdateManager<CSlot*>>(threadPool, 1, updated, report, &m_Lock, &m_Run);
    // A unit's slot 7 and then its incoming link slot go last: the others are reached
    // through them.
    for (auto& [key, list] : map) {
        CSlot* seven = nullptr;
        CSlot* inLink = nullptr;
        for (CSlot* s : list) {
            if (s == nullptr)
                continue;
            if (s->m_Number == 7)
                seven = s;
            if (s->IsInpLink())
                inLink = s;
        }
        auto& g = groups[key];
        for (CSlot* s : list)
            if (s != nullptr && s != seven && s != inLink)
                g->AddTask(s);
        if (seven != nullptr)
            g->AddTask(seven);
        if (inLink != nullptr && inLink != seven)
            g->AddTask(inLink);
    }
    for (auto& [key, g] : groups)
        g->WaitAll();
    ReportComplete();
}

void FirmwareManager::ReportComplete()
{
    if (onComplete)
        onComplete();
}

void FirmwareManager::ReportDeviceV5Updated(CDev* dev)
{
    if (onDeviceV5Updated)
        onDeviceV5Updated(dev);
}

void FirmwareManager::ReportSlotUpdated(CSlot* slot)
{
    if (onSlotUpdated)
        onSlotUpdated(slot);
}

void FirmwareManager::ReportDeviceV7Updated(const std::shared_ptr<BaseDevice>& dev)
{
    if (onDeviceV7Updated)
        onDeviceV7Updated(dev);
}

void FirmwareManager::ReportError(const std::string& text)
{
    if (onError)
        onError(text);
}
