# shellcheck shell=bash
# User steps that more than one demo works (sourced after lib.sh).
#
#   steps_sorvane_save WIN NODE PROCESS
#       In Sorvane's window WIN: "Save NVRAM to file" (screenshot save), "Yes" to reading a
#       memory not marked active (read-anyway), the file name offered taken as it is; waits
#       until Sorvane has written $HOME/TAVR/NVRAM/NODE.N1400000 and says so in its log
#       (saved). PROCESS is the process that must stay alive meanwhile (Sorvane, or the
#       program that started it). Leaves the file's path in STEPS_FILE.

steps_sorvane_save() {
  local w=$1 node=$2 proc=$3 box chooser
  sleep 1
  demo_step save demo_click "$w" 143 57
  box=$(demo_window '^Sorvane$' 15 "$proc")
  demo_step read-anyway demo_box_yes "$box"
  chooser=$(demo_window 'NVRAM' 15 "$proc")
  demo_key "$chooser" Return
  STEPS_FILE="$HOME/TAVR/NVRAM/$node.N1400000"
  demo_wait_log Sorvane "$STEPS_FILE (КОНЕЦ|ENDING)" 20 "$proc" >/dev/null
  [ -s "$STEPS_FILE" ] || demo_fail "Sorvane wrote no memory file $STEPS_FILE"
  demo_shot saved
  demo_say "Sorvane read the unit's memory into $STEPS_FILE ($(stat -c %s "$STEPS_FILE") bytes): $DEMO_SHOT"
}
