#!/usr/bin/env bash
# The kiosk start of the unpacked package, with Xvfb standing in for the X server of a terminal
# PC: the terminal fills a 1920 x 1080 screen with the layout magnified, the launcher ends with 0
# when the terminal ends at its close time, and with a failure when the session cannot start.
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
  for n in $(seq 90 140); do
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
  tree=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null || true)
  line=$(grep -m1 '"ZMK4  Paket-Test' <<<"$tree" || true)
  if [ -n "$line" ]; then
    geometry=$(grep -Eo '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' <<<"$line" | head -n1)
    [ "$geometry" = 1920x1080+0+0 ] && break
  fi
done
cat "$work/kiosk.log"
[ "$geometry" = 1920x1080+0+0 ] || fail "terminal window geometry '$geometry', expected 1920x1080+0+0"
sleep 2
DISPLAY=$display xwd -root -silent > "$work/kiosk.xwd"
# A drawn screen has many colours; a blank one has one.
colours=$(od -An -v -tx4 -j 4096 "$work/kiosk.xwd" | tr -s ' ' '\n' | sort -u | wc -l)
[ "$colours" -gt 20 ] || fail "the screen looks blank ($colours colours)"
kill -TERM -- -"$session"
wait "$session" || true
trap - EXIT

# 2. A close time already passed ends the terminal normally: status 0, no restart by systemd.
display=$(free_display)
status=0
run_kiosk /e0000 >"$work/close.log" 2>&1 || status=$?
cat "$work/close.log"
[ "$status" -eq 0 ] || fail "launcher ended with $status after the close time"
grep -q 'zmk4: Ende' "$work/close.log" || fail "the terminal did not run to its end"

# 3. A session that never starts the terminal is a failure, which systemd restarts.
status=0
XSERVER=/bin/false run_kiosk '' >"$work/failed.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "launcher ended with 0 although the terminal never started"
echo "kiosk start: passed"
