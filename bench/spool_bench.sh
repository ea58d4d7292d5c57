#!/usr/bin/env bash
# Ticket spool benchmark: the order benchmark (bench_orders: TERMINALS terminals x ORDERS ORDERB
# of ITEMS items, order ticket and both stations printed to port files) against a server with
# the ticket spool and against one with it switched off ([SPOOL] Enabled=N, for this measurement
# only), on the embedded SQLite database and (when TCPSRV_TEST_PG_* is set) on PostgreSQL. The
# intake journal stays on in both runs.
#   bench/spool_bench.sh [BUILD_DIR] [TERMINALS] [ORDERS] [ITEMS]
set -euo pipefail
build=${1:-build}
terminals=${2:-8}
orders=${3:-200}
items=${4:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tcpsrv bench_orders >/dev/null

serve() {  # label gcnt home spool(Y/N)
  local label=$1 gcnt=$2 home=$3 spool=$4 port pid
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  printf '[PARAM]\r\nPORTNO=%s\r\nGCNT=%s\r\nMaxClients=40\r\n[PORTS]\r\nLPT1=lpt1.out\r\nLPT2=lpt2.out\r\nCOM1=com1.out\r\nInitWaitMs=0\r\n[SPOOL]\r\nEnabled=%s\r\n' \
    "$port" "$gcnt" "$spool" > "$home/tcpsrv.INI"
  printf '[VQ3/KP]\nPrintOrder=LPT1\nKPrinterType=LPT2\nKPrintList=Y\nKPrintItem=Y\nBPrinterType=COM1\nBPrintList=Y\n' > "$home/settings.ini"
  QT_QPA_PLATFORM=offscreen "$build/tcpsrv" --home "$home" --headless --start-delay 0 --settings "$home/settings.ini" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 100); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.1; done
  printf '%-10s tcpsrv spool=%s  ' "$label" "$spool"
  "$build/bench/bench_orders" "$port" "$terminals" "$orders" "$items" || true
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

for spool in Y N; do
  home=$(mktemp -d)
  serve sqlite "" "$home" "$spool"
  rm -rf "$home"
done

if [ -n "${TCPSRV_TEST_PG_HOST:-}" ]; then
  export PGPASSWORD=$TCPSRV_TEST_PG_PASSWORD
  pg=(psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER")
  for spool in Y N; do
    "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS tcpsrv_bench_spool WITH (FORCE)" -c "CREATE DATABASE tcpsrv_bench_spool"
    "${pg[@]}" -d tcpsrv_bench_spool -f "$here/db/postgresql/schema.sql" -f "$here/db/demo_data.sql" -f "$here/db/postgresql/demo_data.sql" >/dev/null
    home=$(mktemp -d)
    serve postgresql "Provider=PostgreSQL;Data Source=$TCPSRV_TEST_PG_HOST;Port=$TCPSRV_TEST_PG_PORT;Initial Catalog=tcpsrv_bench_spool;User ID=$TCPSRV_TEST_PG_USER;Password=$TCPSRV_TEST_PG_PASSWORD" "$home" "$spool"
    rm -rf "$home"
  done
  "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS tcpsrv_bench_spool WITH (FORCE)"
fi
