# shellcheck shell=bash
# User steps that more than one demo works (sourced after lib.sh).
#
#   steps_sorvane_save WIN NODE PROCESS
#       In Sorvane's window WIN: "Save NVRAM to file" (screenshot save), "Yes" to reading a
#       memory not marked active (read-anyway), the file name offered taken as it is; waits
#       until Sorvane has written $HOME/TAVR/NVRAM/NODE.N1400000 and says so in its log
#       (saved). PROCESS is the process that must stay alive meanwhile (Sorvane, or the
#       program that started it). Leaves the file's path in STEPS_FILE.
#
#   steps_ovrell_start
#       Starts the stand-in installation server (peers/fwserver: 1 subnet, 1 unit with 2 bus
#       devices, 2 V7 units with a terminal each) and the loader Ovrell against it, the
#       firmware host in its settings. Leaves the connection dialog's window in
#       STEPS_WINDOW and the server's configuration port in STEPS_CFG.
#
#   steps_ovrell_online WIN
#       In the connection dialog WIN: the server kind "TAVRServer", its port, connect
#       (screenshots server, address); checks the server's documents were fetched, lets the
#       loader find the devices (discovered), then "Online" and "Да" to the question
#       (question, online), and checks that the archive the loader keeps is the one served
#       and was unpacked. Leaves the main frame's window in STEPS_FRAME.
#
#   steps_ovrell_update FRAME
#       In the main frame FRAME: the three groups of the tree ticked (ticked), "Обновить".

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

steps_ovrell_start() {
  demo_peer_fed fwserver "^fwserver cfg=" -- "$(demo_bin fwserver)" -s 1 -u 1 -d 2 -v 2 -t 1 -w "$DEMO/fwserver"
  local line=$DEMO_LINE web ca
  STEPS_CFG=$(sed -n 's/.* cfg=\([0-9]*\).*/\1/p' <<<"$line")
  web=$(sed -n 's/.* web=\([0-9]*\).*/\1/p' <<<"$line")
  ca=$(sed -n 's/.* ca=\([^ ]*\).*/\1/p' <<<"$line")
  demo_say "stand-in server: configuration interface on port $STEPS_CFG, firmware web service on $web"
  # The firmware web service's certificate is signed by the stand-in's own authority.
  export SSL_CERT_FILE=$ca
  # The loader takes the firmware index and archive from the host its settings name.
  mkdir -p "$HOME/TAVR/etc/Ovrell"
  printf '[Firmware]\nHost=localhost:%s\n' "$web" >"$HOME/TAVR/etc/Ovrell/config.ini"
  demo_program Ovrell "$(demo_bin Ovrell)"
  STEPS_WINDOW=$(demo_window "Ovrell" 30 Ovrell)
}

steps_ovrell_online() {
  local w=$1 f box doc served etc="$HOME/TAVR/etc/Ovrell"
  # The start page offers the server kind "TAVRServer"; its page asks for address and port.
  sleep 1
  demo_step server demo_click "$w" 510 444
  demo_click "$w" 655 406
  demo_key "$w" ctrl+a
  demo_step address demo_type "$w" "$STEPS_CFG"
  demo_click "$w" 512 484
  # The connection fetches the server's documents, then the main frame finds the devices
  # through the driver channel and the units' port.
  f=$(demo_window "^Ovrell \\| tavrserver" 30 Ovrell)
  for doc in ConfigDrv.xml UnitZevr.xml; do
    [ -s "$etc/$doc" ] || demo_fail "the server's $doc was not fetched"
  done
  demo_wait_log Ovrell "<" 30 Ovrell >/dev/null
  sleep 4
  demo_step discovered true
  # "Online": the firmware index and archive from the web service, after a question.
  demo_click "$f" 889 184
  STEPS_FRAME=$f
  box=$(demo_wait_for_ 10 Ovrell "the question before the download" steps_ovrell_question_)
  demo_shot question >/dev/null
  # "Да" ("Yes") is the right button of the question.
  demo_box_yes "$box"
  demo_wait_for_ 30 Ovrell "the firmware archive unpacked in $etc/firmware" \
    find "$etc/firmware" -type f -size +0 >/dev/null
  sleep 1
  demo_step online true
  served=$(find "$DEMO/fwserver" -name firmware.zip | head -1)
  [ -n "$served" ] && cmp -s "$served" "$etc/firmware.zip" ||
    demo_fail "the archive the loader keeps is not the one the web service serves"
}

# The loader's question over its main frame STEPS_FRAME: the last visible window but it.
steps_ovrell_question_() { xdotool search --onlyvisible --name "." | grep -vx "$STEPS_FRAME" | tail -1; }

steps_ovrell_update() {
  local f=$1 y
  # The three groups of the tree ticked (their boxes tick what lies under them), then
  # "Обновить" ("Update").
  for y in 485 508 531; do demo_click "$f" 69 "$y"; sleep 0.3; done
  demo_shot ticked >/dev/null
  demo_click "$f" 889 565
}
