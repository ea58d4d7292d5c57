#!/usr/bin/env bash
# Load benchmark of the protocol path, one run, medians of 3:
#  1. ECHOSV round trips at 1, 32 and 512 connections beside redis PING driven by the same
#     load client (skipped when redis-server is not installed), with the ratios;
#  2. the server's CPU time per ECHOSV while 0, 2,000 and 10,000 other connections are open
#     and silent, with the ratios to 0;
#  3. ECHOSV and SERVER (an UPDATE) round trips on the embedded SQLite database and (when
#     TCPSRV_TEST_PG_* is set) on PostgreSQL.
#   bench/load_bench.sh [BUILD_DIR] [ROUNDS]
# ROUNDS (2,000) per connection at 32; ten times as many at 1, a tenth at 512; five times as
# many ECHOSV for the CPU time.
# TCPSRV_BENCH_SERVER=path/to/tcpsrv measures another build of the server with this client.
set -euo pipefail
build=${1:-build}
rounds=${2:-2000}
ulimit -n "$(ulimit -Hn)"  # 10,000 idle clients and the server's sockets
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tcpsrv bench_load >/dev/null
server=${TCPSRV_BENCH_SERVER:-$build/tcpsrv}
load=$build/bench/bench_load

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 1 200); do (exec 3<>/dev/tcp/127.0.0.1/$1) 2>/dev/null && return 0; sleep 0.1; done; return 1; }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

home= pid=
start_tcpsrv() {  # GCNT
  home=$(mktemp -d)
  port=$(free_port)
  printf '[PARAM]\r\nPORTNO=%s\r\nGCNT=%s\r\nMaxClients=10100\r\nLoginTimeout=3600\r\n' "$port" "$1" > "$home/tcpsrv.INI"
  QT_QPA_PLATFORM=offscreen "$server" --home "$home" --headless --start-delay 0 --settings "$home/settings.ini" 2>/dev/null &
  pid=$!
  wait_port "$port"
}
stop_tcpsrv() { kill "$pid"; wait "$pid" 2>/dev/null || true; rm -rf "$home"; }

redis_pid=
start_redis() {
  port=$(free_port)
  redis-server --port "$port" --save '' --appendonly no --maxclients 10000 --loglevel warning >/dev/null &
  redis_pid=$!
  wait_port "$port"
}
stop_redis() { kill "$redis_pid"; wait "$redis_pid" 2>/dev/null || true; }

# Median req/s of three runs: MODE CONNECTIONS ROUNDS (port in $port).
rate() {
  for _ in 1 2 3; do "$load" "$1" "$port" "$2" "$3" | tee -a "$log" | field 'req\/s'; done | median
}

log=$(mktemp)
echo "== ECHOSV against redis PING (same client), req/s, median of 3"
printf '%-12s %10s %10s %7s\n' connections tcpsrv redis ratio
have_redis=$(command -v redis-server || true)
for n in 1 32 512; do
  r=$rounds; [ "$n" -eq 1 ] && r=$((rounds * 10)); [ "$n" -gt 32 ] && r=$((rounds / 10))
  start_tcpsrv ""; ours=$(rate echosv "$n" "$r"); stop_tcpsrv
  if [ -n "$have_redis" ]; then
    start_redis; theirs=$(rate redis "$n" "$r"); stop_redis
    printf '%-12s %10s %10s %7s\n' "$n" "$ours" "$theirs" "$(ratio "$ours" "$theirs")"
  else
    printf '%-12s %10s %10s %7s\n' "$n" "$ours" "-" "-"
  fi
done

echo "== server CPU per ECHOSV with idle connections open, median of 3"
printf '%-12s %12s %7s\n' idle cpu_us ratio
base=
for idle in 0 2000 10000; do
  cpu=$(for _ in 1 2 3; do
          start_tcpsrv ""
          "$load" idle "$port" "$pid" "$idle" $((rounds * 5)) | tee -a "$log" | field cpu_per_request
          stop_tcpsrv
        done | median)
  [ -z "$base" ] && base=$cpu
  printf '%-12s %12s %7s\n' "$idle" "$cpu" "$(ratio "$cpu" "$base")"
done

echo "== ECHOSV + SERVER round trips"
run_on() {
  start_tcpsrv "$2"
  for n in 1 32 512; do
    printf '%-10s ' "$1"
    "$load" mixed "$port" "$n" "$([ "$n" -gt 32 ] && echo $((rounds / 10)) || echo "$rounds")"
  done
  stop_tcpsrv
}
run_on sqlite ""
if [ -n "${TCPSRV_TEST_PG_HOST:-}" ]; then
  db=tcpsrv_bench_load
  export PGPASSWORD=$TCPSRV_TEST_PG_PASSWORD
  psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER" -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" -c "CREATE DATABASE $db"
  psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER" -d $db -f "$here/db/postgresql/schema.sql" -f "$here/db/demo_data.sql" -f "$here/db/postgresql/demo_data.sql" >/dev/null
  run_on postgresql "Provider=PostgreSQL;Data Source=$TCPSRV_TEST_PG_HOST;Port=$TCPSRV_TEST_PG_PORT;Initial Catalog=$db;User ID=$TCPSRV_TEST_PG_USER;Password=$TCPSRV_TEST_PG_PASSWORD"
fi
echo "(each run: $log)"
