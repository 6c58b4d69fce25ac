#!/usr/bin/env bash
# The package's control data and files, and the program started from the unpacked tree through
# /usr/bin/zmk4: it finds its firmen.ini in /etc/zmk4, logs start, connection and end with its
# cause on standard error, never the password, and ends at its close time with the status that
# keeps the kiosk dark until the morning.
set -euo pipefail
source "$(dirname "$0")/unpack.sh"

has() { grep -Eq "(^|, )$2( \(|,|$)" <<<"$1"; }
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libfbclient2 \
         fonts-liberation fonts-dejavu-core locales adduser; do
  has "$depends" "$p" || fail "Depends lacks $p: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
# cage ends at once without Xwayland.
for p in firebird3.0-server-core cage xwayland qt6-wayland; do
  has "$recommends" "$p" || fail "Recommends lacks $p: $recommends"
done
! has "$depends" firebird3.0-server-core || fail "the embedded engine is required: $depends"

control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
for script in postinst prerm postrm; do
  grep -qx "./$script" <<<"$control" || fail "no maintainer script $script"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/zmk4/firmen.ini \
  || fail "firmen.ini is no configuration file"

listing=$(dpkg-deb -c "$deb")
expect_entry() { grep -Eq "$1" <<<"$listing" || fail "no entry $1 in:"$'\n'"$listing"; }
expect_entry '^-rw-r----- root/root .* \./etc/zmk4/firmen\.ini$'
expect_entry '^-rwxr-xr-x root/root .* \./usr/lib/zmk4/zmk4$'
expect_entry '^-rwxr-xr-x root/root .* \./usr/bin/zmk4$'
expect_entry ' \./usr/lib/zmk4/firmen\.ini -> \.\./\.\./\.\./etc/zmk4/firmen\.ini$'
expect_entry ' \./usr/lib/systemd/system/zmk4-kiosk\.service$'
expect_entry ' \./usr/lib/systemd/system/zmk4-kiosk\.timer$'
expect_entry ' \./usr/lib/tmpfiles\.d/zmk4\.conf$'
for doc in admin.md bedienung.md copyright changelog.gz bedienung/01-personalnummer.png; do
  expect_entry " \./usr/share/doc/zmk4/${doc//./\\.}\$"
done
outside=$(awk '{print $6}' <<<"$listing" | grep -Ev '^\./(usr|etc)/' | grep -v '^\./$' || true)
[ -z "$outside" ] || fail "files outside /usr and /etc: $outside"
version=$(dpkg-deb -f "$deb" Version)
head -n1 < <(gzip -dc "$root/usr/share/doc/zmk4/changelog.gz") | grep -q "^zmk4 ($version) " \
  || fail "the changelog does not begin with version $version"

log=$work/terminal.log
status=0
(cd / && QT_QPA_PLATFORM=offscreen LANG=de_DE.UTF-8 "$root/usr/bin/zmk4" /e0000) 2>"$log" || status=$?
cat "$log"
[ "$status" -eq 3 ] || fail "the terminal ended with status $status at its close time, not 3"
for line in 'zmk4: Start, Version [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' \
            "zmk4: Verbindung hergestellt: eingebettet, $db\$" 'zmk4: Programm endet: Schließzeit 00:00$' \
            'zmk4: Ende$'; do
  grep -Eq "$line" "$log" || fail "log lacks /$line/"
done
! grep -q "$password" "$log" || fail "the log shows the password"
echo "package contents and unpacked start: passed"
