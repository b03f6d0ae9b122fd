# Sourced by the device tools' process tests once the tool runs as $pid: its windows, the
# boxes among them (modal, whether or not they stand over another window), and the press of
# every box with the keyboard.
windows() { xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null || true; }
boxes() {
  local w
  for w in $(windows); do
    xprop -id "$w" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_MODAL' && echo "$w"
  done
  return 0
}
first_window() { windows | head -1; }
alive() { kill -0 "$pid" 2>/dev/null; }
press_boxes() {
  local b
  for b in $(boxes); do demo_key "$b" Return || true; done
}
