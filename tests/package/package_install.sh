#!/usr/bin/env bash
# The package installed for real, as root, on a machine without it: the account zmk4 opens the
# embedded database through /usr/bin/zmk4 beside the lock folder the Firebird server package
# makes (owner firebird, mode 0770), the cage session runs the terminal headless to its end,
# the unit restarts the terminal after every end but the close time, and remove and purge take
# back what the package and zmk4-kiosk-setup changed.
# Without systemd as PID 1 (as in a container) the unit is read, not run; the maintainer
# scripts then skip systemctl's start, stop and restart.
set -euo pipefail
deb=("$1"/zmk4_*_amd64.deb)
source_dir=$2
work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ] || dpkg-query -W -f='${Status}' zmk4 2>/dev/null | grep -q installed; then
  echo "SKIP: needs root and a machine without the package zmk4"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
chmod 755 "$work"
trap 'dpkg --purge zmk4 >/dev/null 2>&1 || true' EXIT
default_link=/etc/systemd/system/default.target
default_before=$(readlink "$default_link" || true)

dpkg -i "${deb[0]}" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i failed"; }
getent passwd zmk4 >/dev/null || fail "no account zmk4"
[ "$(stat -c '%U:%G %a' /run/zmk4)" = "zmk4:zmk4 770" ] || fail "lock folder: $(stat -c '%U:%G %a' /run/zmk4)"
[ "$(stat -c '%U:%G %a' /etc/zmk4/firmen.ini)" = "root:zmk4 640" ] || fail "firmen.ini: $(stat -c '%U:%G %a' /etc/zmk4/firmen.ini)"

# The shared lock folder as the server package leaves it, with the account outside its group.
if [ ! -d /tmp/firebird ]; then
  install -d -o firebird -g firebird -m 0770 /tmp/firebird
fi
[ "$(stat -c '%U %a' /tmp/firebird)" = "firebird 770" ] || fail "/tmp/firebird is not the server package's"
! id -nG zmk4 | grep -qw firebird || fail "zmk4 is in the group firebird: the test shows nothing"
data=$work/data
install -d -o zmk4 -g zmk4 "$data"
"$source_dir/tools/make-db" "$data/demo.fdb" --demo
chown zmk4:zmk4 "$data/demo.fdb"
printf '[CONNECTION1]\r\nText=Paket-Test\r\nServer=EMBEDDED\r\nDataBase=%s\r\n' "$data/demo.fdb" > /etc/zmk4/firmen.ini
as_zmk4=(runuser -u zmk4 -- env -u FIREBIRD_LOCK QT_QPA_PLATFORM=offscreen LANG=de_DE.UTF-8)

status=0
(cd / && "${as_zmk4[@]}" /usr/bin/zmk4 /e0000) >"$work/embedded.log" 2>&1 || status=$?
cat "$work/embedded.log"
[ "$status" -eq 3 ] || fail "the kiosk account's terminal ended with $status"
grep -q "zmk4: Verbindung hergestellt: eingebettet" "$work/embedded.log" || fail "no connection as zmk4"
# The same start on the shared lock folder is what the package works around: the start-up
# fails, and its message box waits until the terminal is stopped.
(cd / && exec "${as_zmk4[@]}" FIREBIRD_LOCK=/tmp/firebird /usr/bin/zmk4 /e0000) >"$work/shared.log" 2>&1 &
terminal=$!
for _ in $(seq 1 120); do
  grep -q "zmk4: Programm endet: Start fehlgeschlagen" "$work/shared.log" && break
  sleep 0.5
done
kill -TERM "$terminal" 2>/dev/null || true
wait "$terminal" || true
grep -q "zmk4: Programm endet: Start fehlgeschlagen: .*/tmp/firebird" "$work/shared.log" \
  || { cat "$work/shared.log"; fail "the shared lock folder did not refuse the account"; }

# The cage session, headless: no screen, so wlroots' renderer without a GPU (pixman). The
# terminal connects to cage and runs to its end; what it draws cannot be seen here.
runtime=$work/run
install -d -o zmk4 -g zmk4 -m 700 "$runtime"
status=0
(cd / && runuser -u zmk4 -- env -u FIREBIRD_LOCK LANG=de_DE.UTF-8 XDG_RUNTIME_DIR="$runtime" \
   WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 ZMK4_SESSION=cage ZMK4_ARGS=/e0000 \
   timeout 120 /usr/lib/zmk4/zmk4-kiosk) >"$work/cage.log" 2>&1 || status=$?
cat "$work/cage.log"
[ "$status" -eq 3 ] || fail "the cage session ended with $status, not the terminal's 3"
grep -q "zmk4: Programm endet: Schließzeit" "$work/cage.log" || fail "the terminal did not run to its close time in cage"

# The unit restarts every end but the close time and the power-off, whose status is 3.
unit=/usr/lib/systemd/system/zmk4-kiosk.service
grep -qx 'Restart=always' "$unit" || fail "the unit does not restart the terminal"
grep -qx 'RestartPreventExitStatus=3' "$unit" || fail "the unit restarts after the close time"
grep -qx 'OnCalendar=\*-\*-\* 05:00:00' /usr/lib/systemd/system/zmk4-kiosk.timer || fail "no morning start"
systemd-analyze verify "$unit" /usr/lib/systemd/system/zmk4-kiosk.timer 2>"$work/verify.log" \
  || { cat "$work/verify.log"; fail "systemd-analyze verify"; }

/usr/sbin/zmk4-kiosk-setup --no-start >"$work/setup.log" 2>&1 || { cat "$work/setup.log"; fail "setup or its check"; }
grep -qx "Ergebnis: alles in Ordnung" "$work/setup.log" || { cat "$work/setup.log"; fail "setup ran no check"; }
links=(/etc/systemd/system/graphical.target.wants/zmk4-kiosk.service /etc/systemd/system/timers.target.wants/zmk4-kiosk.timer)
for link in "${links[@]}"; do [ -L "$link" ] || fail "setup left no link $link"; done
[ "$(systemctl get-default)" = graphical.target ] || fail "setup did not set graphical.target"

# An upgrade (here the same version again) keeps the configuration and the kiosk's links.
dpkg -i "${deb[0]}" >"$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log"; fail "dpkg -i over the installed package"; }
grep -q "DataBase=$data/demo.fdb" /etc/zmk4/firmen.ini || fail "the upgrade replaced firmen.ini"
for link in "${links[@]}"; do [ -L "$link" ] || fail "the upgrade removed $link"; done

# Another morning time, as the administrator's guide tells it with systemctl edit.
mkdir -p /etc/systemd/system/zmk4-kiosk.timer.d
printf '[Timer]\nOnCalendar=\nOnCalendar=*-*-* 06:30:00\n' > /etc/systemd/system/zmk4-kiosk.timer.d/override.conf

dpkg -r zmk4 >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg -r"; }
[ ! -e /run/zmk4 ] || fail "remove left the lock folder"
dpkg --purge zmk4 >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge"; }
for link in "${links[@]}"; do [ ! -L "$link" ] || fail "purge left $link"; done
[ "$(readlink "$default_link" || true)" = "$default_before" ] \
  || fail "purge left the default target link '$(readlink "$default_link")', not '$default_before'"
for gone in /etc/zmk4 /etc/default/zmk4 /var/lib/zmk4-kiosk /usr/lib/zmk4 /etc/systemd/system/zmk4-kiosk.timer.d; do
  [ ! -e "$gone" ] || fail "purge left $gone"
done
! dpkg-statoverride --list /etc/zmk4/firmen.ini >/dev/null || fail "purge left the stat override"
# Kept on purpose, as the administrator's guide says: the account and its home with the data.
getent passwd zmk4 >/dev/null || fail "purge removed the account"
echo "package install, kiosk account, cage session, remove and purge: passed"
