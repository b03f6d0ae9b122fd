// English texts of the dispatcher monitor.
#include "KordaleRes.h"

#include "text/StringTable.h"

void KordaleENU_rc()
{
    InsertStringENU(IDS_ABOUT_MENU, "About Kordale...");
    InsertStringENU(IDS_NO_SUBNET, "Not defined parameter -n<number_subnet>");
    InsertStringENU(IDS_NO_UM, "Not defined parameter -u<number_NM>");
    InsertStringENU(IDS_NO_SLOT, "Not defined parameter -s<number_slot_NM>");
    InsertStringENU(IDS_NO_ADDR, "Not defined parameter -a<number_LU_in_LB>");
    InsertStringENU(IDS_ABOUT, "&About Kordale...");
    InsertStringENU(IDS_DESCRIPTION, "Showing elevator in action in dynamics ");
    InsertStringENU(IDS_MESSAGE_MCS, "Message N %u MCS");
    InsertStringENU(IDS_WAIT_SK, "Wait number SK or data from lift");
    InsertStringENU(IDS_INSERTED_SK, "Inserted SK N %u");
    InsertStringENU(IDS_LINKS_BUSY, "In LU busy all links, connection impossible");
    InsertStringENU(IDS_NO_LINK, "Not lint with device");
    InsertStringENU(IDS_SHM_ERROR, "Error while working with shared memory");
    InsertStringENU(IDS_LIFT_STATE, "Current lift status");
    InsertStringENU(IDS_DELETE_LIFT, "Delete lift display");
    InsertStringENU(IDS_MOVE_LIFT, "Move lift to floor");
    InsertStringENU(IDS_LIFT_OFF, "Shutdown of lift");
    InsertStringENU(IDS_LIFT_ON, "Turning on of lift");
    InsertStringENU(IDS_TALK_CABIN, "Talking to cabin");
    InsertStringENU(IDS_TALK_MR, "Talking to MR");
    InsertStringENU(IDS_TALK_PIT, "Talking to pit");
    InsertStringENU(IDS_TALK_TERMINAL, "Talking to intercom");
    InsertStringENU(IDS_END_TALK, "End talk");
    InsertStringENU(IDS_OFF_LSC_LIFT, "Turn off LSC with lift");
    InsertStringENU(IDS_OFF_LSC_MR, "Turn off LSC with MR");
    InsertStringENU(IDS_OFF_LSC_PIT, "Off LSC with pit");
    InsertStringENU(IDS_OFF_LSC_WITH, "Off LSC with ");
    InsertStringENU(IDS_SPEAK, "Speak, release left Ctrl to listen");
    InsertStringENU(IDS_LISTEN, "Listen, press and hold left Ctrl to speak");
    InsertStringENU(IDS_OFF_LSC, "Turn off LSC");
    InsertStringENU(IDS_OFF, "Off");
    InsertStringENU(IDS_ON, "On");
    InsertStringENU(IDS_OUTPUT_OFF, "Turn off output");
    InsertStringENU(IDS_OUTPUT_ON, "Turn on output");
    InsertStringENU(IDS_USER_OFF, "Off user output");
    InsertStringENU(IDS_USER_ON, "On user output");
    InsertStringENU(IDS_USER_OUTPUT_OFF, "Turn off user output");
    InsertStringENU(IDS_USER_OUTPUT_ON, "Turn on user output");
    InsertStringENU(IDS_NOT_TAKEN, "The running Kordale did not take the lift; it may not be shown");
    InsertStringENU(IDS_SHM_FOREIGN, "The shared memory block is not a private block of this user");
    InsertStringENU(IDS_SHM_REMOVE, "Remove the file (its owner or the administrator can):");
    InsertStringENU(IDS_KEY_PHRASE, "The unit key cannot be made from the pass phrase");
    InsertStringENU(IDS_NO_LIFT, "No lift given: a relay port (-v) or the lift unit's node (-g) with its address (-e) and port (-h) is needed");
    InsertStringENU(IDS_BAD_PEER, "The lift's address and port cannot be reached; the lift is not shown:");
    InsertStringENU(IDS_SEND_FAILED, "Data cannot be sent to the lift; check its address and the network:");
    InsertStringENU(IDS_TALK_ENDED, "The talk was ended by the other side");
    InsertStringENU(IDS_NO_V7_VOICE, "The lift unit has not reported that it takes the monitor's voice over V7; no talk is possible:");
    InsertStringENU(IDS_YES, "Yes");
    InsertStringENU(IDS_NO, "No");
    InsertStringENU(IDS_TALK_LINK_BACK, "The link with the lift came back; the talk has ended");
    InsertStringENU(IDS_MODE_LABEL + 0, "Normal");
    InsertStringENU(IDS_MODE_LABEL + 1, "Load-\ning");
    InsertStringENU(IDS_MODE_LABEL + 2, "Fire");
    InsertStringENU(IDS_MODE_LABEL + 3, "Inspec-\ntion");
    InsertStringENU(IDS_MODE_LABEL + 4, "From\nMR");
    InsertStringENU(IDS_MODE_LABEL + 5, "MR1");
    InsertStringENU(IDS_MODE_LABEL + 6, "Param.\ninput");
    InsertStringENU(IDS_MODE_LABEL + 7, "MR2");
    InsertStringENU(IDS_MODE_LABEL + 8, "Correc-\ntion");
    InsertStringENU(IDS_MODE_LABEL + 9, "Morn-\ning");
    InsertStringENU(IDS_MODE_LABEL + 10, "Even-\ning");
    InsertStringENU(IDS_MODE_LABEL + 11, "With\nattend-\nant");
    InsertStringENU(IDS_MODE_LABEL + 12, "Remote\noff");
    InsertStringENU(IDS_MODE_LABEL + 13, "Fault");
    InsertStringENU(IDS_MODE_LABEL + 14, "Seis-\nmic\nhazard");
}
