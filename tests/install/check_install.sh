#!/usr/bin/env bash
# Installs a build into a scratch DESTDIR (prefix /usr) and checks what a Linux desktop needs of
# it: the program (and that it runs from there), its menu entry, its icons at the usual sizes,
# the type of its parameter files with *.qbx and the program as their application, the help
# pages and the examples, the manual pages, the AppStream description, the scalable icon, the
# licence, and nothing outside the prefix; then builds the Debian package with CPack, installs
# it into a throwaway root, runs it there and removes it.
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
# What was installed, before the checks below build the desktop's caches in it.
(cd "$root" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$dest/installed.list"
need() { [ -e "$root/$1" ] || fail "not installed: $1"; }

# Nothing outside the prefix.
[ "$(ls -A "$dest" | grep -v '^install.log$\|^installed.list$')" = "usr" ] || fail "files outside the prefix: $(ls -A "$dest")"

# The program runs from where it was installed, without a display.
need bin/quorbit
[ -x "$root/bin/quorbit" ] || fail "bin/quorbit is not executable"
"$root/bin/quorbit" --help >/dev/null || fail "the installed program does not run"
"$root/bin/quorbit" --render "$root/share/quorbit/examples/Quorbit.qbx" --output "$dest/view.png" --size 64x48 \
  --quiet || fail "the installed program cannot render an installed example"
[ -s "$dest/view.png" ] || fail "no image rendered"
rm -f "$dest/view.png"
# The explorer, which the command starts (the files and the folder it takes as the program's).
need libexec/quorbit/quorbit-explorer
QUORBIT_HOME="$dest/home" QT_QPA_PLATFORM=offscreen QUORBIT_SCREENSHOT="$dest/explorer.png,300" \
  "$root/bin/quorbit" --new-window "$root/share/quorbit/examples/Quorbit.qbx" >/dev/null 2>&1 ||
  fail "the installed command does not start the explorer"
[ -s "$dest/explorer.png" ] || fail "the explorer started by the installed command showed nothing"
rm -rf "$dest/explorer.png" "$dest/home"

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

# The installed data beside bin: the default view and the example palettes.
need share/quorbit/Quorbit.qbx
for f in Feu.pal Ocean.pal; do need "share/quorbit/palettes/$f"; done
need share/doc/quorbit/LICENSE
grep -q 'GNU GENERAL PUBLIC LICENSE' "$root/share/doc/quorbit/LICENSE" || fail "LICENSE is not the GPL"

# One version everywhere: the CMake project's.
version=$(sed -n 's/^project(Quorbit VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$version" ] || fail "no project version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/quorbit" --version | head -n 1)" = "quorbit $version" ] ||
  fail "--version does not say quorbit $version"
"$root/bin/quorbit" --version | grep -q 'GPL-3.0-or-later' || fail "--version does not name the licence"

# The manual pages: French and English, with the version, read by man without a warning.
for page in share/man/man1/quorbit.1 share/man/fr/man1/quorbit.1; do
  need "$page"
  grep -q "^\.TH QUORBIT 1 \"\" \"quorbit $version\"" "$root/$page" || fail "$page does not carry version $version"
  if command -v groff >/dev/null && command -v preconv >/dev/null; then
    warnings=$(preconv -e utf-8 "$root/$page" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
  fi
done
grep -q '^\.SH NOM' "$root/share/man/fr/man1/quorbit.1" || fail "the French page is not in French"
# Every option the help names is in both pages ("--option=valeur" is the help's own wording).
for option in $("$root/bin/quorbit" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  [ "$option" = --option ] && continue
  escaped=$(printf '%s' "$option" | sed 's/-/\\-/g')
  for page in share/man/man1/quorbit.1 share/man/fr/man1/quorbit.1; do
    grep -qF -- "$escaped" "$root/$page" || fail "$page does not name $option"
  done
done

# The AppStream description: valid, with the version, French and English texts.
metainfo=share/metainfo/io.github.quorbit.Quorbit.metainfo.xml
need "$metainfo"
appstreamcli validate --no-net "$root/$metainfo" >"$dest/appstream.log" 2>&1 ||
  { cat "$dest/appstream.log" >&2; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$root/$metainfo" || fail "the metainfo release is not $version"
grep -q '<p xml:lang="fr">' "$root/$metainfo" || fail "the metainfo has no French description"
grep -q '<launchable type="desktop-id">quorbit.desktop</launchable>' "$root/$metainfo" || fail "metainfo launchable"
# Its screenshot is the one kept in the repository.
shot=$(sed -n 's|.*<image[^>]*>https://raw.githubusercontent.com/quorbit/quorbit/main/\([^<]*\)</image>.*|\1|p' "$root/$metainfo")
[ -n "$shot" ] && [ -f "$(dirname "$0")/../../$shot" ] || fail "the metainfo's screenshot is not in the repository: $shot"

# The scalable icon: well-formed SVG.
svg=share/icons/hicolor/scalable/apps/quorbit.svg
need "$svg"
xmllint --noout "$root/$svg" || fail "$svg is not well formed"
[ "$(xmllint --xpath 'local-name(/*)' "$root/$svg")" = "svg" ] || fail "$svg is not an SVG image"

echo "installed and checked: $(cd "$root" && find . -type f | wc -l) files"

# The Debian package: built by CPack, installed into a throwaway root, run, removed.
pkg="$dest/pkg"
cpack -G DEB -B "$pkg" --config "$build/CPackConfig.cmake" >"$dest/cpack.log" 2>&1 ||
  { cat "$dest/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(ls "$pkg"/quorbit_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = quorbit ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
# Its files are the installed tree's, under /usr only.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$dest/package.list"
diff -u "$dest/installed.list" "$dest/package.list" >&2 || fail "the package's files are not the installed ones"
# Unpacked, the program runs from there without a display.
unpacked="$dest/unpacked"
dpkg -x "$deb" "$unpacked"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$unpacked/usr/bin/quorbit" --version | head -n 1)" = "quorbit $version" ] ||
  fail "the unpacked program does not run"
# Installed by dpkg into a throwaway root (its own database; the libraries are this machine's),
# then purged: nothing of it is left.
droot="$dest/droot"
mkdir -p "$droot/var/lib/dpkg/info" "$droot/var/lib/dpkg/updates"
touch "$droot/var/lib/dpkg/status" "$droot/var/lib/dpkg/available"
dpkg_root() { dpkg --root="$droot" --force-depends --force-not-root --force-script-chrootless "$@"; }
dpkg_root -i "$deb" >"$dest/dpkg.log" 2>&1 || { cat "$dest/dpkg.log" >&2; fail "dpkg -i"; }
[ "$(env -u DISPLAY "$droot/usr/bin/quorbit" --version | head -n 1)" = "quorbit $version" ] ||
  fail "the program installed by dpkg does not run"
dpkg_root --purge quorbit >>"$dest/dpkg.log" 2>&1 || { cat "$dest/dpkg.log" >&2; fail "dpkg --purge"; }
left=$(find "$droot" -mindepth 1 -not -path "$droot/var*")
[ -z "$left" ] || fail "left after removal: $left"
echo "package $(basename "$deb") built, installed, run and removed"
