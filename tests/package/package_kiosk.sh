#!/usr/bin/env bash
# The kiosk start of the unpacked package, with Xvfb standing in for the X server of a terminal
# PC: the terminal fills a 1920 x 1080 screen with the layout magnified, the screen saver is off,
# the thank-you window has no frame, and the launcher ends with the terminal's status: 0 after
# Programmende, which systemd restarts, 3 at the close time, which it does not, and a failure
# when the session cannot start. (Xvfb has no DPMS, so the power saving cannot be seen here.)
set -euo pipefail
source "$(dirname "$0")/unpack.sh"
kiosk=$root/usr/lib/zmk4/zmk4-kiosk
# The environment the systemd unit gives the launcher, German locale included.
mapfile -t unit_env < <(sed -n 's/^Environment=//p' "$root/usr/lib/systemd/system/zmk4-kiosk.service")
[ ${#unit_env[@]} -gt 0 ] || fail "the unit sets no environment"
runtime=$work/run
mkdir -m 700 "$runtime"

free_display() {
  local n
  # In random order: kiosk tests of other builds on the same machine look for one too.
  for n in $(shuf -i 90-599); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo ":$n"; return; }
  done
  fail "no free X display"
}
run_kiosk() {
  env -u LC_ALL "${unit_env[@]}" ZMK4_SESSION=x ZMK4_XSERVER="${XSERVER:-/usr/bin/Xvfb}" \
    ZMK4_DISPLAY="$display" ZMK4_XSERVER_ARGS="-screen 0 1920x1080x24 -nolisten tcp" ZMK4_SCALE=1.7 \
    ZMK4_ARGS="$1" XDG_RUNTIME_DIR="$runtime" "$kiosk"
}

# 1. The window fills the screen.
display=$(free_display)
setsid bash -c "$(declare -f run_kiosk); $(declare -p display work kiosk unit_env runtime); run_kiosk ''" \
  >"$work/kiosk.log" 2>&1 &
session=$!
trap 'kill -TERM -- -"$session" 2>/dev/null || true' EXIT
geometry=""
for _ in $(seq 1 60); do
  sleep 1
  tree=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | tr -d '\0' || true)
  line=$(grep -m1 '"ZMK4  Paket-Test' <<<"$tree" || true)
  if [ -n "$line" ]; then
    geometry=$(grep -Eo '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' <<<"$line" | head -n1)
    [ "$geometry" = 1920x1080+0+0 ] && break
  fi
done
[ "$geometry" = 1920x1080+0+0 ] \
  || { cat "$work/kiosk.log"; fail "terminal window geometry '$geometry', expected 1920x1080+0+0"; }
sleep 2
DISPLAY=$display xwd -root -silent > "$work/kiosk.xwd"
# A drawn screen has many colours; a blank one has one.
colours=$(od -An -v -tx4 -j 4096 "$work/kiosk.xwd" | tr -s ' ' '\n' | sort -u | wc -l)
[ "$colours" -gt 20 ] || fail "the screen looks blank ($colours colours)"
DISPLAY=$display xset q | grep -Eq 'timeout: +0 ' || fail "the X server blanks the screen: $(DISPLAY=$display xset q)"

# 2. A clock-in as an employee types it: the thank-you window is a window of its own, not one
# inside a window manager's frame with a title bar and a close box.
type_line() { DISPLAY=$display xdotool type --delay 30 "$1"; DISPLAY=$display xdotool key Return; }
type_line 1004
sleep 1
type_line +
framed=""
for _ in $(seq 1 40); do
  children=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | tr -d '\0' || true)
  if grep -q '"Mitteilung"' <<<"$children"; then
    # Depth one of the tree: a direct child of the root window.
    grep -Eq '^     0x[0-9a-f]+ "Mitteilung"' <<<"$children" || framed=yes
    break
  fi
  sleep 0.1
done
grep -q '"Mitteilung"' <<<"$children" || fail "no thank-you window after the clock-in"
[ -z "$framed" ] || fail "the thank-you window has a frame:"$'\n'"$children"

# 3. Programmende ends the terminal with status 0: systemd starts it again.
sleep 2
type_line 'EXIT......S'
status=0
wait "$session" || status=$?
trap - EXIT
cat "$work/kiosk.log"
[ "$status" -eq 0 ] || fail "launcher ended with $status after Programmende"
grep -q 'zmk4: Programm endet: Programmende (Code EXIT......S)$' "$work/kiosk.log" || fail "no log line of Programmende"

# 4. A close time already passed ends the terminal for the day: status 3, which the unit does
# not restart.
display=$(free_display)
status=0
run_kiosk /e0000 >"$work/close.log" 2>&1 || status=$?
cat "$work/close.log"
[ "$status" -eq 3 ] || fail "launcher ended with $status after the close time"
grep -q 'zmk4: Programm endet: Schließzeit 00:00$' "$work/close.log" || fail "no log line of the close time"

# 5. A session that never starts the terminal is a failure, which systemd restarts.
status=0
XSERVER=/bin/false run_kiosk '' >"$work/failed.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "launcher ended with 0 although the terminal never started"
echo "kiosk start: passed"
