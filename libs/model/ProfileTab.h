#pragma once
// The table of profiles of a team (common profiles) or of a user (personal profiles):
// element "PROFILES", one "PULT" per profile.

#include "base/DBGUID.h"
#include "model/Node.h"

namespace TAVRCloud {

class CProfilP;

class CTabProfilP : public CNodeTreeB
{
public:
    static constexpr const char* s_Profiles = "PROFILES";

    explicit CTabProfilP(CNodeB* owner) : CNodeTreeB(owner) {}

    int TypNode() const override { return nodeTabProfil; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;

    size_t Count() const { return m_Child.size(); }
    CProfilP* Profil(size_t i) const;
    void XMLAddG();
    void XMLCreate();
    void RemoveLift(int idPunct, const DBGUID& guid);
    void RemovePunct(int idPunct);
};

}  // namespace TAVRCloud
