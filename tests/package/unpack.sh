# Sourced by the package tests: unpacks the package into a fresh tree and points its firmen.ini
# at a fresh demo database. Arguments of the test: package folder, source tree, work folder.
package_dir=$1
source_dir=$2
work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
debs=("$package_dir"/zmk4_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $package_dir"
deb=${debs[0]}
rm -rf "$work"
mkdir -p "$work"
root=$work/root
dpkg-deb -x "$deb" "$root"
db=$work/demo.fdb
"$source_dir/tools/make-db" "$db" --demo
password=Kennwort-4711
printf '[CONNECTION1]\r\nText=Paket-Test\r\nServer=EMBEDDED\r\nDataBase=%s\r\nEmbeddedPassword=%s\r\n' \
  "$db" "$password" > "$root/etc/zmk4/firmen.ini"
