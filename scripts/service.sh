#!/usr/bin/env bash
# Starts and stops the reference service (service/, native build) in the background, for the
# ctest fixture, the demo and the benchmarks. Loopback only; stopped by its process id.
#
#   service.sh start [--state FILE] [--http-port N] [--https-port N] [--root DIR] [--wait-port S]
#                    [--cipher-config FILE]
#   service.sh stop  [--state FILE]
#   service.sh env   [--state FILE]     prints VX_SERVICE_HTTP=... lines (for eval / export)
#
# Defaults: build folder $VX_BUILD_DIR (or build/), state file <build>/service/service.state,
# HTTP port 0 (a free one; the state file and "env" tell which), HTTPS port 443 with the
# certificates of <build>/certs (made with scripts/make-test-ca.sh). --exe and --certs override
# the program and the certificate folder. Record bodies use the security module stand-in's
# configuration (default: <build>/win32/bin/mxshim.cfg, the file the DLL reads, when it exists). The state file holds pid=, http_port=, https_port=.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VX_BUILD_DIR:-$root/build}"

cmd="${1:-}"
shift || true
state="$build/service/service.state"
exe="$build/native/service/varnex-service"
certs="$build/certs"
http_port=0 https_port=443 wait_port=0 root_dir=""
cipher_config="$build/win32/bin/mxshim.cfg"
while [ $# -gt 0 ]; do
  case "$1" in
    --state) state=$2 ;;
    --exe) exe=$2 ;;
    --certs) certs=$2 ;;
    --http-port) http_port=$2 ;;
    --https-port) https_port=$2 ;;
    --root) root_dir=$2 ;;
    --wait-port) wait_port=$2 ;;
    --cipher-config) cipher_config=$2 ;;
    *) echo "service.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
pidfile="$state.pid"
logfile="$state.log"

# The pid of our service from the pid file, when that process is still a varnex-service.
our_pid() {
  [ -f "$pidfile" ] || return 1
  local pid
  pid=$(cat "$pidfile")
  [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q varnex-service || return 1
  echo "$pid"
}

stop() {
  local pid
  if pid=$(our_pid); then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      # Gone, or a zombie waiting for whoever adopted it.
      { [ -r "/proc/$pid/stat" ] && [ "$(cut -d' ' -f3 "/proc/$pid/stat")" != Z ]; } || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$state" "$state.tmp" "$pidfile"
}

state_value() { sed -n "s/^$1=//p" "$state"; }

case "$cmd" in
  start)
    [ -x "$exe" ] || { echo "service.sh: $exe not built" >&2; exit 1; }
    mkdir -p "$(dirname "$state")"
    stop  # a service left behind by an interrupted run of this build folder
    args=(--state "$state" --http-port "$http_port" --wait-port "$wait_port")
    if [ "$https_port" != "none" ]; then
      args+=(--https-port "$https_port" --cert "$certs/localhost.pem" --key "$certs/localhost.key"
             --other-cert "$certs/other.pem" --other-key "$certs/other.key")
    fi
    if [ -n "$cipher_config" ] && [ -f "$cipher_config" ]; then args+=(--cipher-config "$cipher_config"); fi
    if [ -n "$root_dir" ]; then mkdir -p "$root_dir"; args+=(--root "$root_dir"); fi
    # Detached from the caller's stdio, so that ctest does not wait for it.
    setsid "$exe" "${args[@]}" </dev/null >"$logfile" 2>&1 &
    echo $! > "$pidfile"
    for _ in $(seq $(( (wait_port + 15) * 10 ))); do
      if [ -s "$state" ]; then
        echo "service.sh: varnex-service pid $(state_value pid) http $(state_value http_port) https $(state_value https_port)"
        exit 0
      fi
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.1
    done
    echo "service.sh: the service did not start:" >&2
    cat "$logfile" >&2
    stop
    exit 1
    ;;
  stop)
    stop
    ;;
  env)
    [ -s "$state" ] || { echo "service.sh: no service running for $state" >&2; exit 1; }
    echo "VX_SERVICE_HTTP=http://localhost:$(state_value http_port)"
    https=$(state_value https_port)
    if [ "$https" = 443 ]; then echo "VX_SERVICE_HTTPS=https://localhost"
    elif [ "$https" != -1 ]; then echo "VX_SERVICE_HTTPS=https://localhost:$https"; fi
    echo "VX_SERVICE_HTTP_PORT=$(state_value http_port)"
    ;;
  *)
    echo "usage: service.sh start|stop|env [options]" >&2
    exit 2
    ;;
esac
