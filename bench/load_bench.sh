#!/usr/bin/env bash
# Load benchmark of the protocol path: ECHOSV and SERVER round trips for 1, 32 and 512 clients
# (512 with a tenth of the rounds), on the embedded SQLite database and (when TCPSRV_TEST_PG_*
# is set) on PostgreSQL.
#   bench/load_bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-2000}
ulimit -n 4096  # 512 clients and the server's 512 sockets
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tcpsrv bench_load >/dev/null

run_on() {
  local label=$1 gcnt=$2
  local home port pid
  home=$(mktemp -d)
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  printf '[PARAM]\r\nPORTNO=%s\r\nGCNT=%s\r\nMaxClients=520\r\n' "$port" "$gcnt" > "$home/tcpsrv.INI"
  QT_QPA_PLATFORM=offscreen "$build/tcpsrv" --home "$home" --headless --start-delay 0 --settings "$home/settings.ini" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 100); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.1; done
  for n in 1 32 512; do
    printf '%-10s ' "$label"
    "$build/bench/bench_load" "$port" "$n" "$([ "$n" -gt 32 ] && echo $((rounds / 10)) || echo "$rounds")"
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$home"
}

run_on sqlite ""
if [ -n "${TCPSRV_TEST_PG_HOST:-}" ]; then
  db=tcpsrv_bench_load
  export PGPASSWORD=$TCPSRV_TEST_PG_PASSWORD
  psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER" -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" -c "CREATE DATABASE $db"
  psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER" -d $db -f "$here/db/postgresql/schema.sql" -f "$here/db/demo_data.sql" -f "$here/db/postgresql/demo_data.sql" >/dev/null
  run_on postgresql "Provider=PostgreSQL;Data Source=$TCPSRV_TEST_PG_HOST;Port=$TCPSRV_TEST_PG_PORT;Initial Catalog=$db;User ID=$TCPSRV_TEST_PG_USER;Password=$TCPSRV_TEST_PG_PASSWORD"
fi
