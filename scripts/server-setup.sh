#!/usr/bin/env bash
# Makes this machine a Quorvane LAN server: a Firebird 3 server on port 9291, the account-set service
# quorvane-accountd on port 9290 as a system service, and a data folder with the account-set registry and a
# first account set. Running it again keeps everything that exists.
#
# Usage: sudo bash scripts/server-setup.sh [options] [DATA_DIR]
#   DATA_DIR              the server data folder (default /var/lib/quorvane)
#   --listen ADDR         LAN address the account-set service listens on (default: this machine's first
#                         IPv4 address that is not a loopback address)
#   --allow LIST          clients allowed to ask the service, addresses or subnets a.b.c.d/n separated by
#                         commas (default: the /24 subnet of --listen)
#   --account-set NAME    name of the first account set (default 我的账套)
#   --cloud               a cloud host: the registry's cloud variant, no first account set (customers and
#                         their account sets are added with `qvkc cloud ...`); needs --allow
#   --port N              Firebird port (default 9291)
#   --service-port N      account-set service port (default 9290)
#   --bin DIR             take qvkc and quorvane-accountd from DIR instead of building them
#   --prefix DIR          private installation under DIR, for tests: its own Firebird configuration and
#                         security database, loopback only, no packages, no users, no system service;
#                         the servers run in the background until --stop
#   --stop                with --prefix: stops the servers of that private installation
#
# The database password (user SYSDBA) is read from the first line of standard input when that is not a
# terminal; otherwise a strong one is generated. It is shown once, at the end of the first run, and kept
# for the service in a file that only root (the prefix's owner) can read. It never appears on a command line.
set -euo pipefail

QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

data_dir=
listen=
allow=
first_set=我的账套
fb_port=9291
service_port=9290
bin_dir=
prefix=
stop=0
cloud=0

die() {
    echo "server-setup.sh: $*" >&2
    exit 1
}
say() { echo "server-setup.sh: $*"; }

while (($# > 0)); do
    case "$1" in
    --listen) listen=${2:?--listen needs an address}; shift 2 ;;
    --allow) allow=${2:?--allow needs a list}; shift 2 ;;
    --account-set) first_set=${2:?--account-set needs a name}; shift 2 ;;
    --port) fb_port=${2:?--port needs a number}; shift 2 ;;
    --service-port) service_port=${2:?--service-port needs a number}; shift 2 ;;
    --bin) bin_dir=${2:?--bin needs a folder}; shift 2 ;;
    --prefix) prefix=${2:?--prefix needs a folder}; shift 2 ;;
    --stop) stop=1; shift ;;
    --cloud) cloud=1; shift ;;
    -h | --help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "server-setup.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
    *)
        [[ -z $data_dir ]] || { echo "server-setup.sh: only one DATA_DIR" >&2; exit 2; }
        data_dir=$1; shift ;;
    esac
done

for p in "$fb_port" "$service_port"; do
    [[ $p =~ ^[0-9]+$ ]] && ((p > 0 && p < 65536)) || die "not a port number: $p"
done

# ---------------------------------------------------------------------------------------------------------
# Where things go. A private prefix keeps every file under one folder; the system install uses the
# places Debian and systemd expect.

if [[ -n $prefix ]]; then
    mkdir -p "$prefix"
    prefix=$(cd "$prefix" && pwd)
    fb_root=$prefix/firebird
    etc_dir=$prefix/etc
    run_dir=$prefix/run
    log_dir=$prefix/log
    unit_dir=$prefix/systemd
    data_dir=${data_dir:-$prefix/data}
    listen=127.0.0.1
    allow=127.0.0.1
else
    ((EUID == 0)) || die "run as root (sudo bash scripts/server-setup.sh ...), or with --prefix DIR for a private installation"
    fb_root=/etc/firebird/3.0
    etc_dir=/etc/quorvane
    unit_dir=/etc/systemd/system
    data_dir=${data_dir:-/var/lib/quorvane}
fi
password_file=$etc_dir/dbpassword
marker=.quorvane-server

# Stops the servers of a private installation (by the process ids it wrote; only its own).
stop_private() {
    local name pid
    for name in accountd firebird; do
        [[ -f $run_dir/$name.pid ]] || continue
        pid=$(<"$run_dir/$name.pid")
        if [[ $pid =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null || true
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
        fi
        rm -f "$run_dir/$name.pid"
    done
}

if ((stop)); then
    [[ -n $prefix ]] || die "--stop works on a private installation (--prefix DIR); a system install is stopped with systemctl"
    stop_private
    say "stopped the servers under $prefix"
    exit 0
fi

# ---------------------------------------------------------------------------------------------------------
# The data folder: ours, or new. A folder that holds anything else is left alone.

data_dir=$(realpath -m "$data_dir")
if [[ -e $data_dir && ! -d $data_dir ]]; then
    die "$data_dir exists and is not a folder"
fi
if [[ -d $data_dir && ! -e $data_dir/$marker ]] && [[ -n $(ls -A "$data_dir") ]]; then
    die "$data_dir already holds files of another program (it has no $marker); choose another DATA_DIR"
fi

# ---------------------------------------------------------------------------------------------------------
# Packages and programs.

if [[ -z $prefix ]]; then
    if [[ -n $bin_dir ]]; then
        # Ready programs: only the server and the libraries qvkc and quorvane-accountd run on (qvkc also
        # reads and writes workbooks and draws printed output).
        runtime=(firebird3.0-server firebird3.0-utils libfbclient2 libqt6network6 libqt6gui6 libsodium23 openssl
            libxlsxwriter4 libfreexl1 libzint2.11 libzip4 libminizip1)
        missing=()
        for pkg in "${runtime[@]}"; do
            dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q " ok installed" || missing+=("$pkg")
        done
        if ((${#missing[@]} > 0)); then
            DEBIAN_FRONTEND=noninteractive apt-get update -q
            DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
        fi
    else
        bash "$QV_ROOT/scripts/install-deps.sh"
    fi
fi
for tool in isql-fb; do
    command -v "$tool" >/dev/null || die "$tool is missing (firebird3.0-utils)"
done
[[ -x /usr/sbin/firebird ]] || die "/usr/sbin/firebird is missing (firebird3.0-server)"

find_tool() { # NAME -> path under $bin_dir
    local found
    found=$(find "$bin_dir" -maxdepth 3 -type f -name "$1" -perm -u+x -print -quit 2>/dev/null)
    [[ -n $found ]] || die "no $1 under $bin_dir"
    echo "$found"
}
if [[ -z $bin_dir ]]; then
    # shellcheck source=scripts/build-env.sh
    source "$QV_ROOT/scripts/build-env.sh"
    bin_dir=$QV_ROOT/build-release
    say "building qvkc and quorvane-accountd in $bin_dir"
    cmake -S "$QV_ROOT" -B "$bin_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TEST_SEAMS=OFF >/dev/null
    cmake --build "$bin_dir" -j "${QV_JOBS:-2}" --target qvkc quorvane-accountd >/dev/null
fi
qvkc=$(find_tool qvkc)
accountd=$(find_tool quorvane-accountd)
if [[ -z $prefix ]]; then
    install -D -m 0755 "$qvkc" /usr/local/bin/qvkc
    install -D -m 0755 "$accountd" /usr/local/bin/quorvane-accountd
    install -D -m 0644 "$QV_ROOT/README.md" /usr/local/share/doc/quorvane/README.md
    qvkc=/usr/local/bin/qvkc
    accountd=/usr/local/bin/quorvane-accountd
fi

# ---------------------------------------------------------------------------------------------------------
# Firebird: the port, and for a private installation its own folder with a copy of the security database.

# Sets KEY = VALUE in a firebird.conf: the active line is replaced, or the setting appended.
set_conf() {
    local file=$1 key=$2 value=$3
    if grep -Eq "^[[:space:]]*$key[[:space:]]*=" "$file"; then
        if ! grep -Eq "^[[:space:]]*$key[[:space:]]*=[[:space:]]*${value//\//\\/}[[:space:]]*$" "$file"; then
            sed -i -E "s|^[[:space:]]*$key[[:space:]]*=.*$|$key = $value|" "$file"
            conf_changed=1
        fi
    else
        printf '%s = %s\n' "$key" "$value" >>"$file"
        conf_changed=1
    fi
}

# Turns an active KEY line into a comment, so that the server's default holds.
unset_conf() {
    local file=$1 key=$2
    if grep -Eq "^[[:space:]]*$key[[:space:]]*=" "$file"; then
        sed -i -E "s|^([[:space:]]*$key[[:space:]]*=.*)$|# \1  (commented out by Quorvane's server-setup.sh)|" "$file"
        conf_changed=1
    fi
}

conf_changed=0
if [[ -n $prefix ]]; then
    export FIREBIRD=$fb_root FIREBIRD_LOCK=$fb_root/lock FIREBIRD_TMP=$fb_root/tmp
    mkdir -p "$fb_root/lock" "$fb_root/tmp" "$etc_dir" "$run_dir" "$log_dir" "$unit_dir"
    chmod 700 "$etc_dir"
    for link in intl plugins; do
        target=$(find /usr/lib -maxdepth 4 -type d -path "*firebird/3.0/$link" -print -quit)
        [[ -n $target ]] || die "cannot find Firebird's $link folder"
        [[ -e $fb_root/$link ]] || ln -s "$target" "$fb_root/$link"
    done
    msg=$(find /usr/share /usr/lib -maxdepth 4 -name firebird.msg -path '*3.0*' -print -quit)
    [[ -n $msg && ! -e $fb_root/firebird.msg ]] && ln -s "$msg" "$fb_root/firebird.msg"
    security=$fb_root/security3.fdb
    if [[ ! -f $security ]]; then
        cp /var/lib/firebird/3.0/system/security3.fdb "$security.tmp" ||
            die "cannot copy the security database (it comes with firebird3.0-server; root may read it)"
        chmod 600 "$security.tmp"
        mv "$security.tmp" "$security"
    fi
    conf=$fb_root/firebird.conf
    [[ -f $conf ]] || printf '# Private Firebird server of a Quorvane test installation.\n' >"$conf"
    set_conf "$conf" RemoteServicePort "$fb_port"
    if [[ -e /proc/net/if_inet6 ]]; then
        # The IPv4-mapped loopback address: only 127.0.0.1 is served, without a failing IPv6-only
        # socket option being logged.
        set_conf "$conf" RemoteBindAddress ::ffff:127.0.0.1
        set_conf "$conf" IPv6V6Only false
    else
        set_conf "$conf" RemoteBindAddress 127.0.0.1
    fi
    set_conf "$conf" SecurityDatabase "$security"
    set_conf "$conf" DatabaseAccess "Restrict $data_dir"
    set_conf "$conf" TempDirectories "$fb_root/tmp"
    set_conf "$conf" AuthServer Srp
    set_conf "$conf" UserManager Srp
    set_conf "$conf" UdfAccess None
    set_conf "$conf" ExternalFileAccess None
    ((cloud)) && set_conf "$conf" WireCrypt Required
    fb_user=$(id -un)
else
    unset FIREBIRD FIREBIRD_LOCK FIREBIRD_TMP
    conf=$fb_root/firebird.conf
    [[ -f $conf ]] || die "$conf is missing (firebird3.0-server)"
    set_conf "$conf" RemoteServicePort "$fb_port"
    # Debian's configuration serves localhost only; the counters come over the LAN (the firewall decides
    # which of them may).
    unset_conf "$conf" RemoteBindAddress
    # Cloud customers come over the internet: the server talks to no client in the clear.
    ((cloud)) && set_conf "$conf" WireCrypt Required
    security=/var/lib/firebird/3.0/system/security3.fdb
    fb_user=firebird
    mkdir -p "$etc_dir"
    chmod 700 "$etc_dir"
fi

# ---------------------------------------------------------------------------------------------------------
# The database password: kept when it exists, else read from standard input or generated.

given=
if [[ ! -t 0 ]]; then
    IFS= read -r given || true
fi
generated=0
if [[ -s $password_file ]]; then
    password=$(head -n1 "$password_file")
    [[ -z $given ]] || say "a database password exists already ($password_file); the one on standard input was not used"
    new_password=0
else
    if [[ -n $given ]]; then
        password=$given
        ((${#password} >= 8)) || die "the database password on standard input is shorter than 8 characters"
        [[ $password != *[[:cntrl:]]* ]] || die "the database password on standard input has control characters"
    else
        password=
        while ((${#password} < 24)); do
            chunk=$(LC_ALL=C tr -dc 'A-Za-z0-9' < <(head -c 192 /dev/urandom))
            password+=$chunk
        done
        password=${password:0:24}
        generated=1
    fi
    new_password=1
fi

# Without a running systemd (a container or a chroot) the Firebird server is started directly.
have_systemd=0
[[ -d /run/systemd/system ]] && have_systemd=1

server_running() {
    if [[ -n $prefix ]]; then
        [[ -f $run_dir/firebird.pid ]] && kill -0 "$(<"$run_dir/firebird.pid")" 2>/dev/null
    elif ((have_systemd)); then
        systemctl is-active --quiet firebird3.0 2>/dev/null
    else
        pgrep -x -u firebird firebird >/dev/null 2>&1
    fi
}

stop_system_server() {
    if ((have_systemd)); then
        systemctl stop firebird3.0
    else
        pkill -TERM -x -u firebird firebird || true
        for _ in $(seq 100); do server_running || return 0; sleep 0.1; done
        die "the Firebird server does not stop"
    fi
}

if ((new_password)); then
    # isql reads the statement from standard input; quotes in the password are doubled for the literal.
    quoted=${password//\'/\'\'}
    if [[ -z $prefix ]] && server_running; then
        stop_system_server
    fi
    out=$(printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$quoted" |
        isql-fb -bail -quiet -user SYSDBA "$security" 2>&1) || {
        echo "${out//"$password"/********}" >&2
        die "setting the password of SYSDBA failed"
    }
    umask_old=$(umask)
    umask 077
    printf '%s\n' "$password" >"$password_file.tmp"
    umask "$umask_old"
    chmod 600 "$password_file.tmp"
    mv "$password_file.tmp" "$password_file"
    if [[ -z $prefix && -f $fb_root/SYSDBA.password ]]; then
        # Debian's own tools read the password from here; keep it true (the file is root's only). The
        # file is rewritten by the shell itself: the password is never on a command line.
        pw_file=$fb_root/SYSDBA.password
        umask_old=$(umask)
        umask 077
        {
            while IFS= read -r pw_line || [[ -n $pw_line ]]; do
                if [[ $pw_line == ISC_PASSWORD=* ]]; then
                    printf "ISC_PASSWORD='%s'\n" "${password//\'/\'\\\'\'}"
                else
                    printf '%s\n' "$pw_line"
                fi
            done <"$pw_file"
        } >"$pw_file.tmp"
        umask "$umask_old"
        chmod --reference="$pw_file" "$pw_file.tmp" 2>/dev/null || chmod 600 "$pw_file.tmp"
        chown --reference="$pw_file" "$pw_file.tmp" 2>/dev/null || true
        mv "$pw_file.tmp" "$pw_file"
    fi
fi

# ---------------------------------------------------------------------------------------------------------
# The account-set service's certificate: counters on other machines send the database user and password
# only over TLS. Made once; its SHA-256 goes into the cloud keys and is shown for the counters.

tls_cert=$etc_dir/accountd.crt
tls_key=$etc_dir/accountd.key
if [[ ! -s $tls_cert || ! -s $tls_key ]]; then
    command -v openssl >/dev/null || die "openssl is missing"
    (
        umask 077
        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
            -subj "/CN=quorvane-accountd" -keyout "$tls_key.tmp" -out "$tls_cert.tmp" 2>/dev/null
    ) || die "openssl could not make the service's certificate"
    chmod 600 "$tls_key.tmp"
    chmod 644 "$tls_cert.tmp"
    mv "$tls_key.tmp" "$tls_key"
    mv "$tls_cert.tmp" "$tls_cert"
fi
tls_digest=$(openssl x509 -in "$tls_cert" -outform DER | sha256sum | cut -d' ' -f1)

# ---------------------------------------------------------------------------------------------------------
# Start (or restart after a changed configuration) the Firebird server.

wait_for_port() { # PORT SECONDS [HOST]
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        if (exec 3<>"/dev/tcp/${3:-127.0.0.1}/$1") 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    return 1
}

if [[ -n $prefix ]]; then
    if server_running && ((conf_changed)); then
        stop_private
    fi
    if ! server_running; then
        # The port and the loopback-only address come from the private firebird.conf: "-p PORT" would make
        # the server listen on every interface.
        setsid /usr/sbin/firebird </dev/null >>"$log_dir/firebird.out" 2>&1 &
        echo $! >"$run_dir/firebird.pid"
    fi
else
    if ((have_systemd)); then
        if ((conf_changed)) || ! server_running; then
            systemctl enable firebird3.0 >/dev/null 2>&1 || true
            systemctl restart firebird3.0 || die "cannot start the Firebird server (systemctl status firebird3.0)"
        fi
    else
        ((conf_changed)) && server_running && stop_system_server
        if ! server_running; then
            mkdir -p /run/firebird3.0 && chown firebird:firebird /run/firebird3.0
            setsid runuser -u firebird -- /usr/sbin/firebird </dev/null >/dev/null 2>&1 &
        fi
    fi
fi
wait_for_port "$fb_port" 30 || die "the Firebird server does not listen on port $fb_port"

# ---------------------------------------------------------------------------------------------------------
# The data folder, the registry and the first account set, made through the server (so that the files
# belong to the server's user).

if [[ ! -d $data_dir ]]; then
    install -d -m 0750 -o "$fb_user" -g "$(id -gn "$fb_user")" "$data_dir"
fi
[[ -e $data_dir/$marker ]] || printf 'Quorvane server data folder\n' >"$data_dir/$marker"
chown "$fb_user:$(id -gn "$fb_user")" "$data_dir" "$data_dir/$marker"
install -d -m 0700 -o "$fb_user" -g "$(id -gn "$fb_user")" "$data_dir/Backup"
chmod 0700 "$data_dir/Backup"

cloud_option=no
((cloud)) && cloud_option=yes
"$qvkc" --home "$etc_dir/qvkc" server init --server "127.0.0.1/$fb_port" --data "$data_dir/" \
    --db-password-file "$password_file" --account-set "$first_set" --cloud "$cloud_option"

# ---------------------------------------------------------------------------------------------------------
# The account-set service.

if [[ -z $listen ]]; then
    listen=$(ip -4 -o addr show scope global 2>/dev/null | awk '{print $4; exit}' | cut -d/ -f1)
    [[ -n $listen ]] || die "no LAN address found; name one with --listen ADDR"
fi
if [[ -z $allow ]]; then
    # Customers of a cloud host come from anywhere: whom to let in is the operator's own decision.
    ((!cloud)) || die "a cloud host needs --allow (the customers' addresses or subnets; 0.0.0.0/0 lets everyone ask)"
    allow=${listen%.*}.0/24
fi

unit=$unit_dir/quorvane-accountd.service
unit_text=$(sed -e "s|@ACCOUNTD@|$accountd|g" -e "s|@DATA@|$data_dir/|g" -e "s|@LISTEN@|$listen|g" \
    -e "s|@PORT@|$service_port|g" -e "s|@ALLOW@|$allow|g" -e "s|@FBPORT@|$fb_port|g" \
    -e "s|@PASSWORD_FILE@|$password_file|g" -e "s|@USER@|$fb_user|g" \
    -e "s|@TLS_CERT@|$tls_cert|g" -e "s|@TLS_KEY@|$tls_key|g" \
    "$QV_ROOT/scripts/quorvane-accountd.service.in")
unit_changed=0
if [[ ! -f $unit ]] || [[ $(<"$unit") != "$unit_text" ]]; then
    printf '%s\n' "$unit_text" >"$unit"
    unit_changed=1
fi

if [[ -n $prefix ]]; then
    running=0
    [[ -f $run_dir/accountd.pid ]] && kill -0 "$(<"$run_dir/accountd.pid")" 2>/dev/null && running=1
    if ((running && unit_changed)); then
        kill -TERM "$(<"$run_dir/accountd.pid")" 2>/dev/null || true
        running=0
    fi
    if ((!running)); then
        setsid "$accountd" --data "$data_dir/" --listen "$listen" --port "$service_port" --allow "$allow" \
            --fb-host 127.0.0.1 --fb-port "$fb_port" --password-file "$password_file" \
            --tls-cert "$tls_cert" --tls-key "$tls_key" \
            </dev/null >>"$log_dir/accountd.log" 2>&1 &
        echo $! >"$run_dir/accountd.pid"
    fi
elif ((have_systemd)); then
    systemctl daemon-reload
    systemctl enable quorvane-accountd.service >/dev/null 2>&1
    if ((unit_changed)); then
        systemctl restart quorvane-accountd.service
    else
        systemctl start quorvane-accountd.service
    fi
else
    # Offline: the unit starts with the next boot of systemd.
    systemctl --root=/ enable quorvane-accountd.service >/dev/null 2>&1 ||
        die "cannot enable quorvane-accountd.service"
fi
if [[ -n $prefix ]] || ((have_systemd)); then
    wait_for_port "$service_port" 30 "$listen" ||
        die "the account-set service does not listen on $listen:$service_port"
else
    say "no running systemd here: the service is installed and enabled, and starts with the machine"
fi

# ---------------------------------------------------------------------------------------------------------

if ((cloud)); then
    cat <<EOF

Quorvane cloud host ready.
  Data folder:          $data_dir/
  Firebird server:      port $fb_port
  Account-set service:  $listen:$service_port, clients allowed: $allow
  Service certificate:  SHA-256 $tls_digest ($tls_cert)
  Open the firewall for TCP $fb_port and $service_port. The Firebird server requires wire encryption.
The SYSDBA password stays in $password_file (root only); customers never get it.
Add customers and their account sets (each customer's key is shown once and carries the certificate's digest):
  qvkc cloud customer add NAME --host PUBLIC_HOST --service-cert $tls_cert --server 127.0.0.1/$fb_port --data $data_dir/ --db-password-file $password_file
  qvkc cloud accountset create NAME --customer ID --server 127.0.0.1/$fb_port --data $data_dir/ --db-password-file $password_file
EOF
    exit 0
fi

cat <<EOF

Quorvane LAN server ready.
  Data folder:          $data_dir/
  Firebird server:      port $fb_port (user SYSDBA)
  Account-set service:  $listen:$service_port, clients allowed: $allow
  Service certificate:  SHA-256 $tls_digest
  Open the firewall for TCP $fb_port and $service_port from the shop's network.
  A counter notes the certificate at its first backup (SysSet.ini, Servercfg/ServiceCert); compare it with
  the digest above.

On each counter, in "服务器配置程序" (更多(&M)...):
  请输入服务器端电脑的IP地址或计算机名称:  $listen
  服务器端口号：                          $fb_port
  数据库用户名：                          SYSDBA
EOF
if ((generated)); then
    cat <<EOF
  SA用户密码：                            $password
  (shown this once; the service keeps it in $password_file, readable by root only)
EOF
elif ((new_password)); then
    echo "  SA用户密码：                            the password given on standard input"
else
    echo "  SA用户密码：                            unchanged since the first run (kept in $password_file)"
fi
