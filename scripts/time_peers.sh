#!/usr/bin/env bash
# Runs a command with two real time servers on loopback, for the time-sync tests:
#   chronyd  - SNTP on UDP, "-x" so it never touches this machine's clock,
#              no upstream servers, serving its own clock as "local stratum"
#   xinetd   - its internal RFC 868 "time" service on TCP
# Usage: scripts/time_peers.sh DIR COMMAND [ARGS...]
# DIR holds their configuration, pid, drift and log files. Free ports are
# chosen per run (several checkouts may test at once) and handed to COMMAND
# as TOCKWISE_SNTP_PORT and TOCKWISE_TIME_PORT. Both servers are stopped when
# COMMAND ends; its status is the result. A server that cannot start fails
# the run (status 1) without running COMMAND.
set -euo pipefail

if (($# < 2)); then
    echo "usage: $0 DIR COMMAND [ARGS...]" >&2
    exit 2
fi
dir=$(mkdir -p "$1" && cd "$1" && pwd)
shift

for program in chronyd xinetd; do
    if ! command -v "$program" >/dev/null 2>&1 && [[ ! -x /usr/sbin/$program ]]; then
        echo "time_peers: $program is missing (scripts/setup-deps.sh installs it)" >&2
        exit 1
    fi
done
export PATH="$PATH:/usr/sbin"

chrony_pid=""
xinetd_pid=""
stop_peers() {
    local pid
    for pid in $chrony_pid $xinetd_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    chrony_pid=""
    xinetd_pid=""
}
trap stop_peers EXIT

# Loopback port in hex as /proc/net lists it; state 07 is a bound UDP
# socket, 0A a listening TCP one.
bound() {  # table port state
    local hex
    hex=$(printf '0100007F:%04X' "$2")
    awk -v a="$hex" -v s="$3" '$2 == a && $4 == s { found = 1 } END { exit !found }' "/proc/net/$1"
}
in_use() {
    local hex
    hex=$(printf ':%04X' "$1")
    cat /proc/net/udp /proc/net/tcp | awk -v p="$hex" 'substr($2, length($2) - 4) == p { f = 1 } END { exit !f }'
}
free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 40000))
        in_use "$port" || break
    done
    echo "$port"
}

start_peers() {
    local sntp_port=$1 time_port=$2 user
    user=$(id -un)
    rm -f "$dir"/chronyd.pid "$dir"/xinetd.pid
    cat >"$dir/chrony.conf" <<CONF
port $sntp_port
bindaddress 127.0.0.1
allow 127.0.0.1
local stratum 8
cmdport 0
bindcmdaddress /
driftfile $dir/chrony.drift
pidfile $dir/chronyd.pid
CONF
    cat >"$dir/xinetd.conf" <<CONF
defaults
{
    log_type = FILE $dir/xinetd.log
}
service time
{
    type        = INTERNAL UNLISTED
    id          = time-stream
    socket_type = stream
    protocol    = tcp
    wait        = no
    user        = $user
    bind        = 127.0.0.1
    port        = $time_port
}
CONF
    local chrony_args=(-x -d -f "$dir/chrony.conf")
    if [[ $(id -u) -eq 0 ]]; then chrony_args+=(-u root); else chrony_args+=(-U); fi
    chronyd "${chrony_args[@]}" >"$dir/chronyd.log" 2>&1 </dev/null &
    chrony_pid=$!
    xinetd -dontfork -f "$dir/xinetd.conf" -pidfile "$dir/xinetd.pid" >"$dir/xinetd.out" 2>&1 </dev/null &
    xinetd_pid=$!
    local i
    for ((i = 0; i < 50; i++)); do
        if bound udp "$sntp_port" 07 && bound tcp "$time_port" 0A; then return 0; fi
        kill -0 "$chrony_pid" 2>/dev/null && kill -0 "$xinetd_pid" 2>/dev/null || break
        sleep 0.1
    done
    stop_peers
    return 1
}

started=0
for attempt in 1 2 3; do
    sntp_port=$(free_port)
    time_port=$(free_port)
    [[ "$sntp_port" != "$time_port" ]] || continue
    if start_peers "$sntp_port" "$time_port"; then
        started=1
        break
    fi
    echo "time_peers: servers did not come up on ports $sntp_port/$time_port (attempt $attempt)" >&2
done
if ((!started)); then
    echo "time_peers: FAILED to start chronyd and xinetd; their output:" >&2
    tail -n 20 "$dir/chronyd.log" "$dir/xinetd.out" "$dir/xinetd.log" 2>/dev/null >&2 || true
    exit 1
fi
echo "time_peers: chronyd SNTP on 127.0.0.1:$sntp_port, xinetd time on 127.0.0.1:$time_port"

export TOCKWISE_SNTP_PORT=$sntp_port TOCKWISE_TIME_PORT=$time_port
set +e
"$@"
status=$?
set -e
stop_peers
exit "$status"
