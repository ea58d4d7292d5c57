#!/usr/bin/env bash
# Order intake benchmark: 8 terminals x 200 ORDERB of 10 items, order ticket and both
# stations printed to port files, on the embedded SQLite database and (when TCPSRV_TEST_PG_*
# is set) on PostgreSQL; beside each, its yardstick: the same rows stored directly, one
# transaction per order, statement by statement through the server's own database layer
# (so with the same journal mode and synchronous setting: WAL, FULL on SQLite). Each server
# run is made three times: with the order intake journal and the ticket spool, with the
# journal only, and with both switched off ([JOURNAL] Enabled=N, [SPOOL] Enabled=N, for this
# measurement only). The last lines give tcpsrv / yardstick.
#   bench/bench_orders.sh [BUILD_DIR] [TERMINALS] [ORDERS] [ITEMS]
# TCPSRV=path/to/tcpsrv measures another build of the server (a before/after comparison).
set -euo pipefail
build=${1:-build}
terminals=${2:-8}
orders=${3:-200}
items=${4:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tcpsrv bench_orders >/dev/null
server=${TCPSRV:-$build/tcpsrv}
bench="$build/bench/bench_orders"
results=$(mktemp)

serve() {  # label gcnt home durability(journal and spool, Y/N each: YY, YN, NN)
  local label=$1 gcnt=$2 home=$3 journal=${4:0:1} spool=${4:1:1} port pid line
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  printf '[PARAM]\r\nPORTNO=%s\r\nGCNT=%s\r\nMaxClients=40\r\n[PORTS]\r\nLPT1=lpt1.out\r\nLPT2=lpt2.out\r\nCOM1=com1.out\r\nInitWaitMs=0\r\n[JOURNAL]\r\nEnabled=%s\r\n[SPOOL]\r\nEnabled=%s\r\n' \
    "$port" "$gcnt" "$journal" "$spool" > "$home/tcpsrv.INI"
  printf '[VQ3/KP]\nPrintOrder=LPT1\nKPrinterType=LPT2\nKPrintList=Y\nKPrintItem=Y\nBPrinterType=COM1\nBPrintList=Y\n' > "$home/settings.ini"
  QT_QPA_PLATFORM=offscreen "$server" --home "$home" --headless --start-delay 0 --settings "$home/settings.ini" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 100); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.1; done
  line=$("$bench" "$port" "$terminals" "$orders" "$items" || true)
  printf '%-10s tcpsrv journal=%s spool=%s  %s\n' "$label" "$journal" "$spool" "$line"
  echo "$label journal=$journal,spool=$spool $line" >> "$results"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

direct() {  # label connection
  local line
  line=$("$bench" --direct "$2" "$terminals" "$orders" "$items" || true)
  printf '%-10s direct  %s\n' "$1" "$line"
  echo "$1 direct $line" >> "$results"
}

for durability in YY YN NN; do
  home=$(mktemp -d)
  serve sqlite "" "$home" "$durability"
  rm -rf "$home"
done
dir=$(mktemp -d)
cat "$here/db/sqlite/schema.sql" "$here/db/demo_data.sql" "$here/db/sqlite/demo_data.sql" | sqlite3 "$dir/db"
direct sqlite "Provider=SQLite;Data Source=$dir/db"
rm -rf "$dir"

if [ -n "${TCPSRV_TEST_PG_HOST:-}" ]; then
  export PGPASSWORD=$TCPSRV_TEST_PG_PASSWORD
  pg=(psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER")
  createdb() { "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $1 WITH (FORCE)" -c "CREATE DATABASE $1" 2>/dev/null
    "${pg[@]}" -d $1 -f "$here/db/postgresql/schema.sql" -f "$here/db/demo_data.sql" -f "$here/db/postgresql/demo_data.sql" >/dev/null; }
  pgstring() { echo "Provider=PostgreSQL;Data Source=$TCPSRV_TEST_PG_HOST;Port=$TCPSRV_TEST_PG_PORT;Initial Catalog=$1;User ID=$TCPSRV_TEST_PG_USER;Password=$TCPSRV_TEST_PG_PASSWORD"; }
  for durability in YY YN NN; do
    createdb tcpsrv_bench_orders
    home=$(mktemp -d)
    serve postgresql "$(pgstring tcpsrv_bench_orders)" "$home" "$durability"
    rm -rf "$home"
  done
  createdb tcpsrv_bench_orders_direct
  direct postgresql "$(pgstring tcpsrv_bench_orders_direct)"
  for db in tcpsrv_bench_orders tcpsrv_bench_orders_direct; do "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)"; done
fi

# tcpsrv / yardstick, per database and durability setting.
python3 - "$results" <<'PY'
import re, sys
rates = {}
for line in open(sys.argv[1]):
    label, mode, rest = line.split(' ', 2)
    m = re.search(r'(?:orders/s|tx/s)=([\d.]+)', rest)
    rates[(label, mode)] = float(m.group(1)) if m else 0.0
for (label, mode), rate in rates.items():
    yard = rates.get((label, 'direct'))
    if mode == 'direct' or not yard: continue
    print(f'{label:10s} {mode:18s} tcpsrv {rate:.0f} orders/s / direct {yard:.0f} tx/s = ratio {rate / yard:.2f}')
PY
rm -f "$results"
