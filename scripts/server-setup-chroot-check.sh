#!/usr/bin/env bash
# Tries the system-wide path of server-setup.sh in a Debian 12 chroot, so that nothing of this machine is
# changed: its own network namespace (only a loopback of its own), its own process namespace, the
# programs from a build folder. Checks the packages, files, users, permissions and the unit, runs the
# set-up twice and asks the installed service for its folder and a backup.
#
# Usage: sudo bash scripts/server-setup-chroot-check.sh CHROOT BUILD_DIR
#   CHROOT     a Debian 12 tree, e.g. made with
#              debootstrap --variant=minbase --include=systemd,iproute2,procps bookworm CHROOT
#   BUILD_DIR  a build folder holding qvkc and quorvane-accountd
# Not tried here: starting the unit under a running systemd (a chroot has none).
set -euo pipefail

chroot_dir=$(realpath "${1:?CHROOT}")
build_dir=$(realpath "${2:?BUILD_DIR}")
QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
((EUID == 0)) || { echo "run as root" >&2; exit 1; }
[[ -x $chroot_dir/bin/bash ]] || { echo "$chroot_dir is no Debian tree" >&2; exit 1; }

mkdir -p "$chroot_dir/opt/quorvane-src/scripts" "$chroot_dir/opt/quorvane-bin"
cp "$QV_ROOT"/scripts/*.sh "$QV_ROOT"/scripts/*.in "$chroot_dir/opt/quorvane-src/scripts/"
cp "$QV_ROOT/README.md" "$chroot_dir/opt/quorvane-src/"
for tool in qvkc quorvane-accountd; do
    found=$(find "$build_dir" -maxdepth 3 -type f -name "$tool" -perm -u+x -print -quit)
    [[ -n $found ]] || { echo "no $tool under $build_dir" >&2; exit 1; }
    install -m 0755 "$found" "$chroot_dir/opt/quorvane-bin/$tool"
done
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
# debootstrap leaves no hosts file; an installed Debian has one (the server resolves "localhost").
[[ -s $chroot_dir/etc/hosts ]] || printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' \
    >"$chroot_dir/etc/hosts"

# Inside: packages are installed while the network namespace still is the machine's (apt needs it);
# everything that listens runs in a namespace of its own.
chroot "$chroot_dir" /bin/bash -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    firebird3.0-server firebird3.0-utils libfbclient2 libqt6network6 libqt6gui6 libsodium23 \
    libxlsxwriter4 libfreexl1 libzint2.11 libzip4 libminizip1 >/dev/null'

unshare --net --pid --fork --mount --mount-proc="$chroot_dir/proc" chroot "$chroot_dir" /bin/bash -s <<'INSIDE'
set -euo pipefail
ip link set lo up
check() { if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2"; failed=1; fi; }
failed=0
setup=(bash /opt/quorvane-src/scripts/server-setup.sh --bin /opt/quorvane-bin --listen 127.0.0.1 --allow 127.0.0.1)
"${setup[@]}" </dev/null >/tmp/first.out 2>&1 || { cat /tmp/first.out; exit 1; }
cat /tmp/first.out
password=$(head -n1 /etc/quorvane/dbpassword)
check '[[ $(stat -c "%U %a" /etc/quorvane/dbpassword) == "root 600" ]]' "password file root's only"
check '[[ $(grep -c -- "$password" /tmp/first.out) == 1 ]]' "password shown once"
check '[[ $(stat -c "%U:%G %a" /var/lib/quorvane) == "firebird:firebird 750" ]]' "data folder owned by firebird"
check '[[ $(stat -c %U /var/lib/quorvane/Mutildb.FDB) == firebird ]]' "registry owned by firebird"
check '[[ $(stat -c %U "/var/lib/quorvane/我的账套.FDB") == firebird ]]' "account set owned by firebird"
check 'grep -Eq "^RemoteServicePort = 9291$" /etc/firebird/3.0/firebird.conf' "Firebird on 9291"
check '(exec 3<>/dev/tcp/127.0.0.1/9291) 2>/dev/null' "Firebird listens on 9291"
check '[[ -L /etc/systemd/system/multi-user.target.wants/quorvane-accountd.service ]]' "service enabled"
check '! grep -q -- "$password" /etc/systemd/system/quorvane-accountd.service' "no password in the unit"
check 'systemd-analyze verify /etc/systemd/system/quorvane-accountd.service' "unit verified"
check '[[ -x /usr/local/bin/qvkc && -x /usr/local/bin/quorvane-accountd ]]' "programs installed"

# The service as systemd would run it: as firebird, the password handed over in a private folder, a
# temporary folder of its own (PrivateTmp) for the engine's lock files.
creds=$(mktemp -d); install -m 0400 -o firebird /etc/quorvane/dbpassword "$creds/dbpassword"
chown firebird "$creds"
private_tmp=$(mktemp -d); chown firebird "$private_tmp"
exec_line=$(sed -n 's/^ExecStart=//p' /etc/systemd/system/quorvane-accountd.service)
exec_line=${exec_line//%d/$creds}
runuser -u firebird -- env FIREBIRD_LOCK="$private_tmp" TMPDIR="$private_tmp" $exec_line >/tmp/accountd.log 2>&1 &
for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/9290) 2>/dev/null && break; sleep 0.1; done
exec 3<>/dev/tcp/127.0.0.1/9290; printf 'dir\r\n' >&3; read -r dir <&3; exec 3>&-
check '[[ ${dir%$'"'"'\r'"'"'} == /var/lib/quorvane/ ]]' "service answers dir: $dir"
exec 3<>/dev/tcp/127.0.0.1/9290; printf 'bak我的账套\r\n' >&3; read -r answer <&3; exec 3>&-
echo "bak answer: $answer"
check 'ls /var/lib/quorvane/Backup/*.fbz >/dev/null 2>&1' "backup written"
check '[[ $(stat -c %U /var/lib/quorvane/Backup/*.fbz | sort -u) == firebird ]]' "backup owned by firebird"

# A second run keeps everything.
# (Every attachment touches a database file's time, so names, owners, modes and contents are compared.)
state() {
    find /var/lib/quorvane /etc/quorvane /etc/systemd/system -printf '%p %u %g %m\n' | sort
    md5sum /etc/firebird/3.0/firebird.conf /etc/quorvane/dbpassword /etc/systemd/system/quorvane-accountd.service
}
before=$(state | md5sum)
"${setup[@]}" </dev/null >/tmp/second.out 2>&1 || { cat /tmp/second.out; exit 1; }
check '! grep -q -- "$password" /tmp/second.out' "second run does not show the password"
check '[[ $(state | md5sum) == "$before" ]]' "second run changed no file"
exit $failed
INSIDE
