// The loader's two device containers: the bus structure of the server's driver network
// (slots and bus devices, reached through the Disp link) and the V7 lift units with their
// terminal devices (reached through the server's unit port).
#pragma once

#include "OvrellModel.h"

#include "bus/Disp.h"
#include "bus/Mes.h"
#include "v7/PackV7.h"

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

class FirmwareManager;

class DeviceV5Container : public CDisp
{
public:
    ~DeviceV5Container() override;

    // What the structure's loading tells (a number past its field, a node twice) goes to the
    // loader's error log.
    void PutLog(const wchar_t* text, bool show) override;

    // The bus structure file; every slot gets a ParamCSlot.
    void XMLLoadCfgDrv(const std::string& path);
    // The units of the unit list become devices of their slots.
    void XMLLoadUnitZevr(const std::string& path);
    // Every slot and device still in NotLink is asked Who.
    void SendWhoToAllDevices();
    // Every slot and device that is not NotSupported is asked again (the Refresh button).
    void SendWhoToAnswered();
    // A device-parameter answer that came in a packet of `subnet`: the device it came
    // from, or null.
    CDev* Update(const CMes& mes, int subnet, const FirmwareManager& fm);

    // Asks one device (message 58, request 0) or one slot (messages 40 and 56) Who and
    // sends at once; any thread.
    void AskDevice(CDev* dev, bool send);
    void AskSlot(CSlot* slot);
    // Hangs a parameter object on every slot and device that has none (partner slots that
    // the linking made, devices of the structure file).
    void CompleteParams();

    void Put(CPult* pult, CPackMes& packet) override;
    bool Get(CPult* pult, CPackMes& packet) override;
    bool Mng(CPult* pult, CPackMes& packet) override;

    // Every slot and every device, in table order.
    template <class F> void ForEachSlot(F f) const
    {
        for (auto& p : m_TabPult)
            for (auto& u : p->m_TabUM)
                for (auto& s : u->m_TabSlot)
                    f(s.get());
    }

    // Slot outgoing packets are shared by the window thread and the update workers.
    std::recursive_mutex m_BusLock;
};

class DeviceV7Container
{
public:
    DeviceV7Container() = default;
    DeviceV7Container(const DeviceV7Container&) = delete;
    DeviceV7Container& operator=(const DeviceV7Container&) = delete;
    ~DeviceV7Container();

    // The units of the unit list, each unit's sender started once the list is complete.
    void XMLLoadUnit(const std::string& path);
    // The units of a unit list file, their keys given to the V7 receiver; none for a file
    // that is missing or does not parse.
    static std::vector<std::shared_ptr<Device>> ReadUnits(const std::string& path);
    // The first unit with the node number of `ident` (the device number is not compared).
    std::shared_ptr<Device> FindLU(const CIdentV7& ident) const;
    // The three asks (Who, firmware information, terminal list) to every unit in NotLink.
    void SendWhoToAllDevices();
    // The same to every unit that is not NotSupported (the Refresh button).
    void SendWhoToAnswered();
    // An answer of ask 0 or 3: the node it came from (made when a terminal is new), or
    // empty when no unit has the packet's source node.
    // `made` (when given) tells whether a terminal device was made for the answer.
    std::shared_ptr<BaseDevice> Update(const CPackV7& pack, const FirmwareManager& fm, bool* made = nullptr);
    static void ParseWho(const std::shared_ptr<BaseDevice>& node, const CPackV7& pack);
    static void ParseIAP(const std::shared_ptr<BaseDevice>& node, const CPackV7& pack);
    // The terminal of the unit, made (with the unit's key) when it is not known yet; `made`
    // tells which.
    static std::shared_ptr<BaseDevice> Terminal(Device& unit, int dev, bool& made);
    void Clear();

    // A copy of the unit list (the receiver thread reads it while the window thread fills).
    std::vector<std::shared_ptr<Device>> Units() const;
    std::size_t Size() const;

    // The three asks of the V7 Who to a node (through its unit's sender).
    static void AskWho(Device& unit, const CIdentV7& to);
    // One ask packet (kind 3, request direction) from the loader to `to`.
    static void Ask(Device& unit, const CIdentV7& to, int ask, const unsigned char* data, int n);

private:
    mutable std::shared_mutex m_Lock;
    std::vector<std::shared_ptr<Device>> units;
};

// The identification of a bus slot by its device type code (answer 8), or nothing.
std::optional<DeviceInfo> FindInfo(int typeCode);
