# shellcheck shell=bash
# The stand-in utility relay (peers/utilrelay) for the demos of the tools a starter opens
# for a unit (Pellick, Vassen, Wrenlo, Ambrel): the relay of the dispatcher console with a
# unit behind it. Sourced after lib.sh.
#
#   relay_start [OPTIONS...]   starts the relay (its options: -m the control station's keypad,
#                              -b no battery test, -r no RMEM, -t<type>); RELAY_PORT is its port
#   relay_finish               ends the relay and keeps the counts it prints of what it took
#   relay_count WORD           one of those counts: sendmsg, close, msg, keys, writes,
#                              restarts, voice, battery

RELAY_PORT="" RELAY_STATS=""

relay_start() {
  local port
  port=$(demo_port)
  demo_peer_fed utilrelay "^port [0-9]+" -- "$(demo_bin utilrelay)" "-p$port" "$@"
  RELAY_PORT=${DEMO_LINE#port }
  demo_say "stand-in utility relay of the console on [::1]:$RELAY_PORT"
}

relay_finish() {
  demo_feed utilrelay quit
  # Not tied to the relay's process: it prints its counts and ends at once.
  RELAY_STATS=" $(demo_wait_line "$DEMO/utilrelay.out" "^sendmsg " 10)"
  demo_say "the relay took: ${RELAY_STATS# }"
}

relay_count() {
  local n
  n=$(sed -n "s/.* $1 \([0-9]*\).*/\1/p" <<<"$RELAY_STATS")
  echo "${n:-0}"
}
