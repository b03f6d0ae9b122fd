#pragma once
// The change of one static-link description in a V7 lift unit: a run reads the unit's link
// table (and, where the unit keeps one, its host-name table), adds, changes or erases the
// description of one partner in a local copy, writes back the changed 64-byte blocks and
// asks the unit to restart. A run that finds the unit already as asked writes nothing.

#include "v7link/ChangV7.h"

#include "v7/UnitImage.h"

#include <string>

class ChangLinksV7 : public CChangRun
{
public:
    enum typChangLink : int
    {
        typInsert = 1,
        typUpdate = 2,
        typInsertOrUpdate = 3,
        typDelete = 4,
    };

    // The unit's image as far as the run has read it, and the link table's operations.
    class CLBNVRAM : public CUnitImage
    {
    public:
        explicit CLBNVRAM(const ChangLinksV7* engine = nullptr) : m_Engine(engine) {}
        CLBNVRAM(const CLBNVRAM& other) = default;
        // The image and its known map; the engine stays.
        CLBNVRAM& operator=(const CLBNVRAM& other)
        {
            CUnitImage::operator=(other);
            return *this;
        }
        bool operator==(const CLBNVRAM& other) const { return CUnitImage::operator==(other); }

        bool IsKnovDirect() const { return AllKnown(CUnitLinks::s_TableFirst, CUnitLinks::s_TableLast); }
        int FindNumLinkForIdent(int node) const { return CUnitLinks::FindNode(*this, node); }
        int FindNumLinkFree() const { return CUnitLinks::FirstFree(*this); }
        // Entry n and its host name from the engine's link parameters.
        void SetDirect(int n);
        void DelDirect(int n) { CUnitLinks::Erase(*this, n); }

    private:
        const ChangLinksV7* m_Engine;
    };

    explicit ChangLinksV7(BasePoolThread* pool);

    // One run (blocking, not on the window thread); true when the change was written and the
    // restart requested, or the unit already held it.
    bool Start(int node, const DBString& key, const in6_addr& server, int port, typChangLink kind, int partner,
               int mainIP, const std::string& host, int dataPort, int voicePort, int altIP, int retry);

    // The change's parameters.
    typChangLink m_Kind = typInsert;
    int m_Partner = 0;
    int m_EntryKind = 1;
    int m_MainIP = 0;
    std::string m_Host;
    int m_DataPort = 0;
    int m_VoicePort = 0;
    int m_AltIP = 0;
    int m_TimRet = 0;
    // The unit keeps the host-name table (bit 0 of byte 29 of its identification answer).
    bool m_HostTable = false;

    CLBNVRAM m_Image{this};
    CLBNVRAM m_Before{this};

    // The change on the image; 0, or the text id of the refusal (nothing changed then).
    static int Change(CLBNVRAM& image, typChangLink kind, int partner);
    // The 64-byte blocks that differ (link table, then host names when the unit keeps them).
    static std::vector<int> ChangedBlocks(const CLBNVRAM& image, const CLBNVRAM& before, bool hostTable);

protected:
    void ClearImages() override;
    unsigned short ErrorText() const override;
    void OnIdent(const CPackV7& answer) override;
    void OnMemory(const CPackV7& answer) override;
};
