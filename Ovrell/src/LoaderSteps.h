// The loader's steps that need no window, as the connection dialog and the main frame run
// them: fetching the server's documents and taking the server over, starting the links and
// the discovery, counting the devices, and collecting the ticked devices of an update run.
#pragma once

#include "FirmwareManager.h"

#include <netinet/in.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class COvrellCore;
class FileDownloader;
class wxTreeListItem;

namespace loader {

// The four documents of the server: the command after "/cfg/" and the file in `dir`.
std::vector<std::pair<std::string, std::string>> ServerDocs(const std::string& dir);
// "http://" + address (dotted IPv4, or IPv6 in brackets) + ":" + port + "/cfg/".
std::string BaseUrl(const in6_addr& addr, int port);
// Fetches the documents in order with one downloader; the first failure ends it.
bool FetchServerDocs(FileDownloader& downloader, const std::string& baseUrl, const std::string& dir);
// After a good fetch: the server settings, the server's address, the unit keys for the V7
// receiver and the driver port for the Disp link.
void TakeServer(COvrellCore& core, const in6_addr& addr);

// Starts the links, loads the three documents, orders the bus structure and asks every
// device Who. The documents that hold unit keys are removed once they are read.
void StartDiscovery(COvrellCore& core);

struct Census
{
    int total = 0;     // bus devices, V7 units and their terminals (not slots)
    int answered = 0;  // those in state Link
};
Census Count(COvrellCore& core);

// The rings' counters: out of touch or in error, outdated, actual (or only linked).
struct Rings
{
    int errors = 0, outdated = 0, actual = 0;
};
Rings CountRings(COvrellCore& core);

// The devices an update run takes: those with a row in the tree whose box is ticked
// (`ticked`) and whose state is Outdated or Error.
struct UpdateMaps
{
    FirmwareManager::V7Map v7;
    FirmwareManager::V5Map v5;
    FirmwareManager::SlotMap slots;
    int count = 0;
};
UpdateMaps CollectUpdate(COvrellCore& core, const std::function<bool(const wxTreeListItem&)>& ticked);

// Runs the three upgrades of a collected run in their order, each only when it has
// devices.
void RunUpdate(FirmwareManager& fm, const UpdateMaps& maps);
// The devices of a run that its outcome left in error (the rows that say why).
int FailedCount(const UpdateMaps& maps);
// The progress strip's word after a run: finished, finished with `failed` of `count`
// devices not updated, or the run itself failed.
wxString RunOutcomeText(bool runFailed, int failed, int count);
// The strip's "remaining" during a run: the `left` devices not handled yet; once the run is
// stopped, the `writing` devices whose programmers still write (the others are left undone
// and wait for nothing); "Done" when the run is over or nothing writes any more.
wxString RunRemainingText(bool running, bool stopped, int left, int writing);

}  // namespace loader
