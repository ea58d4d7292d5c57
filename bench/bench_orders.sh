#!/usr/bin/env bash
# Order intake benchmark: 8 terminals x 200 ORDERB of 10 items, order ticket and both
# stations printed to port files, on the embedded SQLite database and (when TCPSRV_TEST_PG_*
# is set) on PostgreSQL; then the same INSERT statements run directly on each database,
# one transaction per order. Each server run is made twice: with the order intake journal and
# with it switched off ([JOURNAL] Enabled=N, for this measurement only).
#   bench/bench_orders.sh [BUILD_DIR] [TERMINALS] [ORDERS] [ITEMS]
set -euo pipefail
build=${1:-build}
terminals=${2:-8}
orders=${3:-200}
items=${4:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tcpsrv bench_orders >/dev/null

serve() {  # label gcnt home journal(Y/N)
  local label=$1 gcnt=$2 home=$3 journal=$4 port pid
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  printf '[PARAM]\r\nPORTNO=%s\r\nGCNT=%s\r\nMaxClients=40\r\n[PORTS]\r\nLPT1=lpt1.out\r\nLPT2=lpt2.out\r\nCOM1=com1.out\r\nInitWaitMs=0\r\n[JOURNAL]\r\nEnabled=%s\r\n' \
    "$port" "$gcnt" "$journal" > "$home/tcpsrv.INI"
  printf '[VQ3/KP]\nPrintOrder=LPT1\nKPrinterType=LPT2\nKPrintList=Y\nKPrintItem=Y\nBPrinterType=COM1\nBPrintList=Y\n' > "$home/settings.ini"
  QT_QPA_PLATFORM=offscreen "$build/tcpsrv" --home "$home" --headless --start-delay 0 --settings "$home/settings.ini" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 100); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.1; done
  printf '%-10s tcpsrv journal=%s  ' "$label" "$journal"
  "$build/bench/bench_orders" "$port" "$terminals" "$orders" "$items" || true
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

sql=$(mktemp)
"$build/bench/bench_orders" --sql "$sql" "$terminals" "$orders" "$items"
n=$((terminals * orders))

for journal in Y N; do
  home=$(mktemp -d)
  serve sqlite "" "$home" "$journal"
  rm -rf "$home"
done
direct=$(mktemp -d)
cat "$here/db/sqlite/schema.sql" "$here/db/demo_data.sql" "$here/db/sqlite/demo_data.sql" | sqlite3 "$direct/db"
start=$(date +%s.%N); sqlite3 "$direct/db" < "$sql"; end=$(date +%s.%N)
python3 -c "import sys; s=float(sys.argv[2])-float(sys.argv[1]); print(f'sqlite     direct  transactions={sys.argv[3]} seconds={s:.2f} tx/s={int(sys.argv[3])/s:.0f}')" "$start" "$end" "$n"
rm -rf "$direct"

if [ -n "${TCPSRV_TEST_PG_HOST:-}" ]; then
  export PGPASSWORD=$TCPSRV_TEST_PG_PASSWORD
  pg=(psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER")
  createdb() { "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $1 WITH (FORCE)" -c "CREATE DATABASE $1"
    "${pg[@]}" -d $1 -f "$here/db/postgresql/schema.sql" -f "$here/db/demo_data.sql" -f "$here/db/postgresql/demo_data.sql" >/dev/null; }
  createdb tcpsrv_bench_orders_direct
  for journal in Y N; do
    createdb tcpsrv_bench_orders
    home=$(mktemp -d)
    serve postgresql "Provider=PostgreSQL;Data Source=$TCPSRV_TEST_PG_HOST;Port=$TCPSRV_TEST_PG_PORT;Initial Catalog=tcpsrv_bench_orders;User ID=$TCPSRV_TEST_PG_USER;Password=$TCPSRV_TEST_PG_PASSWORD" "$home" "$journal"
    rm -rf "$home"
  done
  start=$(date +%s.%N); "${pg[@]}" -d tcpsrv_bench_orders_direct -f "$sql" >/dev/null; end=$(date +%s.%N)
  python3 -c "import sys; s=float(sys.argv[2])-float(sys.argv[1]); print(f'postgresql direct  transactions={sys.argv[3]} seconds={s:.2f} tx/s={int(sys.argv[3])/s:.0f}')" "$start" "$end" "$n"
  for db in tcpsrv_bench_orders tcpsrv_bench_orders_direct; do "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)"; done
fi
rm -f "$sql"
