#include "LoaderSteps.h"

#include "FileDownloader.h"
#include "OvrellCore.h"
#include "OvrellRes.h"

#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "ui/WxText.h"

#include <wx/treelist.h>

#include <algorithm>
#include <filesystem>

namespace loader {

std::vector<std::pair<std::string, std::string>> ServerDocs(const std::string& dir)
{
    return {{"GetConfig", dir + "ServerCfg.xml"},
            {"GetUnit", dir + "Unit.xml"},
            {"GetConfigDrv", dir + "ConfigDrv.xml"},
            {"GetUnitZevr", dir + "UnitZevr.xml"}};
}

std::string BaseUrl(const in6_addr& addr, int port)
{
    const std::string text = COvrellCore::AddrText(addr);
    const std::string host = IN6_IS_ADDR_V4MAPPED(&addr) ? text : "[" + text + "]";
    return "http://" + host + ":" + std::to_string(port) + "/cfg/";
}

bool FetchServerDocs(FileDownloader& downloader, const std::string& baseUrl, const std::string& dir)
{
    for (const auto& [command, file] : ServerDocs(dir))
        if (!downloader.Download(baseUrl + command, file))
            return false;
    return true;
}

void TakeServer(COvrellCore& core, const in6_addr& addr)
{
    const std::string cfg = TAVRPath::GetPath(TAVRPath::Etc) + "ServerCfg.xml";
    core.serverCfg.XMLLoadFile(cfg.c_str());
    // The settings hold the unit keys: the file is not kept once they are read.
    std::error_code ec;
    std::filesystem::remove(cfg, ec);
    core.serverAddr = addr;
    for (const CKeySys& k : core.serverCfg.keys)
        core.receiverV7.AddKey(k);
    core.senderV5.m_Addr = addr;
    core.senderV5.m_Port = core.serverCfg.UDPDrv;
}

void StartDiscovery(COvrellCore& core)
{
    const std::string dir = TAVRPath::GetPath(TAVRPath::Etc);
    core.StartLinks();
    core.devV5.XMLLoadCfgDrv(dir + "ConfigDrv.xml");
    core.devV5.XMLLoadUnitZevr(dir + "UnitZevr.xml");
    core.devV7.XMLLoadUnit(dir + "Unit.xml");
    std::error_code ec;
    std::filesystem::remove(dir + "Unit.xml", ec);
    core.devV5.m_TabPult.ReOrder();
    core.devV5.SendWhoToAllDevices();
    core.devV7.SendWhoToAllDevices();
}

Census Count(COvrellCore& core)
{
    Census c;
    core.devV5.ForEachSlot([&](CSlot* s) {
        for (auto& d : s->m_TabDev) {
            ++c.total;
            if (ParamCDev* p = DevParam(d.get()); p != nullptr && p->state == Link)
                ++c.answered;
        }
    });
    for (auto& u : core.devV7.Units()) {
        ++c.total;
        c.answered += u->state == Link ? 1 : 0;
        for (auto& [n, t] : u->terms) {
            ++c.total;
            c.answered += t->state == Link ? 1 : 0;
        }
    }
    return c;
}

Rings CountRings(COvrellCore& core)
{
    Rings r;
    auto add = [&](FirmwareState s) {
        switch (s) {
        case NotLink:
        case Error: ++r.errors; break;
        case Outdated: ++r.outdated; break;
        case Link:
        case Actual: ++r.actual; break;
        default: break;
        }
    };
    core.devV5.ForEachSlot([&](CSlot* s) {
        for (auto& d : s->m_TabDev)
            if (ParamCDev* p = DevParam(d.get()))
                add(p->state);
        if (ParamCSlot* p = SlotParam(s))
            add(p->state);
    });
    for (auto& u : core.devV7.Units()) {
        add(u->state);
        for (auto& [n, t] : u->terms)
            add(t->state);
    }
    return r;
}

UpdateMaps CollectUpdate(COvrellCore& core, const std::function<bool(const wxTreeListItem&)>& ticked)
{
    UpdateMaps m;
    // A device taken into the run waits for its new outcome; the last one no longer stands.
    auto take = [&](const wxTreeListItem& item, StateCell& s) {
        if (!item.IsOk() || (s != Outdated && s != Error) || !ticked(item))
            return false;
        s.ClearRun();
        return true;
    };
    for (auto& u : core.devV7.Units()) {
        for (auto& [n, t] : u->terms)
            if (take(t->treeItem, t->state)) {
                m.v7[u->ident.GetNode()].push_back(t);
                ++m.count;
            }
        if (take(u->treeItem, u->state)) {
            m.v7[u->ident.GetNode()].push_back(u);
            ++m.count;
        }
    }
    for (auto& p : core.devV5.m_TabPult)
        for (auto& u : p->m_TabUM)
            for (auto& s : u->m_TabSlot) {
                const std::string unitKey = std::to_string(p->m_Number) + ":" + std::to_string(u->m_Number);
                for (auto& d : s->m_TabDev)
                    if (ParamCDev* dp = DevParam(d.get()); dp != nullptr && take(dp->treeItem, dp->state)) {
                        m.v5[unitKey + ":" + std::to_string(s->m_Number)].push_back(d.get());
                        ++m.count;
                    }
                if (ParamCSlot* sp = SlotParam(s.get()); sp != nullptr && take(sp->treeItem, sp->state)) {
                    m.slots[unitKey].push_back(s.get());
                    ++m.count;
                }
            }
    return m;
}

void RunUpdate(FirmwareManager& fm, const UpdateMaps& maps)
{
    if (!maps.v7.empty())
        fm.Upgrade(maps.v7);
    if (!maps.v5.empty())
        fm.UpgradeV5(maps.v5);
    if (!maps.slots.empty())
        fm.UpgradeSlot(maps.slots);
}

int FailedCount(const UpdateMaps& maps)
{
    auto failed = [](const StateCell& s) { return s == Error && s.HasRun(); };
    int n = 0;
    for (const auto& [unit, nodes] : maps.v7)
        for (const auto& node : nodes)
            n += node && failed(node->state) ? 1 : 0;
    for (const auto& [slot, devs] : maps.v5)
        for (const CDev* dev : devs)
            if (const ParamCDev* p = DevParam(dev))
                n += failed(p->state) ? 1 : 0;
    for (const auto& [key, slots] : maps.slots)
        for (const CSlot* slot : slots)
            if (const ParamCSlot* p = SlotParam(slot))
                n += failed(p->state) ? 1 : 0;
    return n;
}

wxString RunOutcomeText(bool runFailed, int failed, int count)
{
    if (runFailed)
        return _W_(IDS_OV_UPDATE_FAILED);
    if (failed > 0)
        return wxString::Format(_W_(IDS_OV_UPDATE_SOME_FAILED), failed, count);
    return _W_(IDS_OV_UPDATE_DONE);
}

wxString RunRemainingText(bool running, bool stopped, int left, int writing)
{
    if (!running || (stopped && writing <= 0))
        return _W_(IDS_OV_DONE);
    if (stopped)
        return wxString::Format(_W_(IDS_OV_STILL_WRITING), writing);
    return wxString::Format("%d", std::max(left, 0));
}

}  // namespace loader
