#!/usr/bin/env bash
# The account-set service under attack: makes a private cloud installation on loopback (its own Firebird
# server and quorvane-accountd with a certificate, through scripts/server-setup.sh --prefix), registers two
# customers with an account set each, and lets reliability/hostile/hostile_client.py try every request
# without credentials, with wrong ones and with the other customer's, the registry and template names, the
# old bare commands, smuggled STARTTLS bytes, credentials in the clear from a LAN address (when this
# machine has one), and floods. Prints one table; exit status 0 only when every case was refused or
# served as it should be.
#
#   reliability/hostile_service.sh [build-dir]      (default: build; needs its tools/qvkc and
#                                                   tools/quorvane-accountd)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
[[ $build = /* ]] || build=$root/$build
# shellcheck source=../scripts/build-env.sh
source "$root/scripts/build-env.sh"
cmake --build "$build" -j"$QV_JOBS" --target qvkc quorvane-accountd >/dev/null
command -v python3 >/dev/null || {
    apt-get update -q >/dev/null && apt-get install -y -q --no-install-recommends python3 >/dev/null
}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

prefix=$(mktemp -d)
lan_pid=
flood_pid=
cleanup() {
    for pid in $lan_pid $flood_pid; do kill "$pid" 2>/dev/null || true; done
    bash "$root/scripts/server-setup.sh" --prefix "$prefix" --stop >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT

fb_port=$(free_port)
service_port=$(free_port)
sysdba=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
echo "$sysdba" | bash "$root/scripts/server-setup.sh" --prefix "$prefix" --cloud --port "$fb_port" \
    --service-port "$service_port" --bin "$build/tools" >"$prefix/setup.log" 2>&1 || {
    cat "$prefix/setup.log" >&2
    exit 2
}

qvkc=$build/tools/qvkc
admin=(--server "127.0.0.1/$fb_port" --data "$prefix/data/" --db-password-file "$prefix/etc/dbpassword")
customer() { # NAME SET -> "user:password:set"
    local out key fields id
    out=$("$qvkc" --home "$prefix/etc/qvkc" cloud customer add "$1" --host 127.0.0.1 \
        --service-cert "$prefix/etc/accountd.crt" "${admin[@]}")
    id=$(sed -n 's/^客户编号：//p' <<<"$out")
    key=$(tail -n1 <<<"$out")
    "$qvkc" --home "$prefix/etc/qvkc" cloud accountset create "$2" --customer "$id" "${admin[@]}" >/dev/null
    read -r -a fields < <(base64 -d <<<"$key")
    echo "${fields[5]}:${fields[4]}:$2"
}
a=$(customer 甲商店 shop_a)
b=$(customer 乙商店 shop_b)

start_service() { # LISTEN PORT ALLOW LOG -> pid in $!
    "$build/tools/quorvane-accountd" --data "$prefix/data/" --listen "$1" --port "$2" --allow "$3" \
        --fb-port "$fb_port" --password-file "$prefix/etc/dbpassword" --tls-cert "$prefix/etc/accountd.crt" \
        --tls-key "$prefix/etc/accountd.key" >"$4" 2>&1 &
}
wait_port() { for _ in $(seq 50); do (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null && return 0; sleep 0.1; done; return 1; }

# For the floods, the same service answering the whole loopback network (the installation's own answers
# 127.0.0.1 only), so that a second address can be seen to be served while the first is held back.
flood_port=$(free_port)
start_service 127.0.0.1 "$flood_port" 127.0.0.0/8 "$prefix/flood.log"
flood_pid=$!
wait_port 127.0.0.1 "$flood_port"

# A second service on this machine's LAN address, if it has one: credentials must not come in the clear.
lan_args=()
lan=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -Ev '^(127\.|$|.*:)' | head -n1 || true)
if [[ -n $lan ]]; then
    lan_port=$(free_port)
    start_service "$lan" "$lan_port" "$lan" "$prefix/lan.log"
    lan_pid=$!
    wait_port "$lan" "$lan_port"
    lan_args=(--lan-address "$lan" --lan-port "$lan_port")
fi

python3 "$root/reliability/hostile/hostile_client.py" --port "$service_port" --data "$prefix/data/" \
    --cert "$prefix/etc/accountd.crt" --pid "$(<"$prefix/run/accountd.pid")" --flood-port "$flood_port" \
    --flood-pid "$flood_pid" --customer-a "$a" \
    --customer-b "$b" --sysdba "$sysdba" "${lan_args[@]}"
