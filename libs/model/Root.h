#pragma once
// The root of the dispatch-network model: owns the live structure document (root element
// "TAVRCLOUD"), the teams, the model lock and the two message hooks.

#include "model/Node.h"
#include "v7/KeySys.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace TAVRCloud {

class CTeamB;
class CLiftB;
class CProfilP;
class CTabProfilP;

class CCloudB : public CNodeTreeB
{
public:
    static constexpr const char* s_Cloud = "TAVRCLOUD";

    std::recursive_mutex m_Lock;
    bool m_Clearing = false;      // while set, destroyed lifts leave the lift lists alone

    CCloudB();
    ~CCloudB() override;

    int TypNode() const override { return nodeCloud; }

    virtual void PutLogStr(const std::string&) {}
    virtual void PutLog(const wchar_t* text, bool show) = 0;
    virtual void PutLogErr(const wchar_t* text, int code, bool show) = 0;
    virtual CTeamB* CreateTeam();
    virtual CProfilP* CreateProfil(CTabProfilP* table);

    void Lock() { m_Lock.lock(); }
    void Unlock() { m_Lock.unlock(); }

    // Deletes every team (under the lock); the document stays.
    void Clear();
    // Frees the document; every node is unbound first, so none refers to freed elements.
    void XMLRelease();
    // Loads the structure from UTF-8 XML text over whatever document is held; throws
    // ErrorXML 41083 on text that does not parse, or the ErrorXML of a node that cannot be
    // loaded (then the teams added by this load are dropped again and no document is held).
    void XMLLoadStr(const char* text);
    void XMLAddG();
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    // Builds a fresh document from the model.
    void XMLCreate();

    // The live document, or null; a parked document is brought back first.
    xmlDoc* XMLDoc() const
    {
        if (m_XMLDoc == nullptr && m_Parked)
            const_cast<CCloudB*>(this)->XMLWake();
        return m_XMLDoc;
    }
    // Takes `doc` as the live document (owned from now on); call XMLRelease first.
    void XMLSetDoc(xmlDoc* doc) { m_XMLDoc = doc; }

    // Parking: a large structure's document takes several times the memory of the model
    // itself, yet is only needed to save, send or edit the structure. Parked, it is kept as
    // compressed text and every node remembers the place of its element; the first use of
    // the document or of any node's element (XMLDoc, XMLNodeG) brings it back, element for
    // element the same, so that nothing written from it changes. A document whose text
    // would not read back the same is never parked.
    //
    // Parks now (the root's lock is taken); false, with the document kept live, when there
    // is none, when it is parked already, or when it cannot be parked.
    bool XMLPark();
    // The same in steps, for a window thread that must not wait: the first call writes the
    // text and leaves reading it back and compressing it to a thread of its own; a call
    // after that parks the document if its text is still the same (else it starts over).
    // Call at moments when nothing holds an element of the document.
    enum class ParkStep
    {
        none,     // no document to park
        working,  // the text is being checked: call again later
        parked,
        refused,  // the document cannot be parked as it is
    };
    ParkStep XMLParkStep();
    bool XMLParked() const { return m_Parked != nullptr; }
    // The live document as it is now, never brought back: null while parked or when none.
    const xmlDoc* XMLLiveDoc() const { return m_XMLDoc; }
    // Brings a parked document back (the root's lock is taken); nothing when it is live.
    void XMLWake();
    // Bytes the parked text takes; 0 when not parked.
    size_t XMLParkedSize() const;

    // Loading a structure as a stream, never holding its whole document: the loader numbers
    // the elements in document order as the parser makes them (in their user field), loads
    // nodes from one part of the document at a time and replaces their elements by those
    // numbers (XMLBoundToPlace) before the part goes. At the end the text itself is taken as
    // the parked document (XMLAdoptParked): the first use of the document reads it back, and
    // its elements have the same numbers, since the text is the one that was read.
    //
    // Replaces the element of `node` by its number; false when its element carries none.
    static bool XMLBoundToPlace(CNodeB& node);
    // Takes `zip` (zlib) as the parked form of a document whose text is `size` bytes and
    // reads back as a document without a name. No document may be held.
    void XMLAdoptParked(std::vector<unsigned char> zip, size_t size);

    size_t TeamCount() const { return m_Child.size(); }
    CTeamB* Team(size_t i) const;

    // Every distinct non-empty unit key of the lifts (team, control room, street, house and
    // lift order), with the number of lifts that use it; the map is emptied first.
    void GetKeys(std::map<CKeySys, int>& keys) const;
    // The first lift, in that order, whose unit identifier has this node number; null.
    CLiftB* FindIdentLU(int node) const;
    // Calls f for every lift in that order; stops at the first for which f returns true
    // and returns it.
    CLiftB* ForLifts(const std::function<bool(CLiftB*)>& f) const;

protected:
    // Called under the lock once a parked document is back, every node bound again.
    virtual void XMLWoken() {}

private:
    struct CParked;
    struct CParkJob;

    void FreeDocument();
    // Numbers the document's elements in document order, when every bound node has its
    // element there (false, and nothing numbered, otherwise).
    bool PlaceElements(std::vector<xmlNode*>& elements);
    // Parks the live document as `parked` (its text, checked), its elements numbered.
    void ParkAs(std::unique_ptr<CParked> parked, std::vector<xmlNode*>& elements);

    xmlDoc* m_XMLDoc = nullptr;  // owned
    std::unique_ptr<CParked> m_Parked;
    std::unique_ptr<CParkJob> m_ParkJob;
    // Freeing a large document takes a while: a thread of its own does it.
    std::thread m_Freeing;
};

}  // namespace TAVRCloud
