#include "server/FieldLabels.h"

#include "strings/DrvRes.h"
#include "strings/LURes.h"
#include "strings/MerovaxRes.h"

#include "ui/WxText.h"

#include <algorithm>
#include <cstring>

namespace {

// The pages' labels of the fields, page by page as each shows them.
const CFieldLabels::Row s_Rows[] = {
    // Settings: the database.
    {"TAVRDOMAIN", "MSQL", 0, "IP/DNS PostgreSQL"},
    {"TAVRDOMAIN", "User", 10443},
    {"TAVRDOMAIN", "PassWD", 10444},
    // Settings: the network.
    {"TAVRDOMAIN", "UDPLU", 10418},
    {"TAVRDOMAIN", "UDPVoice", 10419},
    {"TAVRDOMAIN", "UDPDrv", 10420},
    {"TAVRDOMAIN", "UDPTestSIP", 10421},
    {"TAVRDOMAIN", "UDPHubrik", 10422},
    {"TAVRDOMAIN", "TCPHubrik", 10423},
    {"TAVRDOMAIN", "OwnIdent", 10424},
    {"TAVRDOMAIN", "LocalTime", 10426},
    // Settings: the notifications and the SIP forwarding.
    {"TAVRDOMAIN", "EnableGCM", 10300},
    {"TAVRDOMAIN", "EnablePOST", 10301},
    {"TAVRDOMAIN", "EnableTelegram", 10302},
    {"TAVRDOMAIN", "EnableEMail", 10303},
    {"TAVRDOMAIN", "UseSSL", 10304},
    {"TAVRDOMAIN", "SMTPSrv", 10305},
    {"TAVRDOMAIN", "PortMail", 10306},
    {"TAVRDOMAIN", "NameMail", 10307},
    {"TAVRDOMAIN", "PassWDMail", 10308},
    {"TAVRDOMAIN", "BoxMail", 10309},
    {"TAVRDOMAIN", "EnableSIP", 10071},
    {"TAVRDOMAIN", "DomainSIP", 10072},
    {"TAVRDOMAIN", "LoginSIP", 10073},
    {"TAVRDOMAIN", "PassWDSIP", 10074},
    {"TAVRDOMAIN", "DelaySIP", 10075},
    // Settings: the OPC server.
    {"TAVRDOMAIN", "EnableOPC", 10471},
    {"TAVRDOMAIN", "NameOPCServ", IDS_NAME},
    {"TAVRDOMAIN", "OpcEndPointURL", IDS_PORT},
    {"TAVRDOMAIN", "ModeSecurity", 10472},
    {"TAVRDOMAIN", "PassWDOPCKey", 10473},
    // Settings: debugging.
    {"TAVRDOMAIN", "LogForLU", 10319},
    {"TAVRDOMAIN", "DetailLog", 10320},
    {"TAVRDOMAIN", "TypLogSQL", 10321},
    // Settings: the keys' list and the list of allowed addresses, by their columns.
    {"Key", "Weight", 10353},
    {"Key", "Note", 10354},
    {"CfgIP", "IP", 10079},
    {"CfgIP", "IPv6", 10079},
    {"CfgIP", "Pref", 10080},
    {"CfgIP", "Note", 10081},
    // The SIP forwarding page.
    {"TAVRSIPSrv", "UseConf", 10050},
    {"TAVRSIPSrv", "CodDTMF", 10049},
    {"TAVRSIPSrv", "OnAfterConf", 10047},
    {"TAVRSIPSrv", "DialUpSec", 10048},
    {"TAVRSIPSrv", "CallDurSec", 10051},
    {"TAVRSIPSrv", "CallProlong", 10053},
    {"TAVRSIPSrv", "DTMFProlong", 10052},
    // The structure: a team and its users, as their dialogs show them.
    {"PULT", "Name", 10460},
    {"PULT", "Language", 10480},
    {"User", "Name", 10448},
    {"User", "PassWd", 10449},
    {"User", "Comment", 10451},
    // The bus network's page: the voice converter.
    {"Disp", "Port", IDS_VOICE_PORT},
    {"Disp", "VolumIn", IDS_INPUT_SENS},
    {"Disp", "VolumOut", IDS_OUTPUT_LEVEL},
    // The lift units' list, by its columns.
    {"Unit", "Note", IDL_NOTE},
    {"Unit", "Key", IDL_KEY_LABEL},
    {"Unit", "InstalPlace", IDL_INSTAL_PLACE},
    // A bus controller's links.
    {"TabLinkVUV", "KeyNet", IDS_KEY_NET},
};

}  // namespace

std::span<const CFieldLabels::Row> CFieldLabels::Rows()
{
    return s_Rows;
}

wxString CFieldLabels::Text(const Row& row)
{
    wxString text = row.text != 0 ? _W_(row.text) : wxString::FromUTF8(row.literal);
    // A label the page sets before its field ends with a colon; the question puts its own.
    text.Trim();
    if (text.EndsWith(":"))
        text.RemoveLast().Trim();
    return text;
}

wxString CFieldLabels::Of(const std::string& tag, const std::string& attr)
{
    const auto* row = std::find_if(std::begin(s_Rows), std::end(s_Rows), [&](const Row& r) {
        return tag == r.tag && attr == r.attr;
    });
    return row != std::end(s_Rows) ? Text(*row) : wxString::FromUTF8(attr);
}
