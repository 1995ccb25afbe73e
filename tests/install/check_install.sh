#!/usr/bin/env bash
# Installs a build into a scratch DESTDIR (prefix /usr) and checks what a Linux desktop needs of
# it: the program (and that it runs from there), its menu entry, its icons at the usual sizes,
# the type of its parameter files with *.qbx and the program as their application, the help
# pages and the examples, and nothing outside the prefix.
#   usage: check_install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check_install.sh BUILD_DIR}
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -w "$build" ]; then
  DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$dest/install.log" 2>&1 ||
    { cat "$dest/install.log" >&2; fail "cmake --install"; }
else
  # A build folder we may not write to (cmake --install writes its manifest there): the same
  # rules, run without the manifest.
  DESTDIR="$dest" cmake -DCMAKE_INSTALL_PREFIX=/usr -P "$build/desktop/cmake_install.cmake" >"$dest/install.log" 2>&1 ||
    { cat "$dest/install.log" >&2; fail "installing"; }
fi
root="$dest/usr"
need() { [ -e "$root/$1" ] || fail "not installed: $1"; }

# Nothing outside the prefix.
[ "$(ls -A "$dest" | grep -v '^install.log$')" = "usr" ] || fail "files outside the prefix: $(ls -A "$dest")"

# The program runs from where it was installed, without a display.
need bin/quorbit
[ -x "$root/bin/quorbit" ] || fail "bin/quorbit is not executable"
"$root/bin/quorbit" --help >/dev/null || fail "the installed program does not run"
"$root/bin/quorbit" --render "$root/share/quorbit/examples/Quorbit.qbx" --output "$dest/view.png" --size 64x48 \
  --quiet || fail "the installed program cannot render an installed example"
[ -s "$dest/view.png" ] || fail "no image rendered"
rm -f "$dest/view.png"

# The menu entry.
entry="$root/share/applications/quorbit.desktop"
need share/applications/quorbit.desktop
grep -qx 'Exec=quorbit %F' "$entry" || fail "Exec line (several files in one start)"
grep -qx 'Icon=quorbit' "$entry" || fail "Icon line"
grep -qx 'MimeType=application/x-quorbit-qbx;' "$entry" || fail "MimeType line"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate"
fi

# The icons: PNG of the stated size, for the program and its file type.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
for s in 16 22 24 32 48 64 128 256; do
  for f in apps/quorbit mimetypes/application-x-quorbit-qbx; do
    icon="share/icons/hicolor/${s}x${s}/$f.png"
    need "$icon"
    [ "$(head -c 8 "$root/$icon" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$icon is no PNG"
    [ "$(png_size "$root/$icon")" = "${s}x${s}" ] || fail "$icon is $(png_size "$root/$icon")"
  done
done

# The file type: *.qbx is application/x-quorbit-qbx once the MIME database is built, and the
# program is its application once the desktop database is.
need share/mime/packages/quorbit.xml
if command -v xmllint >/dev/null; then
  xmllint --noout "$root/share/mime/packages/quorbit.xml" || fail "quorbit.xml is not well formed"
fi
if command -v update-mime-database >/dev/null; then
  update-mime-database "$root/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
  grep -q ':application/x-quorbit-qbx:\*\.qbx' "$root/share/mime/globs2" || fail "*.qbx is not in globs2"
  grep -q 'Fichier de paramètres Quorbit' "$root/share/mime/application/x-quorbit-qbx.xml" ||
    fail "the type has no French name"
fi
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$root/share/applications" || fail "update-desktop-database"
  grep -q '^application/x-quorbit-qbx=quorbit.desktop;' "$root/share/applications/mimeinfo.cache" ||
    fail "quorbit.desktop does not open application/x-quorbit-qbx"
fi

# The help pages and the examples.
[ "$(ls "$root/share/doc/quorbit/html/"*.html | wc -l)" -ge 18 ] || fail "help pages"
need share/doc/quorbit/html/index.html
need share/doc/quorbit/README.md
for f in Quorbit.qbx Spirale.qbx Feu.pal; do need "share/quorbit/examples/$f"; done

echo "installed and checked: $(cd "$root" && find . -type f | wc -l) files"
