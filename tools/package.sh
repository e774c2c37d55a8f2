#!/usr/bin/env bash
# Builds the Debian package of Velmora (build-package/velmora_VERSION_ARCH.deb)
# and checks it the way Debian and the Linux desktops review programs:
# lintian on the package, desktop-file-validate on its desktop entry and
# appstreamcli on its metainfo. Any error or warning fails.
#   tools/package.sh                 build and check
#   tools/package.sh --install-test  then install it with apt-get, start the
#                                    installed program under a virtual X
#                                    server, and remove it again
set -euo pipefail
cd "$(dirname "$0")/.."

install_test=0
case "${1:-}" in
  "") ;;
  --install-test) install_test=1 ;;
  *) echo "usage: tools/package.sh [--install-test]" >&2; exit 2 ;;
esac

tools/ensure-packages.sh build package
build=build-package
jobs="$(nproc)"

# Debian's own compiler and linker flags, all hardening on.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DVELMORA_BENCHMARKS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$jobs" --target velmora velmora_documents
rm -f "$build"/velmora_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$PWD/$build"/velmora_*.deb)"
echo "Built $deb"

desktop-file-validate packaging/org.velmora.velmora.desktop
appstreamcli validate --pedantic --no-net --no-color packaging/org.velmora.velmora.metainfo.xml
# Lintian would rather not run as root; here it reads a package and nothing more.
lintian --allow-root --fail-on error,warning --display-level ">=warning" "$deb"
echo "desktop-file-validate, appstreamcli and lintian: nothing to report"

[[ "$install_test" == 1 ]] || exit 0

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
installed="$(dpkg -L velmora)"
for expected in /usr/bin/velmora /usr/share/applications/org.velmora.velmora.desktop \
  /usr/share/metainfo/org.velmora.velmora.metainfo.xml /usr/share/man/man1/velmora.1.gz \
  /usr/share/icons/hicolor/scalable/apps/org.velmora.velmora.svg \
  /usr/share/doc/velmora/copyright /usr/share/doc/velmora/changelog.gz; do
  grep -qx "$expected" <<<"$installed" || { echo "not installed: $expected" >&2; exit 1; }
done
for size in 16 24 32 48 64 128 256 512; do
  grep -qx "/usr/share/icons/hicolor/${size}x${size}/apps/org.velmora.velmora.png" <<<"$installed" ||
    { echo "no icon of $size pixels" >&2; exit 1; }
done

# The installed program, started as a desktop would, must show its window.
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  velmora & pid=$!
  for _ in $(seq 100); do
    if xwininfo -root -tree | grep -q "\"Velmora\""; then kill "$pid"; wait "$pid" || true; exit 0; fi
    sleep 0.1
  done
  kill "$pid" || true
  echo "the installed velmora showed no window" >&2
  exit 1'
echo "The installed velmora showed its window"

apt-get remove -y -qq velmora >/dev/null
left=0
while IFS= read -r path; do
  if [[ -f "$path" || -L "$path" ]]; then echo "left behind: $path" >&2; left=1; fi
done <<<"$installed"
[[ "$left" == 0 ]] || exit 1
echo "apt-get remove velmora removed every file it installed"
