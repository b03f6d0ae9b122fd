// English texts of the firmware mass loader.
#include "OvrellRes.h"

#include "text/StringTable.h"

namespace {
void Insert(int id, const char* text) { InsertStringENU(id, text); }
}  // namespace

void OvrellENU_rc()
{
    Insert(16499, "About...");
    Insert(16500, "Ovrell");
    Insert(16501, "Invalid IP address");
    Insert(16502, "app");
    Insert(16503, "A module for mass downloading of firmware to devices.");
    Insert(16504, "Title");
    Insert(16505, "Address");
    Insert(16506, "State");
    Insert(16507, "Devices");
    Insert(16508, "Network \"Zevr\"");
    Insert(16509, "LU Network \"Zevr\"");
    Insert(16510, "Devices version 7");
    Insert(16511, "Unknown device");
    Insert(16512, "Connect");
    Insert(16513, "Connect to");
    Insert(16514, "Connect to TAVRServer");
    Insert(16515, "Port");
    Insert(16516, "HTTP(s) server port");
    Insert(16517, "Error");
    Insert(16518, "Error in connection data");
    Insert(16519, "Unknown error");
    Insert(16520, "Connection failed");
    Insert(16521, "Filter");
    Insert(16522, "By connection type");
    Insert(16523, "By title");
    Insert(16524, "By state");
    Insert(16525, "Cancel");
    Insert(16526, "Clear");
    Insert(16527, "Apply");
    Insert(16528, "Remaining: ");
    Insert(16529, "Total firmwares");
    Insert(16530, "Source");
    Insert(16531, "Not selected");
    Insert(16532, "Overview");
    Insert(16533, "By type");
    Insert(16534, "Detail");
    Insert(16535, "Update");
    Insert(16536, "Online");
    Insert(16537, "Offline");
    Insert(16538, "Manual");
    Insert(16539, "Connect with devices");
    Insert(16540, "Actual firmwares");
    Insert(16541, "Outdated firmwares");
    Insert(16542, "Device count");
    Insert(16543, "Errors, devices out of touch");
    Insert(16544, "Downloading firmware from the TAVR server");
    Insert(16545, "Downloading firmware from the archive");
    Insert(16546, "Downloading firmware from a folder");
    Insert(16547, "Download firmwares?");
    Insert(16548, "Downloading firmware");
    Insert(16549, "Done");
    Insert(16550, "Left: %d sec");
    Insert(16551, "Download completed");
    Insert(16552, "Error during download");
    Insert(16553, "Select archive");
    Insert(16554, "Archives (*.zip;*.tar;*.7z)|*.zip;*.tar;*.7z|All files (*.*)|*.*");
    Insert(16555, "Device update");
    Insert(16556, "%d sec.");
    Insert(16557, "Not link");
    Insert(16558, "Link");
    Insert(16559, "Actual");
    Insert(16560, "Outdated");
    Insert(16561, "Error");
    Insert(16562, "Special");
    Insert(16563, "Not supported");
    Insert(16564, "All");

    Insert(16565, "The address \"%s\" could not be resolved");
    Insert(16566, "Device update failed");
    Insert(16567, "Device update finished");
    Insert(16568, "The firmware archive could not be unpacked");
    Insert(16569, "The firmware server sent no file length: the download is refused");
    Insert(16570, "The firmware server's certificate could not be verified: the download is refused");
    Insert(16571, "The firmware server could not be reached");
    Insert(16572, "The download was interrupted; the incomplete file was discarded");
    Insert(16573, "The firmware server refused the file");
    Insert(16574, "The downloaded file could not be written");
    Insert(16575, "The devices could not be reached: the network links did not start");
    // The folder chooser asks in Russian in both languages.
    Insert(16576, "Выберите папку для распаковки");
    Insert(16577, "Firmware server");
    Insert(16578, "Yes");
    Insert(16579, "No");
    Insert(16580, "Nothing to update");
    Insert(16581, "Finished, not updated: %d of %d");
    Insert(16582, "Update stopped by the close: waiting for the devices being programmed now");
    Insert(43961, "%d (being written)");
    Insert(43976, "The firmware server did not answer: check its address and that it is running");
}
