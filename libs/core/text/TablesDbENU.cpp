// Database texts: object kinds, structure checks, journal entries, access rights.
// English table. Generated once from the reviewed text list; edit rows in place.
#include "text/StringTable.h"

namespace {
// The forwarder fixes the language for every row below. Being in an unnamed namespace, it can
// share its name with the Insert of another table without a clash at link time.
void Insert(int id, const char* text) { InsertStringENU(id, text); }
} // namespace

// Call this once, from running start-up code. The map it fills is a global of another source file,
// so a call from a global's constructor could come before the map exists. A second call changes no
// text and reports each row as a duplicate.
void TAVRDbLibENU_rc()
{
    // Numbers must stay within 65535, because the lookups take an unsigned short; these would not
    // fit a signed 16-bit type.
    Insert(42000, "Lift");
    Insert(42001, "Escalator");
    Insert(42002, "Travelator");
    Insert(42003, "Hoist");
    Insert(42004, "Control room");
    // Each %ls takes a wide string; a narrow one passed here is undefined behaviour. The
    // conversions carry no position numbers, so values are used from left to right, and rewording
    // the row to name the group first would swap the two names.
    Insert(42005, "Lift %ls already included in group %ls");
    // Takes five values: four integers, then the wide name of the group. _S_ may return the text
    // of either language for a number, so a change to the conversions here has to be matched in
    // the other table and at the callers.
    Insert(42006, "Lift %d:%d:%d:%d already included in group %ls");
    Insert(42007, "Lift %ls from group %ls not defined in structure");
    Insert(42008, "Lift %d:%d:%d:%d from group %ls not defined in structure");
    // The blank and dash in front belong to the text, which is worded to follow something else on
    // the line.
    Insert(42009, " - repeated definition control room");
    Insert(42010, " - repeated definition street");
    Insert(42011, " - repeated definition group");
    Insert(42012, " - repeated definition home in street");
    Insert(42013, " - repeated definition lift");
    Insert(42014, "Equal identification codes ");
    Insert(42015, "Start");
    Insert(42016, "Stop");
    Insert(42017, "Mode - Operator");
    Insert(42018, "Mode - Customizing");
    // Rows with a slot take three integers: 1, 2 and 3 give "slot 1:2:3".
    Insert(42019, "Lost link with LBC in slot %d:%d:%d");
    Insert(42020, "On LBS in slot %d:%d:%d");
    // At least two hexadecimal digits in capitals, padded with a zero: 10 shows as 0x0A and 255 as
    // 0xFF.
    Insert(42021, "Restart LU - code 0x%02X");
    Insert(42022, "Restart in slot %d:%d:%d");
    Insert(42023, "On LSC in slot %d:%d:%d");
    Insert(42024, "Off LSC in slot %d:%d:%d");
    Insert(42025, "On LSC with lift car");
    Insert(42026, "On LSC with MR");
    Insert(42027, "Off LSC");
    Insert(42028, "Deferred servicing");
    Insert(42029, "Errors cleaning");
    Insert(42030, "Run driving dialog");
    Insert(42031, "Lift power-up");
    Insert(42032, "Lift power down");
    Insert(42033, "Export log into CSV file");
    Insert(42034, "Export->");
    Insert(42035, "Error->");
    Insert(42036, "Log truncate");
    Insert(42037, "Truncate->");
    // The same words as 42035 under another number. Only numbers have to be unique, so this is no
    // duplicate, and either row can be reworded alone.
    Insert(42038, "Error->");
    Insert(42039, "Enter password for customizings");
    Insert(42040, "Enter password to switch on Lift");
    Insert(42041, "Extracted SK in slot %d:%d:%d");
    Insert(42042, "In slot %d:%d:%d insert SK");
    Insert(42043, "Not way to slot %d:%d:%d");
    Insert(42044, "Appear way to slot %d:%d:%d");
    Insert(42045, "Busy COM port for IMI");
    Insert(42046, "Not exchange by IMI");
    Insert(42047, "Penetration in well");
    Insert(42048, "Expireware in slot %d:%d:%d");
    // Takes two integers and prints them with a point between, so 2 and 5 read "2.5" and 2 and 15
    // read "2.15".
    Insert(42049, "- necessary %d.%d");
    Insert(42050, "LBC %d:%d:%d not define in net structure (TAVRDrvCfg)");
    Insert(42051, "Fault LB in slot %d:%d:%d");
    Insert(42052, "LB in slot %d:%d:%d no defective");
    Insert(42053, "Fault current source 60v in slot %d:%d:%d");
    Insert(42054, "Current source 60v LBC in slot %d:%d:%d no defective");
    Insert(42055, "Emergency power in slot %d:%d:%d");
    Insert(42056, "Regular power in slot %d:%d:%d");
    Insert(42057, "Gradual shutdowns of lifts");
    Insert(42058, "Gradual shutdowns in LBC %d:%d:%d");
    Insert(42059, "Gradual shutdowns of all lifts");
    // Ends in a blank, as 42014 does, so a value can be put straight after it; trimming it would
    // join the two.
    Insert(42060, "Gradual shutdowns ");
    Insert(42061, "Lift possibly long time not move");
    Insert(42062, "Lift probably long time not move");
    Insert(42063, "Turn-on outputs");
    Insert(42064, "Turn-off outputs");
    Insert(42065, "LU %d not define in structure (TAVRProCfg)");
    Insert(42066, "The number of the current floor");
    Insert(42067, "Bad storage battery in slot %d:%d:%d");
    Insert(42068, "Storage battery in slot %d:%d:%d is good");
    Insert(42069, "reserve channel %d:%d:%d");
    Insert(42070, "main channel %d:%d:%d");
    Insert(42071, "Operator message");
    Insert(42072, " - repeated definition team");
    Insert(42073, "access");
    Insert(42074, "management");
    Insert(42075, "setting");
    Insert(42076, "turn on LBS");
    Insert(42077, "output control OUT1");
    Insert(42078, "output control OUT4");
    Insert(42079, "off Lifts");
    Insert(42080, "on Lifts");
    Insert(42081, "service control device interaction LU with MCS to view settings");
    Insert(42082, "service control device interaction LU with MCS to change settings");
    Insert(42083, "service control device LU to view settings");
    Insert(42084, "service control device LU to change settings");
    Insert(42085, "viewing test parameters of the vocal tract and test results");
    Insert(42086, "enable/disable a test of the vocal tract and run the test");
    Insert(42087, "view the results of the last test battery");
    Insert(42088, "the test run batteries");
    Insert(42089, "viewing content pages firmware LU");
    Insert(42090, "changing the state of the firmware pages");
    Insert(42091, "unloading NVRAM");
    Insert(42092, "download NVRAM");
    Insert(42093, "viewing breakpoints in the time of the accident");
    Insert(42094, "listen to saved talks");
    Insert(42095, "cleaning the errors, fixed in the lift unit");
    Insert(42096, "Elevator operating mode");
    Insert(42097, "Faulty voice codec in slot %d:%d:%d");
    Insert(42098, "Voice codec in slot %d:%d:%d is working");
}
