// When the console parks its structure document (CCloudB::XMLPark): the document of a
// large structure takes several times the memory of the lifts themselves, yet a shift
// mostly only watches. The window thread parks it at an idle moment when it is live, no
// edit waits to be saved (an editing administrator would only bring it back at once), and
// no modal dialog or yield is under way, so that no caller up the stack can be holding one
// of its elements. The first save, send or edit brings it back. The modal loops under way
// are those the watch of modal windows counts (TavrModalWindows::Running), the toolkit's
// own boxes included.
#pragma once

#include <cstdint>

class CCloud;
struct _xmlDoc;

class CDocParking
{
public:
    CDocParking();
    CDocParking(const CDocParking&) = delete;
    CDocParking& operator=(const CDocParking&) = delete;

    // Takes the next step of parking the model's document when the moment is right (see
    // CCloudB::XMLParkStep); true when it parked it now. `edits`: the structure holds edits
    // not yet saved. While a step is under way (Working) the caller comes back later.
    bool AtIdle(CCloud& model, bool edits);
    bool Working() const { return m_Working; }

private:
    bool m_Working = false;
    // A document whose text would not read back the same is not tried again until the
    // structure changes.
    const _xmlDoc* m_RefusedDoc = nullptr;
    uint64_t m_RefusedGeneration = 0;
};
