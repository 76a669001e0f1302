#!/usr/bin/env bash
# Tries the Debian package once as a person would, outside CI (it needs root and Debian's
# package archive, the one this machine's apt uses): in a minimal Debian 12 made with
# debootstrap it installs the package with apt-get, starts virelo as an ordinary user under
# Xvfb and reports the windows that came up, the files written and a screenshot.
#   tools/try-deb.sh build/virelo_0.9.0_amd64.deb [ROOT]
# A ROOT that is given is kept for another try; debootstrap runs only when it holds no system.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PACKAGE.deb [ROOT]" >&2; exit 64; }
deb=$(realpath "$1")
root=${2:-}
keep=1
if [ -z "$root" ]; then
  root=$(mktemp -d /tmp/virelo-debian-XXXXXX)
  keep=0
fi
root=$(realpath "$root")

if [ ! -x "$root/usr/bin/apt-get" ]; then
  archive=$( (grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}'
              grep -hs '^deb ' /etc/apt/sources.list | awk '{print $2}') | grep -v security | head -n 1)
  debootstrap --variant=minbase bookworm "$root" "$archive"
fi

cleanup() {
  umount -R "$root/dev" 2>/dev/null || true
  umount "$root/proc" 2>/dev/null || true
  [ "$keep" = 1 ] || rm -rf "$root"
}
trap cleanup EXIT
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"

cp "$deb" "$root/tmp/"
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q "/tmp/$(basename "$deb")" xvfb x11-utils x11-apps netpbm
chroot "$root" sh -c 'id person >/dev/null 2>&1 || useradd -m person'
rm -rf "$root/home/person/.config" "$root/tmp/try"
chroot "$root" install -d -m 0700 -o person -g person /tmp/try

# As the person, in their own session: an X server, then the program as the menu starts it.
chroot --userspec=person:person "$root" env -i HOME=/home/person PATH=/usr/bin:/bin \
  XDG_RUNTIME_DIR=/tmp/try LANG=C.UTF-8 sh -c '
    set -e
    Xvfb :5 -nolisten tcp -screen 0 1280x800x24 >/tmp/try/xvfb.log 2>&1 &
    xvfb=$!
    for i in $(seq 100); do xdpyinfo -display :5 >/dev/null 2>&1 && break; sleep 0.1; done
    export DISPLAY=:5
    program=$(sed -n "s/^Exec=\"\(.*\)\"$/\1/p" /usr/share/applications/virelo.desktop)
    echo "menu entry starts: $program"
    "$program" >/tmp/try/virelo.log 2>&1 &
    virelo=$!
    for i in $(seq 200); do xwininfo -root -tree | grep -q "\"Virelo\"" && break; sleep 0.1; done
    sleep 1
    echo "--- windows"
    xwininfo -root -tree | grep -E "Virelo|RadialOverlay" || echo "no Virelo window"
    echo "--- configuration folder"
    ls -la "$HOME/.config/virelo" || true
    echo "--- program output"
    cat /tmp/try/virelo.log
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >/tmp/try/screen.png
    kill $virelo
    wait $virelo || true
    kill $xvfb
  '
screenshot=${TMPDIR:-/tmp}/virelo-try-deb.png
cp "$root/tmp/try/screen.png" "$screenshot"
echo "--- screenshot: $screenshot"
