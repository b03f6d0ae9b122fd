// English texts of the server configurator (ids 10000 to 10555).
#include "strings/MerovaxRes.h"

#include "text/StringTable.h"

namespace {
void Insert(int id, const char* text) { InsertStringENU(id, text); }
}  // namespace

void MerovaxENU_rc()
{
    NodeCfgENU_rc();
    Insert(10479, "These characters are not allowed, the password may contain Latin letters, numbers and punctuation marks (ASCII characters)");
    Insert(10480, "Language");
    Insert(10481, "Identifier neighbors");
    Insert(10482, "Data port");
    Insert(10483, "Voice port");
    Insert(10484, "Basic link");
    Insert(10485, "IP address");
    Insert(10486, "Domain");
    Insert(10487, "Alternative link");
    Insert(10488, "Alternative link defined");
    Insert(10489, "Resetting time to basic links");
    Insert(10490, "min");
    Insert(10491, "Break");
    Insert(10492, "Not entered neither IP address nor domain of basic link");
    Insert(10493, "Not entered IP address of alternate link");
    Insert(10494, "Ports of data and voice should be different");
    Insert(10495, "Request parameters");
    Insert(10496, "This UDP port is used for several functions");
    Insert(10497, " set use IMI and not present hard node devices");
    Insert(10498, "Parameters IMI");
    Insert(10499, "IMI is used");
    Insert(10500, "USB port");
    Insert(10501, "Speed");
    Insert(10502, "USB port of IMI is not selected");
    Insert(10503, "USB port of voice converter used to transmit voice to IMI:");
    Insert(10504, "Input sensitivity");
    Insert(10505, "Output level");
    Insert(10506, "USB port of voice converter is not specified; voice exchange via IMI will not be possible");
    Insert(10507, "Insert/Edit a Link in VUV");
    Insert(10508, "Remote VUV UM number");
    Insert(10509, "Remote VUV slot number");
    Insert(10510, "Same NM number in links and VUV");
    Insert(10512, "Primary and first additional IP are the same");
    Insert(10513, "Primary and second additional IP are the same");
    Insert(10514, "First and second additional IPs are the same");
    Insert(10515, "First additional IP address is not specified");
    Insert(10516, "Primary IP address is not specified");
    Insert(10517, "Same data and voice port");
    Insert(10518, "Alternative IPs received");
    Insert(10519, "Internal link parameters received");
    Insert(10520, "Parameters of all internal links received");
    Insert(10521, "Request for internal link parameters");
    Insert(10522, "Waiting for requested parameters");
    Insert(10523, "Internal link parameters not received");
    Insert(10524, "There is already a connection to specified NM");
    Insert(10525, "Parameters of variable link are same");
    Insert(10526, "There is no link to specified NM");
    Insert(10529, "Data sent to VUV");
    Insert(10530, "All linkss are busy");
    Insert(10531, "List of CLLs associated with this VUV");
    Insert(10532, "Communication via another server");
    Insert(10533, "IP of another server");
    Insert(10534, "Port of another server");
    Insert(10535, "Valid range of another server port values is 5000 - 65534");
    Insert(10536, "Enable MQTT");
    Insert(10537, "Name of MQTT broker");
    Insert(10538, "Port of broker");
    Insert(10539, "Update MQTT parameters");
    Insert(10540, "MQTT protocol is not supported");
    Insert(10541, "Error changing MQTT parameters");
    Insert(10542, "Querying MQTT parameters");
    Insert(10543, "Saving MQTT parameters");
    Insert(10544, "MQTT parameters");
    Insert(10545, "Update MQTT parameters");
    Insert(10546, "Error changing key in LU");
    Insert(10547, "Querying parameters LU");
    Insert(10548, "Saving key in LU");
    Insert(10549, "Key in LU");
    Insert(10550, "Change key in LU");
    Insert(10551, "Change key in LU");
    Insert(10552, "No changes");
    Insert(10553, "Specified IP already exists in link with NM");
    Insert(10554, "Saving/loading LU settings");
    Insert(10555, "Installation place");
}
