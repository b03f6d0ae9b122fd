# shellcheck shell=bash
# The shared frame of the programs' demos (scripts/demos/PROGRAM, run as `scripts/demo PROGRAM`).
#
# A demo sources this file, calls demo_init with its name and its arguments, and then uses the
# functions below. Everything a demo writes lives in a fresh folder of its own ($DEMO) under
# ${TMPDIR:-/tmp}, whose home/ is the HOME of every process it starts (demo_home prints both);
# the real home is never written. On exit, whatever the reason, every process the demo started is stopped (the last
# started first) and the folder is removed, unless --keep was given or the demo failed. A
# demo that failed keeps its folder where it was made, or moves it into the folder that
# TAVR_FAILED_DEMOS names (scripts/test names one in the build tree, so that a run's failed
# cases are kept beside its other artifacts and nothing is left in /tmp).
#
# A demo's skeleton:
#
#   #!/usr/bin/env bash
#   # <what the demo shows; its usage>   (the header up to `set -euo` is its --help)
#   set -euo pipefail
#   . "$(dirname "$0")/lib.sh"
#   demo_init Merovax "$@"                 # parses the common options, makes $DEMO
#   demo_build Merovax cfgserver           # only these targets (nothing with --no-build)
#   demo_home                              # HOME, keys, the language in the client settings
#   demo_display                           # headless: an Xvfb of its own
#   demo_peer cfgserver "^cfgserver port=" -- "$(demo_bin cfgserver)" -v
#   port=${DEMO_LINE#*port=}
#   demo_program Merovax "$(demo_bin Merovax)" ...
#   w=$(demo_window "Merovax")
#   if demo_headless; then
#     demo_step login demo_click "$w" 120 40      # clicks, then a screenshot 01-login.png
#     demo_step name demo_type "$w" "demo"        # types, then 02-name.png
#     demo_wait_line "$DEMO/cfgserver.out" "got .*demo"   # the peer saw it
#     demo_close "$w"; demo_wait_exit Merovax 10         # a clean exit
#     demo_done                                    # success: exit 0
#   fi
#   demo_wait_user Merovax                       # with a display: until the user closes it
#
# A demo with options of its own names them in DEMO_OPTIONS before demo_init, a trailing
# "=" for one that takes a value (`DEMO_OPTIONS="--lost --seconds="`: --lost, --seconds N
# and --seconds=N); demo_init refuses every other option or argument with the demo's usage
# and exit status 2, before anything is built or started.
#
# Common options (demo_init takes them; the rest stays in DEMO_ARGS for the demo itself):
#   --enu         the program in English (Russian otherwise): the client settings file says so
#   --headless    on a virtual display of its own; the demo works its user steps, takes a
#                 screenshot of each, checks their effect and exits (0 when all went well)
#   --no-build    uses the build that exists ($TAVR_BUILD_DIR, else build/) as it is
#   --keep        keeps the demo folder (keys, settings, logs, what the stand-ins wrote)
#   --shots DIR   headless: where the screenshots go (by default a folder of the demo's
#                 own, made at the first screenshot, ${TMPDIR:-/tmp}/tavr-demo-shots-PROGRAM.XXXXXX,
#                 -PROGRAM-enu in English; printed then and at the end, and kept)
#   --ports FROM-TO  the ports of the stand-ins that take a port of their own, each a free one
#                 of FROM...TO (1...65535; by default the system chooses them)
#   --display N   headless: the virtual display's number (:N); the demo fails when it is
#                 taken (by default Xvfb takes the lowest free number)
#   --wm          headless: a window manager (openbox) on the virtual display, which frames,
#                 places and decorates the windows as a user's desktop does
#   -h, --help    prints the demo's header comment
#
# Variables a demo may read after demo_init:
#   DEMO_ROOT     the source tree            DEMO_BUILD   the build folder
#   DEMO          the demo folder            DEMO_NAME    the demo's name (the program)
#   DEMO_ENU      1 in English, else 0       DEMO_HEADLESS 1 headless, else 0
#   DEMO_LANG     rus or enu                 DEMO_SHOTS   the screenshots' folder
#   DEMO_SHOTS_GIVEN  1 when --shots named it (else DEMO_SHOTS is empty until the first
#                 screenshot makes the folder)
#   DEMO_PORTS_FROM, DEMO_PORTS_TO  the range of --ports (empty without it)
#   DEMO_ARGS     the options demo_init did not take (an array)
#   DEMO_LOCALE   the system locale the program runs under: deliberately not its language's
#                 (C.UTF-8 for Russian, ru_RU.UTF-8 for English), so that no text follows it
#
# Functions (all fail the demo through demo_fail when something does not happen in time):
#   demo_init NAME ARGS...        options, the demo folder, the cleanup on exit
#   demo_build TARGETS...         scripts/setup, configure when needed, build only TARGETS
#   demo_bin TARGET               the built executable's path (programs and peers/); fails
#                                 when it is not built
#   demo_home [LANG]              HOME=$DEMO/home with TAVR/etc: installation keys through
#                                 scripts/make-keys, TAVRClient.xml with the language (rus|enu,
#                                 default from --enu) written the way the settings
#                                 configurator (Fennor) writes it; USER is the demo folder's
#                                 name, so that what a program names after its user (the
#                                 monitor's shared-memory block) is the demo's own and no
#                                 program of the real user, nor another demo, meets it; TAVR_DATA_DIR is the
#                                 build's data; the build's program folders go on PATH, so a
#                                 starter finds the tools by their bare names; the working
#                                 folder becomes $DEMO (where file choosers open)
#   demo_display [WxH]            headless: starts Xvfb -displayfd (a screen of WxH, 1600x1000
#                                 by default), awaits its display file, exports DISPLAY; with a
#                                 display it does nothing
#   demo_pulse                    headless: a PulseAudio of the demo's own with a null sink
#                                 (returns 1 when none could be started)
#   demo_start NAME CMD...        starts CMD in the background as process NAME (stdout in
#                                 $DEMO/NAME.out, stderr in $DEMO/NAME.err); stopped on exit
#   demo_peer NAME REGEX -- CMD...  demo_start, then waits for a line matching REGEX in its
#                                 output and leaves it in DEMO_LINE (a stand-in announcing
#                                 its ports). Not in $(...): a process started in a
#                                 subshell is not stopped on exit
#   demo_fed NAME CMD...          demo_start with the standard input a pipe the demo holds
#                                 open (stand-ins that read commands: liftunit, ...)
#   demo_peer_fed NAME REGEX -- CMD...  demo_peer with such a pipe
#   demo_feed NAME TEXT           writes the line TEXT to the standard input of NAME
#   demo_liftunit NAME [OPTIONS...]
#                                 the stand-in lift unit (peers/liftunit) as process NAME with
#                                 a fresh system key (on a port of --ports unless OPTIONS give
#                                 -p or -t), fed (demo_feed NAME moves, ... quit);
#                                 leaves DEMO_UNIT_PORT (UDP on ::1 and 127.0.0.1),
#                                 DEMO_UNIT_NODE (-n<node>, default 1234) and DEMO_UNIT_KEY
#                                 (32 hex digits; hand it to a program as a starter does:
#                                 TAVR_UNIT_KEY=$DEMO_UNIT_KEY demo_program ...)
#   demo_program NAME CMD...      demo_start for the program under test, under DEMO_LOCALE
#   demo_pid NAME                 the pid of process NAME
#   demo_alive NAME               true while process NAME runs
#   demo_stop NAME                asks process NAME to end (TERM), kills it after 5 s
#   demo_wait_exit NAME [SECS] [STATUS]
#                                 waits until NAME ends by itself (default 15 s); fails when
#                                 it does not or when its exit status is not STATUS (0)
#   demo_wait_user NAME [HOW]     with a display: waits until the user ends NAME, then
#                                 ends the demo successfully; HOW says how NAME is ended
#                                 (default: "close NAME")
#   demo_wait_line FILE REGEX [SECS] [NAME]
#                                 waits (default 30 s) until FILE has a line matching the
#                                 extended REGEX and prints the first such line; fails early
#                                 when process NAME ends meanwhile
#   demo_log PROGRAM              prints the program's log files ($HOME/TAVR/logs/PROGRAM)
#   demo_wait_log PROGRAM REGEX [SECS] [NAME]
#                                 demo_wait_line over the program's logs
#   demo_window REGEX [SECS] [NAME]
#                                 waits (default 30 s) for a visible window whose name matches
#                                 REGEX and prints its id (the newest when several match)
#   demo_no_window REGEX [SECS]   waits until no visible window matches REGEX
#   demo_click WIN X Y [BUTTON]   a click at X,Y inside window WIN
#   demo_dclick WIN X Y           a double click
#   demo_geometry WIN             "X Y W H": the corner of the window's own area on the screen
#                                 (inside a window manager's frame) and its size; false when
#                                 the window is gone
#   demo_box_press WIN X Y        presses the button at X,Y of box WIN (sums over its width w
#                                 and height h: 'w / 2' 'h - 18') and fails unless the box
#                                 then goes
#   demo_box_ok WIN               presses the one button of a message box (bottom middle)
#   demo_box_yes WIN              presses the right button of a two-button question ("Yes")
#   demo_type WIN TEXT            focuses WIN and types TEXT
#   demo_key WIN KEYS...          focuses WIN and presses KEYS (xdotool names: Return, Tab,
#                                 alt+f, ...)
#   demo_close WIN                asks window WIN to close as its close button does
#                                 (WM_DELETE_WINDOW, sent as a window manager sends it)
#   demo_shot LABEL               a screenshot of the whole display: $DEMO_SHOTS/NN-LABEL.png
#                                 (NN counts the demo's screenshots); the path is left in
#                                 DEMO_SHOT (not in $(...), which would lose the count)
#   demo_step LABEL CMD...        one user step: runs CMD (demo_click, demo_type, ...),
#                                 waits DEMO_SETTLE seconds (default 1) and takes a screenshot
#   demo_headless                 true when headless
#   demo_port                     the port to give a stand-in that takes one (its -p): with
#                                 --ports a free one of the range that the demo gave no
#                                 other stand-in, else 0 (the stand-in's port is chosen)
#   demo_port_for_later           a loopback port nothing listens on, below the range the
#                                 system gives sockets by itself (with --ports, one of the
#                                 range): for a server the demo stops and starts again on its
#                                 ports (no other socket is handed them in between)
#   demo_say TEXT                 a line of the demo's own ("demo: TEXT")
#   demo_fail TEXT                reports TEXT with the last lines of every log and output of
#                                 the demo, keeps the folder and exits 1
#   demo_done                     the demo succeeded: exits 0 (the cleanup runs)

DEMO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DEMO="" DEMO_XDISPLAY="" DEMO_WM=0 DEMO_SHOTS_GIVEN=0 DEMO_NAME="" DEMO_ENU=0 DEMO_HEADLESS=0 DEMO_BUILD_ON=1 DEMO_KEEP=0 DEMO_SHOTS=""
DEMO_LANG=rus DEMO_LOCALE=C.UTF-8 DEMO_BUILD="" DEMO_SETTLE=${DEMO_SETTLE:-1}
DEMO_ARGS=()
DEMO_OPTIONS=""
DEMO_PIDS=() DEMO_PNAMES=() DEMO_FEEDS=()
DEMO_UNIT_NODE="" DEMO_UNIT_PORT="" DEMO_UNIT_KEY=""
DEMO_OK=0 DEMO_SHOT_N=0 DEMO_SHOT="" DEMO_LINE=""
DEMO_PORTS_FROM="" DEMO_PORTS_TO=""

demo_say() { echo "demo: $*"; }

demo_init() {
  DEMO_NAME=$1
  shift
  while [ $# -gt 0 ]; do
    case "$1" in
      --enu) DEMO_ENU=1 ;;
      --headless) DEMO_HEADLESS=1 ;;
      --no-build) DEMO_BUILD_ON=0 ;;
      --keep) DEMO_KEEP=1 ;;
      --wm) DEMO_WM=1 ;;
      --shots) [ $# -ge 2 ] || { echo "demo: --shots needs a folder" >&2; exit 2; }; DEMO_SHOTS=$2; DEMO_SHOTS_GIVEN=1; shift ;;
      --shots=*) DEMO_SHOTS=${1#*=}; DEMO_SHOTS_GIVEN=1 ;;
      --display|--display=*)
        if [ "$1" = --display ]; then
          [ $# -ge 2 ] || { echo "demo: --display needs a display number" >&2; exit 2; }
          DEMO_XDISPLAY=$2; shift
        else
          DEMO_XDISPLAY=${1#*=}
        fi
        DEMO_XDISPLAY=${DEMO_XDISPLAY#:}
        [[ "$DEMO_XDISPLAY" =~ ^[0-9]{1,5}$ ]] && [ "$((10#$DEMO_XDISPLAY))" -le 65535 ] ||
          { echo "demo: --display takes a display number 0...65535, not \"$DEMO_XDISPLAY\"" >&2; exit 2; }
        DEMO_XDISPLAY=$((10#$DEMO_XDISPLAY)) ;;
      --ports)
        [ $# -ge 2 ] || demo_refuse_ "--ports needs a range of ports FROM-TO"
        demo_ports_range "$2"; shift ;;
      --ports=*) demo_ports_range "${1#*=}" ;;
      -h|--help)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; /^# journey-/d; s/^# \{0,1\}//'
        sed -n '/^# Common options/,/^#$/p' "${BASH_SOURCE[0]}" | sed '/^#$/d; s/^# \{0,1\}//'
        exit 0 ;;
      *) DEMO_ARGS+=("$1") ;;
    esac
    shift
  done
  demo_check_options_ ${DEMO_ARGS[@]+"${DEMO_ARGS[@]}"}
  if [ "$DEMO_ENU" -eq 1 ]; then DEMO_LANG=enu DEMO_LOCALE=ru_RU.UTF-8; fi
  # Without a display there is nowhere to show the program: it runs headless.
  if [ "$DEMO_HEADLESS" -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    demo_say "no display; running headless"
    DEMO_HEADLESS=1
  fi
  DEMO_BUILD=${TAVR_BUILD_DIR:-build}
  case "$DEMO_BUILD" in /*) ;; *) DEMO_BUILD="$DEMO_ROOT/$DEMO_BUILD" ;; esac
  [ -z "$DEMO_SHOTS" ] || case "$DEMO_SHOTS" in /*) ;; *) DEMO_SHOTS="$PWD/$DEMO_SHOTS" ;; esac
  DEMO=$(mktemp -d "${TMPDIR:-/tmp}/tavr-demo-$DEMO_NAME.XXXXXX")
  chmod 0711 "$DEMO"
  trap demo_cleanup_ EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  # A failure inside $(...) ends the demo too, wherever the substitution stands.
  trap 'exit 1' USR1
}

# demo_ports_range TEXT: takes TEXT, a range FROM-TO of ports 1...65535 (FROM no more than
# TO), as the demo's ports (DEMO_PORTS_FROM, DEMO_PORTS_TO); anything else is refused with
# the demo's usage and exit status 2 before anything is built or started.
demo_ports_range() {
  local from to
  if [[ "$1" =~ ^([0-9]{1,5})-([0-9]{1,5})$ ]]; then
    from=$((10#${BASH_REMATCH[1]})) to=$((10#${BASH_REMATCH[2]}))
    if [ "$from" -ge 1 ] && [ "$to" -le 65535 ] && [ "$from" -le "$to" ]; then
      DEMO_PORTS_FROM=$from DEMO_PORTS_TO=$to
      return 0
    fi
  fi
  demo_refuse_ "--ports takes a range of ports FROM-TO, each 1...65535 and FROM no more than TO (40000-40099), not \"$1\""
}

# The demo's usage: the lines of its header from "usage:" to the first empty comment line.
demo_usage() {
  sed -n '/^# usage:/,/^#$/p' "$0" | sed '/^#$/d; s/^# \{0,1\}//'
  echo "(scripts/demo $DEMO_NAME --help tells more)"
}

# demo_refuse_ TEXT: the refusal of a command line the demo does not take.
demo_refuse_() {
  { echo "demo: $1"; demo_usage; } >&2
  exit 2
}

# Every option left to the demo must be one it names in DEMO_OPTIONS.
demo_check_options_() {
  local a o known
  while [ $# -gt 0 ]; do
    a=$1 known=0
    for o in $DEMO_OPTIONS; do
      case "$o" in
        *=)
          if [ "$a" = "${o%=}" ]; then
            [ $# -ge 2 ] || demo_refuse_ "$a needs a value"
            known=1
            shift
            break
          fi
          case "$a" in "$o"*) known=1; break ;; esac ;;
        *) [ "$a" = "$o" ] && { known=1; break; } ;;
      esac
    done
    if [ "$known" -eq 0 ]; then
      case "$a" in
        -*) demo_refuse_ "unknown option $a" ;;
        *) demo_refuse_ "unexpected argument $a" ;;
      esac
    fi
    shift
  done
}

demo_headless() { [ "$DEMO_HEADLESS" -eq 1 ]; }

demo_build() {
  [ "$DEMO_BUILD_ON" -eq 1 ] || return 0
  "$DEMO_ROOT/scripts/setup"
  if [ -f "$DEMO_BUILD/CMakeCache.txt" ]; then
    cmake -S "$DEMO_ROOT" -B "$DEMO_BUILD" >/dev/null
  else
    cmake -S "$DEMO_ROOT" -B "$DEMO_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$DEMO_BUILD" -j "$(nproc)" --target "$@"
}

demo_bin() {
  local f
  for f in "$DEMO_BUILD/$1/$1" "$DEMO_BUILD/peers/$1/$1"; do
    [ -x "$f" ] && { echo "$f"; return 0; }
  done
  demo_fail "$1 is not built in $DEMO_BUILD (run the demo without --no-build)"
}

demo_home() {
  local lang=${1:-$DEMO_LANG} d
  # The display's credentials stay where they are.
  if [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-/nonexistent}/.Xauthority" ]; then
    export XAUTHORITY="$HOME/.Xauthority"
  fi
  export HOME="$DEMO/home"
  export USER
  USER=$(basename "$DEMO")
  unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
  unset TAVR_PASSWORD TAVR_UNIT_KEY ZANDOR_PASSWORD
  mkdir -p "$HOME/TAVR/etc"
  demo_pulse_runtime_ "$DEMO/pulse"
  "$DEMO_ROOT/scripts/make-keys" "$HOME/TAVR/etc/TAVRKeys.xml" >/dev/null ||
    demo_fail "scripts/make-keys could not write the installation keys"
  printf '<?xml version="1.0" encoding="utf-8"?>\n<TAVRClient Language="%s"/>\n' "$lang" \
    >"$HOME/TAVR/etc/TAVRClient.xml"
  export TAVR_DATA_DIR="$DEMO_BUILD/data"
  for d in "$DEMO_BUILD"/*/; do
    d=${d%/}
    [ -x "$d/$(basename "$d")" ] && PATH="$d:$PATH"
  done
  export PATH
  # The programs' working folder is the demo's: a file chooser opens there.
  cd "$DEMO"
  demo_say "demo folder $DEMO (removed at the end unless --keep); the programs' HOME is $HOME"
}

demo_display() {
  local size=${1:-1600x1000}
  demo_headless || return 0
  command -v Xvfb >/dev/null || demo_fail "Xvfb is missing (scripts/setup installs it)"
  unset WAYLAND_DISPLAY
  local num="" i
  # Xvfb picks a free display number itself (or takes the one given) and reports it once it
  # accepts clients. The file exists before Xvfb starts, so the wait below never reads a
  # missing one.
  : >"$DEMO/xvfb.display"
  local which=()
  [ -n "$DEMO_XDISPLAY" ] && which=(":$DEMO_XDISPLAY")
  Xvfb ${which[@]+"${which[@]}"} -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$DEMO/xvfb.display" \
    >"$DEMO/xvfb.log" 2>&1 &
  demo_track_ xvfb $!
  for ((i = 0; i < 100; i++)); do
    num=$(tr -dc '0-9' 2>/dev/null <"$DEMO/xvfb.display" || true)
    [ -n "$num" ] && break
    if ! demo_alive xvfb; then
      [ -n "$DEMO_XDISPLAY" ] && grep -q "already active" "$DEMO/xvfb.log" 2>/dev/null &&
        demo_fail "display :$DEMO_XDISPLAY is taken by another X server; give another --display"
      demo_fail "Xvfb did not start (see $DEMO/xvfb.log)"
    fi
    sleep 0.1
  done
  [ -n "$num" ] || demo_fail "Xvfb reported no display"
  export DISPLAY=":$num"
  for i in xdotool import; do
    command -v "$i" >/dev/null || demo_fail "$i is missing (scripts/setup installs it)"
  done
  [ "$DEMO_WM" -eq 1 ] || return 0
  command -v openbox >/dev/null || demo_fail "openbox is missing (scripts/setup installs it)"
  # A configuration of its own, so nothing of the user's changes what the demo does.
  mkdir -p "$DEMO/wm/openbox"
  XDG_CONFIG_HOME="$DEMO/wm" openbox --sm-disable >"$DEMO/wm.log" 2>&1 &
  demo_track_ openbox $!
  for ((i = 0; i < 100; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    demo_alive openbox || demo_fail "the window manager did not start (see $DEMO/wm.log)"
    sleep 0.1
  done
  demo_fail "the window manager did not take the screen within 10 s"
}

demo_pulse() {
  demo_headless || return 0
  command -v pulseaudio >/dev/null && command -v pactl >/dev/null || return 1
  local i
  mkdir -p "$DEMO/pulse"
  export PULSE_RUNTIME_PATH="$DEMO/pulse" PULSE_STATE_PATH="$DEMO/pulse" PULSE_SERVER="unix:$DEMO/pulse/native"
  pulseaudio --daemonize=no --exit-idle-time=-1 --disable-shm=yes -n \
    --load="module-native-protocol-unix socket=$DEMO/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=demo" --load="module-always-sink" \
    >"$DEMO/pulse.log" 2>&1 &
  demo_track_ pulse $!
  for ((i = 0; i < 50; i++)); do
    [ -S "$DEMO/pulse/native" ] && return 0
    demo_alive pulse || break
    sleep 0.1
  done
  demo_say "PulseAudio did not start (see $DEMO/pulse.log); no sound"
  demo_stop pulse
  return 1
}

demo_track_() { DEMO_PNAMES+=("$1"); DEMO_PIDS+=("$2"); }

# Each program's exit status is taken the moment it ends, by a small watcher of the demo's
# that is the program's parent and does nothing else: it waits for the program and writes
# its status to $DEMO/rc.PID. Bash forgets a background program's status as soon as a later
# child of the shell is given the same number, and on a busy machine (pid_max 32768)
# numbers come round again within a minute: a status asked of the shell later could be lost
# (wait answers 127). Taken in a CHLD trap instead, a trap that comes while the shell reads a
# second $(...) of one command (or one inside another) makes it fail to read that command
# (bash 5.2): the watcher needs no trap. The program keeps its own number (demo_pid), which
# is what the demo signals and looks for; a signal the watcher takes (a Ctrl-C of the demo's
# terminal) leaves it waiting on.
# shellcheck disable=SC2317  # the watcher's trap
demo_watch_() {
  local pid rc
  # The standard input given, not the empty one a shell gives a background command. The
  # watcher's trap is set once the program is on its own: a signal sent to the program as it
  # starts is not the watcher's to take.
  "$@" 0<&0 3>&- &
  pid=$!
  trap : INT TERM HUP
  echo "$pid" >&3
  exec 3>&-
  while :; do
    rc=0
    wait "$pid" || rc=$?
    kill -0 "$pid" 2>/dev/null || break
  done
  # The demo may be gone by now (its folder with it).
  { echo "$rc" >"$DEMO/rc.$pid.part" && mv "$DEMO/rc.$pid.part" "$DEMO/rc.$pid"; } 2>/dev/null || true
}

# demo_spawn_ NAME IN CMD...: CMD under a watcher, its standard input IN and its output in
# $DEMO/NAME.out and .err, tracked as NAME by its own number. The streams are the
# watcher's own from the start (not the demo's, which the shell would keep copies of for the
# time of a function call), and with DEMO_SPAWN_CLOSE set the watcher holds no copy of that
# descriptor of the demo's either.
DEMO_SPAWN_CLOSE=""
demo_spawn_() {
  local name=$1 in=$2 pid="" i close=$DEMO_SPAWN_CLOSE
  shift 2
  DEMO_SPAWN_CLOSE=""
  : >"$DEMO/$name.pid"
  if [ -n "$close" ]; then
    demo_watch_ "$@" <"$in" >"$DEMO/$name.out" 2>"$DEMO/$name.err" 3>"$DEMO/$name.pid" {close}>&- &
  else
    demo_watch_ "$@" <"$in" >"$DEMO/$name.out" 2>"$DEMO/$name.err" 3>"$DEMO/$name.pid" &
  fi
  DEMO_WATCHERS+=($!)
  for ((i = 0; i < 500; i++)); do
    read -r pid <"$DEMO/$name.pid" 2>/dev/null || true
    [ -n "$pid" ] && break
    sleep 0.01
  done
  [ -n "$pid" ] || demo_fail "$name did not start"
  demo_track_ "$name" "$pid"
  DEMO_WATCHED+=("$pid")
}

# demo_status PID: the exit status of a program this demo started, once it has ended.
# (Not in $(...): the status comes back in DEMO_RC.)
DEMO_RC=0
DEMO_WATCHED=() DEMO_WATCHERS=()
demo_status() {
  local pid=$1 i
  if ! demo_watched_ "$pid"; then
    # One the shell started itself (the display, the window manager): the shell has it.
    DEMO_RC=0
    wait "$pid" 2>/dev/null || DEMO_RC=$?
    return 0
  fi
  # The watcher writes it as the program ends.
  for ((i = 0; i < 100; i++)); do
    if [ -f "$DEMO/rc.$pid" ]; then
      read -r DEMO_RC <"$DEMO/rc.$pid"
      return 0
    fi
    sleep 0.05
  done
  DEMO_RC=255
}

# Whether PID was started under a watcher (its status comes in $DEMO/rc.PID).
demo_watched_() {
  local w
  for w in ${DEMO_WATCHED[@]+"${DEMO_WATCHED[@]}"}; do
    [ "$w" = "$1" ] && return 0
  done
  return 1
}

demo_start() {
  local name=$1
  shift
  demo_spawn_ "$name" /dev/null "$@"
}

demo_fed() {
  local name=$1 fd
  shift
  mkfifo "$DEMO/$name.in"
  # The demo's end, opened first (both ways, which waits for no reader), stays open in the
  # demo until it ends, so the reader never sees the end; the program's reading end then
  # opens at once. The program holds no end of the demo's: once the demo closes it, the
  # program's input ends.
  exec {fd}<>"$DEMO/$name.in"
  DEMO_SPAWN_CLOSE=$fd
  demo_spawn_ "$name" "$DEMO/$name.in" "$@"
  DEMO_FEEDS+=("$name=$fd")
}

demo_feed() {
  local e
  for e in ${DEMO_FEEDS[@]+"${DEMO_FEEDS[@]}"}; do
    if [ "${e%%=*}" = "$1" ]; then
      printf '%s\n' "$2" >&"${e#*=}" || demo_fail "$1 does not read its input any more"
      return 0
    fi
  done
  demo_fail "$1 was not started with an input of its own (demo_fed)"
}

demo_peer() {
  local name=$1 regex=$2
  shift 2
  [ "${1:-}" = "--" ] && shift
  demo_start "$name" "$@"
  DEMO_LINE=$(demo_wait_line "$DEMO/$name.out" "$regex" 15 "$name")
}

demo_peer_fed() {
  local name=$1 regex=$2
  shift 2
  [ "${1:-}" = "--" ] && shift
  demo_fed "$name" "$@"
  DEMO_LINE=$(demo_wait_line "$DEMO/$name.out" "$regex" 15 "$name")
}

demo_liftunit() {
  local name=$1 a port=()
  shift
  DEMO_UNIT_NODE=1234
  [ -z "$DEMO_PORTS_FROM" ] || port=("-p$(demo_port)")
  for a in "$@"; do
    case "$a" in
      -n*) DEMO_UNIT_NODE=${a#-n} ;;
      -p*|-t) port=() ;;
    esac
  done
  DEMO_UNIT_KEY=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n' | tr 'a-f' 'A-F')
  TAVR_UNIT_KEY=$DEMO_UNIT_KEY demo_peer_fed "$name" '^port [0-9]+' -- "$(demo_bin liftunit)" ${port[@]+"${port[@]}"} "$@"
  DEMO_UNIT_PORT=${DEMO_LINE#port }
  demo_say "stand-in lift unit $DEMO_UNIT_NODE (pid $(demo_pid "$name")) on UDP port $DEMO_UNIT_PORT"
}

demo_program() {
  local name=$1
  shift
  LANG=$DEMO_LOCALE LC_ALL=$DEMO_LOCALE LANGUAGE="" demo_start "$name" "$@"
}

demo_pid() {
  local i
  for i in "${!DEMO_PNAMES[@]}"; do
    [ "${DEMO_PNAMES[$i]}" = "$1" ] && { echo "${DEMO_PIDS[$i]}"; return 0; }
  done
  return 1
}

demo_alive() {
  local pid
  pid=$(demo_pid "$1") || return 1
  [ -n "$pid" ] && demo_own_ "$pid" && kill -0 "$pid" 2>/dev/null
}

demo_forget_() {
  local i
  for i in "${!DEMO_PNAMES[@]}"; do
    if [ "${DEMO_PNAMES[$i]}" = "$1" ]; then DEMO_PIDS[$i]=""; fi
  done
}

# Whether PID is still a process this demo started (its child, perhaps ended and not yet
# waited for). A program that ended was waited for by the shell, and its number may be
# another user's or another run's process by now: that one is never signalled.
demo_own_() {
  local stat parent
  # read, not $(cat ..): a fork here could take the number of a program that just ended.
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) }
  # shellcheck disable=SC2086  # the fields after the name: state, then the parent
  set -- $stat
  parent=${2:-}
  [ "$parent" = "$$" ] && return 0
  # A program under its watcher, the demo's child.
  read -r stat 2>/dev/null <"/proc/$parent/stat" || return 1
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  [ "${2:-}" = "$$" ]
}

demo_kill_() {  # demo_kill_ PID: TERM, then KILL after 5 s
  local pid=$1 i
  [ -n "$pid" ] || return 0
  demo_own_ "$pid" && kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
  for ((i = 0; i < 50; i++)); do
    demo_own_ "$pid" && kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  demo_own_ "$pid" && kill -KILL "$pid" 2>/dev/null || true
  # Gone, not only killed: its watcher (or the shell) has taken its end.
  for ((i = 0; i < 50; i++)); do
    demo_own_ "$pid" && kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$pid" 2>/dev/null || true
}

demo_stop() {
  local pid
  pid=$(demo_pid "$1") || return 0
  demo_kill_ "$pid"
  demo_forget_ "$1"
}

demo_wait_exit() {
  local name=$1 secs=${2:-15} want=${3:-0} pid i rc
  pid=$(demo_pid "$name") || demo_fail "no process $name was started"
  [ -n "$pid" ] || demo_fail "$name was stopped already"
  for ((i = 0; i < secs * 10; i++)); do
    demo_own_ "$pid" && kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  demo_own_ "$pid" && kill -0 "$pid" 2>/dev/null && demo_fail "$name did not end within $secs s"
  demo_status "$pid"
  rc=$DEMO_RC
  demo_forget_ "$name"
  [ "$rc" -eq "$want" ] || demo_fail "$name ended with exit status $rc, not $want"
  demo_say "$name ended with exit status $rc"
}

demo_wait_user() {
  local pid rc
  pid=$(demo_pid "$1") || demo_fail "no process $1 was started"
  demo_say "${2:-close $1} to stop the demo"
  while demo_own_ "$pid" && kill -0 "$pid" 2>/dev/null; do
    sleep 0.2
  done
  demo_status "$pid"
  rc=$DEMO_RC
  demo_forget_ "$1"
  demo_say "$1 ended (exit $rc); stopping the stand-ins"
  demo_done
}

# demo_wait_for_ SECS NAME WHAT CMD...: runs CMD until it prints something, then prints
# that; fails when NAME (if given) ends meanwhile or SECS pass.
demo_wait_for_() {
  local secs=$1 name=$2 what=$3 i line
  shift 3
  for ((i = 0; i < secs * 10; i++)); do
    line=$("$@" 2>/dev/null || true)
    [ -n "$line" ] && { echo "$line"; return 0; }
    if [ -n "$name" ] && ! demo_alive "$name"; then
      # What it did just before it ended counts: looked at once more.
      line=$("$@" 2>/dev/null || true)
      [ -n "$line" ] && { echo "$line"; return 0; }
      demo_fail "$name ended before $what"
    fi
    sleep 0.1
  done
  demo_fail "$what did not come within $secs s"
}

demo_wait_line() {
  demo_wait_for_ "${3:-30}" "${4:-}" "a line like '$2' in $1" grep -E -m1 -- "$2" "$1"
}

demo_log() { cat "$HOME"/TAVR/logs/"$1"/*.log "$HOME"/TAVR/logs/"$1"/*/*.log 2>/dev/null || true; }

demo_grep_log_() { demo_log "$1" | grep -E -m1 -- "$2"; }

demo_wait_log() {
  demo_wait_for_ "${3:-30}" "${4:-}" "a line like '$2' in the logs of $1" demo_grep_log_ "$1" "$2"
}

demo_find_window_() { xdotool search --onlyvisible --name "$1" | tail -1; }

demo_window() {
  demo_wait_for_ "${2:-30}" "${3:-}" "a window like '$1'" demo_find_window_ "$1"
}

# The popup menus NAME shows now (a menu, a submenu open from it, a list dropped down), one
# window id a line.
demo_menus_() {
  local pid w
  pid=$(demo_pid "$1") || return 0
  [ -n "$pid" ] || return 0
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null |
      grep -q '_NET_WM_WINDOW_TYPE_\(POPUP_MENU\|DROPDOWN_MENU\|COMBO\)' && echo "$w"
  done
  return 0
}

# demo_wait_menus NAME N [SECS]: waits until NAME shows N menus at once (a menu, then each
# submenu opened from it). Keys typed before a menu is up go to the window under it, and a
# loaded machine may take seconds to open one.
demo_wait_menus() {
  local secs=${3:-20} i
  for ((i = 0; i < secs * 10; i++)); do
    [ "$(demo_menus_ "$1" | wc -l)" -ge "$2" ] && return 0
    demo_alive "$1" || demo_fail "$1 ended before its menu opened"
    sleep 0.1
  done
  demo_fail "$1 opened no menu ($2 deep) within $secs s"
}

# demo_wait_menu_moved NAME MENU: after a key that moves along a menu bar, waits until the
# menu NAME shows is another than MENU (the window id demo_menus_ gave).
demo_wait_menu_moved() {
  local secs=20 i now
  for ((i = 0; i < secs * 10; i++)); do
    now=$(demo_menus_ "$1")
    [ -n "$now" ] && ! grep -qx -- "$2" <<<"$now" && return 0
    demo_alive "$1" || demo_fail "$1 ended before its next menu opened"
    sleep 0.1
  done
  demo_fail "$1 did not move to its next menu within $secs s"
}

demo_no_window() {
  local regex=$1 secs=${2:-10} i
  for ((i = 0; i < secs * 10; i++)); do
    [ -z "$(xdotool search --onlyvisible --name "$regex" 2>/dev/null || true)" ] && return 0
    sleep 0.1
  done
  demo_fail "the window like '$regex' is still open after $secs s"
}

# A window manager is asked to activate the window; without one the window is raised and
# given the input focus directly.
demo_focus_() {
  if xdotool windowactivate "$1" 2>/dev/null; then
    sleep 0.1
    return 0
  fi
  xdotool windowraise "$1" 2>/dev/null || true
  xdotool windowfocus "$1" 2>/dev/null || true
  sleep 0.1
}

# The place of window WIN on the screen as the X server translates it: "X Y W H", the top
# left corner of the window's own area and its width and height; false when the window is
# gone. Under a window manager the corner is that of the program's window inside its frame:
# xdotool's getwindowgeometry counts the frame's border and title bar twice for a framed
# window, and a point computed from it lands about a title bar too low. Every place a demo or
# a process test computes on the screen starts here.
demo_geometry() {
  xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
         /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
         END { if (x == "" || y == "" || w == "" || h == "") exit 1; print x, y, w, h }'
}

# The top left corner of window WIN's own area: "X Y" of demo_geometry.
demo_origin_() {
  local g x y
  g=$(demo_geometry "$1") || return 1
  read -r x y _ <<<"$g"
  echo "$x $y"
}

# The screen position of a point inside window WIN: "X Y". The pointer is then moved there
# and clicked without naming the window, which a click may close.
demo_at_() {
  local at x y
  at=$(demo_origin_ "$1") || demo_fail "window $1 is gone"
  read -r x y <<<"$at"
  echo "$((x + $2)) $((y + $3))"
}

demo_click() {
  local at
  at=$(demo_at_ "$1" "$2" "$3")
  demo_focus_ "$1"
  # shellcheck disable=SC2086  # "X Y"
  xdotool mousemove $at click "${4:-1}"
  sleep 0.3
}

demo_dclick() {
  local at
  at=$(demo_at_ "$1" "$2" "$3")
  demo_focus_ "$1"
  # shellcheck disable=SC2086
  xdotool mousemove $at click --repeat 2 --delay 80 1
  sleep 0.3
}

# demo_box_press WIN X Y: presses the button at X,Y of box WIN, where X and Y are sums over
# the box's width w and height h ('w / 2' 'h - 18'), and waits until the box has gone: a
# click that missed its button leaves the box open, and the demo fails there instead of
# going on as if it had been answered.
demo_box_press() {
  local g w h i
  g=$(demo_geometry "$1") || demo_fail "the box $1 is gone before its button was pressed"
  # shellcheck disable=SC2034  # w and h are read by the sums $2 and $3
  read -r _ _ w h <<<"$g"
  demo_click "$1" $(($2)) $(($3))
  for ((i = 0; i < 100; i++)); do
    demo_viewable_ "$1" || return 0
    sleep 0.1
  done
  demo_fail "the box $1 is still open after its button at $(($2)),$(($3)) was pressed"
}

# True while window WIN is on the screen (mapped, and its parents too).
demo_viewable_() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

demo_box_ok() { demo_box_press "$1" 'w / 2' 'h - 18'; }
demo_box_yes() { demo_box_press "$1" 'w * 3 / 4' 'h - 18'; }

demo_type() {
  demo_focus_ "$1"
  xdotool type --delay 30 -- "$2"
  sleep 0.2
}

demo_key() {
  local w=$1
  shift
  demo_focus_ "$w"
  xdotool key --delay 80 -- "$@"
  sleep 0.2
}

demo_close() {
  python3 "$DEMO_ROOT/scripts/demos/xclose" "$1" || demo_fail "could not ask window $1 to close"
}

# demo_import_ FILE: the whole screen into FILE; false when it cannot be read. The demo's
# screen is a bare X server, which resets when its last client leaves (a program restarting
# in place was that client) and turns away whoever connects meanwhile: it is tried again for
# up to five seconds.
demo_import_() {
  local i
  for ((i = 0; i < 50; i++)); do
    import -display "$DISPLAY" -window root "$1" 2>>"$DEMO/shot.log" && return 0
    sleep 0.1
  done
  return 1
}

# The screenshots' folder: the one --shots named, else one of the demo's own, made now and
# kept after the demo (its pictures are what a headless run leaves to look at).
demo_shots_folder_() {
  local name=$DEMO_NAME
  if [ -z "$DEMO_SHOTS" ]; then
    [ "$DEMO_ENU" -eq 1 ] && name+="-enu"
    DEMO_SHOTS=$(mktemp -d "${TMPDIR:-/tmp}/tavr-demo-shots-$name.XXXXXX") ||
      demo_fail "no folder for the screenshots in ${TMPDIR:-/tmp}"
    demo_say "the screenshots go to $DEMO_SHOTS (kept at the end; --shots DIR names another folder)"
  fi
  mkdir -p "$DEMO_SHOTS"
}

demo_shot() {
  local f
  DEMO_SHOT_N=$((DEMO_SHOT_N + 1))
  demo_shots_folder_
  f=$(printf '%s/%02d-%s.png' "$DEMO_SHOTS" "$DEMO_SHOT_N" "$1")
  demo_import_ "$f" || demo_fail "import could not take the screenshot $f"
  [ -s "$f" ] || demo_fail "the screenshot $f is empty"
  DEMO_SHOT=$f
}

demo_step() {
  local label=$1
  shift
  "$@"
  sleep "$DEMO_SETTLE"
  demo_shot "$label"
  demo_say "step $label: $DEMO_SHOT"
}

# The ports some socket of the machine holds (TCP or UDP, any address), one a line.
demo_ports_taken_() {
  ss -Htuan 2>/dev/null | awk '{ n = split($5, a, ":"); print a[n] }'
}

# demo_free_port_ FROM TO: a port of FROM...TO, from a random start, that no socket holds and
# that the demo gave no other stand-in (those are noted in $DEMO/ports, since the port is
# asked for in $(...)).
demo_free_port_() {
  local from=$1 to=$2 span start i p taken
  span=$((to - from + 1))
  start=$(((RANDOM * 32768 + RANDOM) % span))
  taken=$(demo_ports_taken_; cat "$DEMO/ports" 2>/dev/null || true)
  for ((i = 0; i < span; i++)); do
    p=$((from + (start + i) % span))
    grep -qx -- "$p" <<<"$taken" && continue
    echo "$p" >>"$DEMO/ports"
    echo "$p"
    return 0
  done
  demo_fail "no free port left in --ports $from-$to"
}

demo_port() {
  if [ -z "$DEMO_PORTS_FROM" ]; then
    echo 0
    return 0
  fi
  demo_free_port_ "$DEMO_PORTS_FROM" "$DEMO_PORTS_TO"
}

demo_port_for_later() {
  local low i p
  if [ -n "$DEMO_PORTS_FROM" ]; then
    demo_free_port_ "$DEMO_PORTS_FROM" "$DEMO_PORTS_TO"
    return 0
  fi
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || low=32768
  for ((i = 0; i < 50; i++)); do
    p=$((low - 1 - RANDOM % 8000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null && ! (exec 3<>"/dev/tcp/::1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  demo_fail "no free port"
}

demo_fail() {
  echo "demo: failed: $*" >&2
  local f
  for f in "$DEMO"/home/TAVR/logs/*/*.log "$DEMO"/home/TAVR/logs/*/*/*.log "$DEMO"/*.err "$DEMO"/*.out; do
    [ -s "$f" ] && { echo "---- last lines of $f" >&2; tail -n 15 "$f" | cut -c1-300 >&2; }
  done
  DEMO_OK=0
  [ "$BASH_SUBSHELL" -gt 0 ] && kill -USR1 $$ 2>/dev/null
  exit 1
}

demo_done() {
  DEMO_OK=1
  exit 0
}

# demo_keep_failed_ FOLDER: a failed demo's folder, kept for whoever looks into the failure:
# moved into $TAVR_FAILED_DEMOS when that names a folder (made when missing), else left where
# it is; says where it is either way.
demo_keep_failed_() {
  local from=$1 to
  if [ -n "${TAVR_FAILED_DEMOS:-}" ] && mkdir -p "$TAVR_FAILED_DEMOS" 2>/dev/null &&
     to="$TAVR_FAILED_DEMOS/$(basename "$from")" && mv -T "$from" "$to" 2>/dev/null; then
    from=$to
  fi
  echo "demo: the demo folder (keys, settings, logs) is kept in $from"
}

# demo_pulse_runtime_ FOLDER: without a session's runtime folder (XDG_RUNTIME_DIR) a sound
# client makes a /tmp/pulse-* of its own that outlives the demo; the demo's programs keep
# theirs in FOLDER instead, which goes with the demo (the folder of demo_pulse's daemon too).
demo_pulse_runtime_() {
  [ -z "${XDG_RUNTIME_DIR:-}" ] || return 0
  export PULSE_RUNTIME_PATH="$1"
  mkdir -p -m 0700 "$PULSE_RUNTIME_PATH"
}

# shellcheck disable=SC2317  # the exit trap
demo_cleanup_() {
  local rc=$? i
  trap - EXIT INT TERM HUP USR1
  for ((i = ${#DEMO_PIDS[@]} - 1; i >= 0; i--)); do
    demo_kill_ "${DEMO_PIDS[$i]}"
  done
  # The watchers write their programs' statuses into the folder as the programs end: the
  # folder is removed once they have.
  for i in ${DEMO_WATCHERS[@]+"${DEMO_WATCHERS[@]}"}; do
    wait "$i" 2>/dev/null || true
  done
  if [ "$DEMO_KEEP" -eq 1 ]; then
    echo "demo: the demo folder (keys, settings, logs) is kept in $DEMO"
  elif [ "$DEMO_OK" -ne 1 ]; then
    demo_keep_failed_ "$DEMO"
  else
    rm -rf "$DEMO"
  fi
  if [ -n "$DEMO_SHOTS" ] && [ -n "$(ls -A "$DEMO_SHOTS" 2>/dev/null)" ]; then
    echo "demo: the screenshots are in $DEMO_SHOTS"
  fi
  exit "$rc"
}
