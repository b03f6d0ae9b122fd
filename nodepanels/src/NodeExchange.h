#pragma once
// The exchange of a node dialog with its slot. A request is one or more messages queued into
// the slot's packet and sent through the slot; the answers come back to the console node's
// input queue, and the host tells the registered dialog with TAVR_ID_MNG_PACK. The dialog
// ignores the event's contents and drains the queue through the structure's driver:
// packets that the console sent itself, or that are addressed to another console, are
// skipped; the driver's management step keeps the structure current (it may refuse a
// packet); then every message whose origin is the dialog's slot goes to the dialog.

#include <functional>
#include <mutex>

class CMes;
class CSlot;

// Drains the queue of the slot's subnet, handing each message of the slot to `handle`.
// `slotLock` (the host's) is held while the structure is read and kept current, and let go
// before `handle` runs, which may wait. Safe to re-enter from `handle` (a nested wait that
// dispatches further notices).
void DrainMngPack(CSlot* slot, std::recursive_mutex& slotLock, const std::function<void(const CMes&)>& handle);

// The restart notice of a node: an alert with code 1 and value 9.
bool IsRestartAlert(const CMes& m);
