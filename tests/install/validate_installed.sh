#!/bin/sh
# The desktop's files of an install, checked as the desktop and the software
# centres read them: `cmake --install` into a fresh prefix, then
#  - the desktop entry passes desktop-file-validate, starts a program the
#    install holds and names an icon it holds;
#  - the metainfo passes `appstreamcli validate --no-net` and launches that
#    desktop entry;
#  - every manual page formats without a warning (groff -ww).
#
#   validate_installed.sh BUILD_DIR
#
# Needs desktop-file-utils, appstream and groff-base.
set -eu

build=$1

fail() {
  echo "validate_installed: $*" >&2
  exit 1
}

for tool in desktop-file-validate appstreamcli groff; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool is missing (apt-get install desktop-file-utils appstream groff-base)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

id=io.github.zervik.Zervik
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry $id.desktop"
[ -f "$metainfo" ] || fail "no metainfo $id.metainfo.xml"

# ---- The desktop entry ----
desktop-file-validate "$desktop" >"$work/desktop.out" 2>&1 || true
[ ! -s "$work/desktop.out" ] || { cat "$work/desktop.out" >&2; fail "desktop-file-validate complains"; }
key() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
exec_program=$(key Exec | cut -d' ' -f1)
[ -x "$prefix/bin/$exec_program" ] || fail "Exec=$(key Exec) names no installed program"
icon=$(key Icon)
[ -n "$(find "$prefix/share/icons/hicolor" -name "$icon.png" -o -name "$icon.svg")" ] ||
  fail "Icon=$icon names no installed icon"
case ";$(key Categories)" in
  *";Game;"*) ;;
  *) fail "Categories=$(key Categories) lacks Game" ;;
esac

# ---- The metainfo ----
appstreamcli validate --no-net "$metainfo" >"$work/metainfo.out" 2>&1 ||
  { cat "$work/metainfo.out" >&2; fail "appstreamcli validate fails"; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo launches another desktop entry"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo has another id"

# ---- The manual pages ----
pages=0
for page in "$prefix"/share/man/man*/*; do
  [ -f "$page" ] || continue
  pages=$((pages + 1))
  gzip -dc "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z >"$work/groff.out" 2>&1 || true
  [ ! -s "$work/groff.out" ] || { cat "$work/groff.out" >&2; fail "$(basename "$page") formats with warnings"; }
done
[ "$pages" -eq 3 ] || fail "the install holds $pages manual pages, not 3"
echo "validate_installed: desktop entry, metainfo and $pages manual pages are valid"
