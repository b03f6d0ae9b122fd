#pragma once
// The installation the stand-in server serves: bus subnets (units, slots, bus devices) and
// V7 lift units with their terminal devices, each device with its firmware identity and
// its IAP pages. It writes the server's four documents and the firmware archive whose
// images are one version newer than what the devices run.
//
// Layout of a generated installation, per subnet: unit 0 holds the console's own slot 15;
// units 1..U each hold slot 7 (a bus controller that can be programmed, device type 39)
// and slot 2 (a line slot with bus devices at addresses 1..D). V7 units are numbered from
// 1001 on, each with its terminal devices 1..T.

#include "IapDevice.h"

#include "v7/KeySys.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct CFwPlan
{
    int subnets = 1;
    int units = 1;          // bus units per subnet, each with slot 7 and a line slot
    int devices = 2;        // bus devices on each line slot
    int v7Units = 1;
    int terminals = 1;      // terminal devices of each V7 unit
    bool current = false;   // the devices already run the archive's firmware
    std::string unitKey = "00112233445566778899AABBCCDDEEFF";
};

// What one kind of device reports about itself and which images it runs.
struct CFwKind
{
    int type = 0, subType = 0, model = 0, revision = 0, cpu = 1, variant = 0;
    int oldVersion[4] = {};
    int newVersion[4] = {};
    std::int64_t oldBuilt = 0, newBuilt = 0;  // seconds since 1970
    std::string name;                         // image name (8 characters at most)

    std::vector<unsigned char> Image(bool fresh) const;
    static const CFwKind& BusDevice();
    static const CFwKind& Slot();
    static const CFwKind& Unit();
    static const CFwKind& Terminal();
};

struct CFwBusDevice
{
    int addr = 1;
    int typeCode = 7;  // the device type of its parameter answer
    std::unique_ptr<CIapDevice> iap;
};

struct CFwSlot
{
    int number = 7;
    int typSlot = 1;
    int typDev = 39;
    std::unique_ptr<CIapDevice> iap;  // slots that can be programmed
    std::vector<CFwBusDevice> devices;
};

struct CFwUnit
{
    int number = 1;
    std::vector<CFwSlot> slots;
};

struct CFwSubnet
{
    int number = 1;
    std::vector<CFwUnit> units;
};

struct CFwTerminal
{
    int dev = 1;
    int typeCode = 13;
    int kind = 1;
    std::unique_ptr<CIapDevice> iap;
};

struct CFwV7Unit
{
    int node = 1001;
    CKeySys key;
    std::string keyText;
    std::unique_ptr<CIapDevice> iap;
    std::vector<CFwTerminal> terms;
};

class CFwInstall
{
public:
    explicit CFwInstall(const CFwPlan& plan = {});

    std::vector<CFwSubnet> subnets;
    std::vector<CFwV7Unit> v7;
    std::mutex mutex;  // the devices' pages are changed by the programmers' requests

    CFwSlot* FindSlot(int subnet, int unit, int slot);
    CFwV7Unit* FindUnit(int node);
    // The IAP pages of (node, dev); null when there is no such device.
    CIapDevice* FindV7(int node, int dev);

    // The documents: ServerCfg (root TAVRDOMAIN with the ports and keys), Unit, ConfigDrv,
    // UnitZevr.
    std::string ConfigXml(int udpLU, int udpDrv) const;
    std::string UnitXml() const;
    std::string ConfigDrvXml() const;
    std::string UnitZevrXml() const;

    // The firmware archive: the newer image of every kind, zipped into `zipPath` (built
    // in `workDir`); throws std::runtime_error when zip fails.
    static void WriteArchive(const std::string& workDir, const std::string& zipPath);

    // True when every device runs the newer firmware.
    bool AllCurrent();
    // What every device runs, for a person or a script: "<address>=<v1>.<v2>.<v3>" each,
    // bus slots and devices by subnet:unit:slot[:address], V7 nodes by node.device.
    std::string Versions();
};
