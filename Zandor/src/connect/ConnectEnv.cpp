#include "ConnectEnv.h"

#include "disp/ConnectCFG.h"

#include "base/ErrorXML.h"

void CConnectEnv::SaveListIfModified()
{
    if (!ListModified || List == nullptr)
        return;
    // A damaged file is never replaced by an empty list.
    if (List->Damaged() && List->ServerCount() == 0)
        return;
    try {
        List->XMLUpdateAll();
        List->XMLSaveFileAndBackup(ListFile);
        ListModified = false;
    } catch (const ErrorXML& e) {
        List->BadPutErr(e.m_Text, e.m_Code);
    }
}
