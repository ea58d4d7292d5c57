#!/usr/bin/env bash
# Order intake benchmark: 8 terminals x 200 ORDERB of 10 items, order ticket and both
# stations printed to port files, on the embedded SQLite database and (when TCPSRV_TEST_PG_*
# is set) on PostgreSQL; beside each, its yardstick: the same rows stored directly, one
# transaction per order, statement by statement through the server's own database layer
# (so with the same journal mode and synchronous setting: WAL, FULL on SQLite). Each server
# run is made three times: with the order intake journal and the ticket spool, with the
# journal only, and with both switched off ([JOURNAL] Enabled=N, [SPOOL] Enabled=N, for this
# measurement only). Each run also gives the CPU time per order of the server and of the
# PostgreSQL processes serving it. The last lines give tcpsrv / yardstick.
#   bench/bench_orders.sh [BUILD_DIR] [TERMINALS] [ORDERS] [ITEMS]
# TCPSRV=path/to/tcpsrv measures another build of the server; TCPSRV_BEFORE=path/to/tcpsrv adds
# an older build to the same rounds (the two take turns going first). ROUNDS (default 1): every
# run is made that many times and the figures are the medians.
set -euo pipefail
build=${1:-build}
terminals=${2:-8}
orders=${3:-200}
items=${4:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tcpsrv bench_orders >/dev/null
rounds=${ROUNDS:-1}
servers=("${TCPSRV:-$build/tcpsrv}")
names=(tcpsrv)
if [ -n "${TCPSRV_BEFORE:-}" ]; then
  servers=("$TCPSRV_BEFORE" "${servers[0]}")
  names=(before after)
fi
bench="$build/bench/bench_orders"
results=$(mktemp)

# Every build of the server once, in turns: the first of them in even rounds, the last in odd ones.
each_server() {  # round function args...
  local round=$1 f=$2 i order
  shift 2
  order=$(seq 0 $((${#servers[@]} - 1)))
  [ $((round % 2)) -eq 1 ] && order=$(seq $((${#servers[@]} - 1)) -1 0)
  for i in $order; do "$f" "${servers[$i]}" "${names[$i]}" "$@"; done
}

serve() {  # server name label gcnt home durability(journal and spool, Y/N each: YY, YN, NN)
  local server=$1 name=$2
  shift 2
  local label=$1 gcnt=$2 home=$3 journal=${4:0:1} spool=${4:1:1} port pid line
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  printf '[PARAM]\r\nPORTNO=%s\r\nGCNT=%s\r\nMaxClients=40\r\n[PORTS]\r\nLPT1=lpt1.out\r\nLPT2=lpt2.out\r\nCOM1=com1.out\r\nInitWaitMs=0\r\n[JOURNAL]\r\nEnabled=%s\r\n[SPOOL]\r\nEnabled=%s\r\n' \
    "$port" "$gcnt" "$journal" "$spool" > "$home/tcpsrv.INI"
  printf '[VQ3/KP]\nPrintOrder=LPT1\nKPrinterType=LPT2\nKPrintList=Y\nKPrintItem=Y\nBPrinterType=COM1\nBPrintList=Y\n' > "$home/settings.ini"
  QT_QPA_PLATFORM=offscreen "$server" --home "$home" --headless --start-delay 0 --settings "$home/settings.ini" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 100); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.1; done
  line=$("$bench" "$port" "$terminals" "$orders" "$items" || true)
  line="$line  $(cpu_per_order "$pid" "$label")"
  printf '%-10s %-6s journal=%s spool=%s  %s\n' "$label" "$name" "$journal" "$spool" "$line"
  echo "$label $name journal=$journal,spool=$spool $line" >> "$results"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

# CPU time of processes in microseconds (user and system, from /proc).
cpu_us() {  # pid...
  local total=0 pid f
  for pid in "$@"; do
    read -r -a f 2>/dev/null < "/proc/$pid/stat" || continue
    total=$((total + f[13] + f[14]))
  done
  echo $((total * 1000000 / $(getconf CLK_TCK)))
}

# The CPU time per order of the server and, on PostgreSQL, of the database server processes
# serving its connections: a figure the machine's other load changes far less than the rates.
cpu_per_order() {  # pid label
  local count=$((terminals * orders)) db=0
  if [ "$2" = postgresql ]; then
    db=$(cpu_us $("${pg[@]}" -d postgres -At -c "SELECT pid FROM pg_stat_activity WHERE application_name = 'tcpsrv' AND datname = '$served_db'"))
  fi
  echo "cpu/order tcpsrv=$(($(cpu_us "$1") / count))us db=$((db / count))us"
}

direct() {  # label connection
  local line
  line=$("$bench" --direct "$2" "$terminals" "$orders" "$items" || true)
  printf '%-10s direct  %s\n' "$1" "$line"
  echo "$1 direct - $line" >> "$results"
}

serve_sqlite() {  # server name durability
  local home
  home=$(mktemp -d)
  serve "$1" "$2" sqlite "" "$home" "$3"
  rm -rf "$home"
}

if [ -n "${TCPSRV_TEST_PG_HOST:-}" ]; then
  export PGPASSWORD=$TCPSRV_TEST_PG_PASSWORD
  pg=(psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER")
  # Databases of this run alone: two runs at once on one server must not share them.
  served_db=tcpsrv_bench_orders_$$
  direct_db=tcpsrv_bench_orders_direct_$$
  createdb() { "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $1 WITH (FORCE)" -c "CREATE DATABASE $1" 2>/dev/null
    "${pg[@]}" -d $1 -f "$here/db/postgresql/schema.sql" -f "$here/db/demo_data.sql" -f "$here/db/postgresql/demo_data.sql" >/dev/null; }
  pgstring() { echo "Provider=PostgreSQL;Data Source=$TCPSRV_TEST_PG_HOST;Port=$TCPSRV_TEST_PG_PORT;Initial Catalog=$1;User ID=$TCPSRV_TEST_PG_USER;Password=$TCPSRV_TEST_PG_PASSWORD"; }
  serve_postgresql() {  # server name durability
    local home
    createdb "$served_db"
    home=$(mktemp -d)
    serve "$1" "$2" postgresql "$(pgstring "$served_db")" "$home" "$3"
    rm -rf "$home"
  }
fi

for round in $(seq 1 "$rounds"); do
  for durability in YY YN NN; do each_server "$round" serve_sqlite "$durability"; done
  dir=$(mktemp -d)
  cat "$here/db/sqlite/schema.sql" "$here/db/demo_data.sql" "$here/db/sqlite/demo_data.sql" | sqlite3 "$dir/db"
  direct sqlite "Provider=SQLite;Data Source=$dir/db"
  rm -rf "$dir"

  if [ -n "${TCPSRV_TEST_PG_HOST:-}" ]; then
    for durability in YY YN NN; do each_server "$round" serve_postgresql "$durability"; done
    createdb "$direct_db"
    direct postgresql "$(pgstring "$direct_db")"
    for db in "$served_db" "$direct_db"; do "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)"; done
  fi
done

# tcpsrv / yardstick, per database, build and durability setting (medians over the rounds).
python3 - "$results" <<'PY'
import re, statistics, sys
runs, cpus = {}, {}
for line in open(sys.argv[1]):
    label, name, mode, rest = line.split(' ', 3)
    m = re.search(r'(?:orders/s|tx/s)=([\d.]+)', rest)
    runs.setdefault((label, name, mode), []).append(float(m.group(1)) if m else 0.0)
    c = re.search(r'tcpsrv=(\d+)us db=(\d+)us', rest)
    if c: cpus.setdefault((label, name, mode), []).append((int(c.group(1)), int(c.group(2))))
rates = {key: statistics.median(values) for key, values in runs.items()}
for (label, name, mode), rate in rates.items():
    yard = rates.get((label, 'direct', '-'))
    if name == 'direct' or not yard: continue
    n = len(runs[(label, name, mode)])
    cpu = cpus.get((label, name, mode), [])
    cpu = (f'  cpu/order tcpsrv {statistics.median(t for t, _ in cpu)}us'
           + (f' db {statistics.median(d for _, d in cpu)}us' if label == 'postgresql' else '')) if cpu else ''
    print(f'{label:10s} {name:6s} {mode:18s} tcpsrv {rate:.0f} orders/s / direct {yard:.0f} tx/s = ratio {rate / yard:.2f}'
          + cpu + (f'  (medians of {n})' if n > 1 else ''))
PY
rm -f "$results"
