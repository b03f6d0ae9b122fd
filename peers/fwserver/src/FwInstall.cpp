/*
 * Builds an in-memory installation from a plan and answers lookups, XML documents and version
 * reports from that same tree. Four shared CFwKind objects supply both the pages put into the
 * devices and the images put into the archive, so the two agree on identity and version. Lookups
 * hand out raw pointers into the vectors the constructor filled, so those vectors must not be
 * resized while such a pointer is in use. The version reports lock each device's own mutex but not
 * the installation's, which is left to the callers.
 */
#include "FwInstall.h"

#include "testsupport/FirmwareImage.h"

#include "base/ToolStart.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

constexpr std::int64_t kJan10 = 1704888000;  // 10 January 2024, 12:00 UTC
constexpr std::int64_t kJun01 = 1717243200;  // 1 June 2024, 12:00 UTC

// The version lists are copied into arrays of four, so a list may hold at most four numbers; a
// shorter one leaves the remaining entries zero.
CFwKind Make(int type, int subType, int model, int revision, int cpu, int variant, std::initializer_list<int> oldV,
             std::initializer_list<int> newV, const char* name)
{
    CFwKind k;
    k.type = type;
    k.subType = subType;
    k.model = model;
    k.revision = revision;
    k.cpu = cpu;
    k.variant = variant;
    std::copy(oldV.begin(), oldV.end(), k.oldVersion);
    std::copy(newV.begin(), newV.end(), k.newVersion);
    k.oldBuilt = kJan10;
    k.newBuilt = kJun01;
    k.name = name;
    return k;
}

// The identity goes in twice, inside the image and as the device's own fields, both from the same
// kind. If they were set from different sources, a device could report an identity that its image
// does not carry.
std::unique_ptr<CIapDevice> Pages(const CFwKind& kind, bool current)
{
    auto iap = std::make_unique<CIapDevice>(2);
    iap->Install(1, kind.Image(current), true);
    iap->m_Type = kind.type;
    iap->m_SubType = kind.subType;
    iap->m_Model = kind.model;
    iap->m_Local = kind.revision;
    iap->m_NumProc = kind.cpu;
    iap->m_TypProc = kind.variant;
    return iap;
}

bool Runs(CIapDevice& iap, const CFwKind& kind)
{
    std::lock_guard lk(iap.m_Mutex);
    return iap.m_Version[0] == kind.newVersion[1] && iap.m_Version[1] == kind.newVersion[2] &&
           iap.m_Version[2] == kind.newVersion[3];
}

}  // namespace

std::vector<unsigned char> CFwKind::Image(bool fresh) const
{
    tooltest::ImageSpec s;
    s.size = 2048;
    s.cls = type;
    s.platform = subType;
    s.typ = model;
    s.local = revision;
    s.numProc = cpu;
    s.typProc = variant;
    // Only the version and the build time depend on `fresh`; the identity fields stay the same, so
    // the old and the new image of a kind are for the same device.
    for (int i = 0; i < 4; ++i)
        s.version[i] = fresh ? newVersion[i] : oldVersion[i];
    s.built = fresh ? newBuilt : oldBuilt;
    s.name = name;
    return tooltest::MakeImage(s);
}

// Bus devices: their version is read by the programmer as major, minor (below ten) and
// build; slots: the version is the bus controller's major and minor; V7 devices: three
// bytes.
const CFwKind& CFwKind::BusDevice()
{
    // Initialised once, on the first call, even when several threads arrive together; the
    // reference stays valid for the rest of the run.
    static const CFwKind k = Make(5, 1, 7, 1, 1, 0, {0, 2, 3, 1}, {0, 2, 4, 1}, "LB7BUS");
    return k;
}

const CFwKind& CFwKind::Slot()
{
    static const CFwKind k = Make(2, 1, 1, 1, 1, 1, {0, 0, 2, 5}, {0, 0, 2, 6}, "CLB39");
    return k;
}

const CFwKind& CFwKind::Unit()
{
    static const CFwKind k = Make(14, 0, 0x1001, 1, 1, 0, {0, 1, 4, 0}, {0, 1, 5, 0}, "LB7V7");
    return k;
}

const CFwKind& CFwKind::Terminal()
{
    // The last number falls from 2 to 0 while the one before it rises, so versions must be
    // compared from the left and not by their last part alone.
    static const CFwKind k = Make(13, 2, 3, 1, 1, 0, {0, 3, 1, 2}, {0, 3, 2, 0}, "TERM7");
    return k;
}

// Each level is filled completely and then moved into its parent; copying is not possible because
// the slots and devices own their pages through unique_ptr. The default plan gives one subnet with
// units 0 and 1, and five sets of pages: two bus devices, one slot, one V7 unit and one terminal.
CFwInstall::CFwInstall(const CFwPlan& plan)
{
    for (int n = 1; n <= plan.subnets; ++n) {
        CFwSubnet sub;
        sub.number = n;
        CFwUnit console;
        console.number = 0;
        // This slot gets neither pages nor bus devices, so it shows up in ConfigDrv but is passed
        // over by Versions and AllCurrent.
        CFwSlot own;
        own.number = 15;
        own.typSlot = 4;
        own.typDev = 1;
        console.slots.push_back(std::move(own));
        sub.units.push_back(std::move(console));
        for (int u = 1; u <= plan.units; ++u) {
            CFwUnit unit;
            unit.number = u;
            CFwSlot line;
            line.number = 2;
            line.typSlot = 2;
            line.typDev = 2;
            // The line slot's own `iap` stays null; the pages belong to its devices, one set each,
            // so programming one address leaves the others unchanged.
            for (int a = 1; a <= plan.devices; ++a) {
                CFwBusDevice d;
                d.addr = a;
                d.iap = Pages(CFwKind::BusDevice(), plan.current);
                line.devices.push_back(std::move(d));
            }
            unit.slots.push_back(std::move(line));
            CFwSlot clb;
            clb.number = 7;
            clb.typSlot = 1;
            clb.typDev = 39;
            clb.iap = Pages(CFwKind::Slot(), plan.current);
            unit.slots.push_back(std::move(clb));
            sub.units.push_back(std::move(unit));
        }
        subnets.push_back(std::move(sub));
    }
    for (int i = 0; i < plan.v7Units; ++i) {
        CFwV7Unit u;
        u.node = 1001 + i;
        // The text is kept beside the parsed key because the documents print it. All units of a
        // plan share this key, so a packet's destination, not its key, tells which unit is meant.
        u.keyText = plan.unitKey;
        u.key.Set(DBString(plan.unitKey).c_str());
        u.iap = Pages(CFwKind::Unit(), plan.current);
        for (int t = 1; t <= plan.terminals; ++t) {
            CFwTerminal term;
            term.dev = t;
            term.iap = Pages(CFwKind::Terminal(), plan.current);
            u.terms.push_back(std::move(term));
        }
        v7.push_back(std::move(u));
    }
}

// Takes no lock. The result points into the nested vectors and is null when the subnet, the unit
// or the slot is absent.
CFwSlot* CFwInstall::FindSlot(int subnet, int unit, int slot)
{
    for (auto& s : subnets)
        if (s.number == subnet)
            for (auto& u : s.units)
                if (u.number == unit)
                    for (auto& sl : u.slots)
                        if (sl.number == slot)
                            return &sl;
    return nullptr;
}

CFwV7Unit* CFwInstall::FindUnit(int node)
{
    for (auto& u : v7)
        if (u.node == node)
            return &u;
    return nullptr;
}

CIapDevice* CFwInstall::FindV7(int node, int dev)
{
    CFwV7Unit* u = FindUnit(node);
    if (u == nullptr)
        return nullptr;
    // Device 0 is the unit itself; other numbers are looked up among its terminals. The pages
    // remain owned by the installation, so the caller must not delete them.
    if (dev == 0)
        return u->iap.get();
    for (auto& t : u->terms)
        if (t.dev == dev)
            return t.iap.get();
    return nullptr;
}

std::string CFwInstall::ConfigXml(int udpLU, int udpDrv) const
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRDOMAIN UDPLU=\"" + std::to_string(udpLU) +
                    "\" UDPDrv=\"" + std::to_string(udpDrv) + "\">\n";
    // Each distinct key is listed once, in order of first appearance: three units with the same
    // key text give a single Key element.
    std::vector<std::string> keys;
    for (const auto& u : v7)
        if (std::find(keys.begin(), keys.end(), u.keyText) == keys.end())
            keys.push_back(u.keyText);
    for (const auto& k : keys)
        x += "  <Key Hash=\"" + k + "\" Note=\"Units\" Weight=\"1\"/>\n";
    return x + "</TAVRDOMAIN>\n";
}

std::string CFwInstall::UnitXml() const
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Status>\n";
    for (const auto& u : v7)
        x += "  <Unit Ident=\"" + std::to_string(u.node) + "\" Key=\"" + u.keyText + "\" Typ=\"14\"/>\n";
    return x + "</Status>\n";
}

std::string CFwInstall::ConfigDrvXml() const
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Disp Number=\"1\" Name=\"Driver\">\n";
    for (const auto& s : subnets) {
        x += "  <Pult Number=\"" + std::to_string(s.number) + "\">\n";
        for (const auto& u : s.units) {
            x += "    <Um Number=\"" + std::to_string(u.number) + "\">\n";
            for (const auto& sl : u.slots)
                x += "      <Slot Number=\"" + std::to_string(sl.number) + "\" TypSlot=\"" +
                     std::to_string(sl.typSlot) + "\"/>\n";
            x += "    </Um>\n";
        }
        x += "  </Pult>\n";
    }
    return x + "</Disp>\n";
}

// Flat list of bus devices only, as slots without devices add nothing. The default plan yields two
// elements, addresses 1 and 2 on slot 2 of unit 1.
std::string CFwInstall::UnitZevrXml() const
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Status>\n";
    for (const auto& s : subnets)
        for (const auto& u : s.units)
            for (const auto& sl : u.slots)
                for (const auto& d : sl.devices)
                    x += "  <Unit SubNet=\"" + std::to_string(s.number) + "\" UM=\"" + std::to_string(u.number) +
                         "\" Slot=\"" + std::to_string(sl.number) + "\" Address=\"" + std::to_string(d.addr) +
                         "\" TypDev=\"" + std::to_string(d.typeCode) + "\"/>\n";
    return x + "</Status>\n";
}

void CFwInstall::WriteArchive(const std::string& workDir, const std::string& zipPath)
{
    namespace fs = std::filesystem;
    fs::create_directories(workDir + "/images");
    const std::pair<const CFwKind*, const char*> kinds[] = {{&CFwKind::BusDevice(), "lb7bus.b05"},
                                                            {&CFwKind::Slot(), "clb39.b05"},
                                                            {&CFwKind::Unit(), "lb7v7.b07"},
                                                            {&CFwKind::Terminal(), "term7.b07"}};
    for (const auto& [kind, name] : kinds) {
        const std::vector<unsigned char> img = kind->Image(true);
        // The stream is closed at the end of each pass, so the image is completely written out
        // before zip reads it.
        std::ofstream f(workDir + "/images/" + name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(img.data()), static_cast<std::streamsize>(img.size()));
    }
    // zip adds to an archive that already exists, so an old one is removed first to keep stale
    // entries out. The error code form lets a missing file pass without an exception.
    std::error_code ec;
    fs::remove(zipPath, ec);
    CToolCmd zip;
    zip.program = "zip";
    zip.args = {"-q", "-j", zipPath};  // entries without the folder's path
    for (const auto& [kind, name] : kinds)
        zip.args.push_back(workDir + "/images/" + name);
    const CToolExit r = CToolStart::RunAndWait(zip, 30000);
    if (!r.exited || r.status != 0)
        throw std::runtime_error("zip failed for " + zipPath);
}

// Entries follow the order in which the constructor stored things, so the default plan lists
// 1:1:2:1, 1:1:2:2, 1:1:7, 1001.0 and 1001.1. Each device is locked only while its own entry is
// written, so during a load the entries may come from different moments.
std::string CFwInstall::Versions()
{
    std::string out;
    auto add = [&out](const std::string& where, CIapDevice& iap) {
        std::lock_guard lk(iap.m_Mutex);
        out += (out.empty() ? "" : " ") + where + "=" + std::to_string(iap.m_Version[0]) + "." +
               std::to_string(iap.m_Version[1]) + "." + std::to_string(iap.m_Version[2]);
    };
    for (auto& s : subnets)
        for (auto& u : s.units)
            for (auto& sl : u.slots) {
                const std::string slot = std::to_string(s.number) + ":" + std::to_string(u.number) + ":" +
                                         std::to_string(sl.number);
                if (sl.iap)
                    add(slot, *sl.iap);
                for (auto& d : sl.devices)
                    add(slot + ":" + std::to_string(d.addr), *d.iap);
            }
    for (auto& u : v7) {
        add(std::to_string(u.node) + ".0", *u.iap);
        for (auto& t : u.terms)
            add(std::to_string(u.node) + "." + std::to_string(t.dev), *t.iap);
    }
    return out;
}

// Stops at the first device that differs. The match is exact, so any other version, even a higher
// one, counts as not current, and an installation without programmable devices gives true.
bool CFwInstall::AllCurrent()
{
    for (auto& s : subnets)
        for (auto& u : s.units)
            for (auto& sl : u.slots) {
                if (sl.iap && !Runs(*sl.iap, CFwKind::Slot()))
                    return false;
                for (auto& d : sl.devices)
                    if (!Runs(*d.iap, CFwKind::BusDevice()))
                        return false;
            }
    for (auto& u : v7) {
        if (!Runs(*u.iap, CFwKind::Unit()))
            return false;
        for (auto& t : u.terms)
            if (!Runs(*t.iap, CFwKind::Terminal()))
                return false;
    }
    return true;
}
