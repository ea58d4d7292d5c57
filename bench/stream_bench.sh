#!/usr/bin/env bash
# Streaming benchmark: one SELECT of 1,000,000 rows (text, numbers, dates, nulls) through
# tcpsrv, against the database's own client writing the same rows as TAB-separated text to
# /dev/null; small SELECTs from a second client run during the stream. On the embedded
# SQLite database and (when TCPSRV_TEST_PG_* is set) on PostgreSQL.
#   bench/stream_bench.sh [BUILD_DIR] [ROWS]
set -euo pipefail
build=${1:-build}
rows=${2:-1000000}
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tcpsrv bench_stream >/dev/null
client="$build/bench/bench_stream"

columns="n, label, amount, d, note"
select="select $columns from bench_rows order by n"
# A small lookup on a small table, so the probe measures waiting, not a scan of the big one.
small="select ParamID, ParamValue from xxPARAM where ParamID = 'OPDATE'"

seconds() { python3 -c 'import sys; print(f"{float(sys.argv[1]):.3f}")' "$1"; }
now() { date +%s.%N; }

# Starts tcpsrv on a fresh home with the given GCNT; sets $home, $port, $pid.
start_server() {
  home=$(mktemp -d)
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  printf '[PARAM]\r\nPORTNO=%s\r\nGCNT=%s\r\n' "$port" "$1" > "$home/tcpsrv.INI"
  QT_QPA_PLATFORM=offscreen "$build/tcpsrv" --home "$home" --headless --start-delay 0 --settings "$home/settings.ini" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 200); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.1; done
}

stop_server() { kill "$pid"; wait "$pid" 2>/dev/null || true; rm -rf "$home"; }

# Runs the streaming client; prints its line and the comparison.
compare() {
  local label=$1 native=$2 result server ratio hwm
  result=$("$client" "$port" "$select" "$small")
  server=$(sed -E 's/.*stream_seconds=([0-9.]+).*/\1/' <<<"$result")
  hwm=$(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status")
  ratio=$(python3 -c 'import sys; print(f"{float(sys.argv[1]) / float(sys.argv[2]):.2f}")' "$server" "$native")
  echo "$label: tcpsrv ${server}s, native client $(seconds "$native")s, ratio $ratio, server peak RSS $hwm"
  echo "  $result"
}

# SQLite: the embedded database, with the rows added by the sqlite3 client.
start_server ""
db="$home/data/tcpsrv.db"
sqlite3 "$db" <<SQL
CREATE TABLE bench_rows (n INTEGER, label VARCHAR(40), amount NUMERIC(12,2), d DATETIME, note VARCHAR(40));
INSERT INTO bench_rows WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < $rows)
  SELECT x, '品項 ' || x, x * 1.25, printf('2025/01/%02d %02d:%02d:00', x % 28 + 1, x % 24, x % 60),
         CASE WHEN x % 3 = 0 THEN NULL ELSE 'note ' || x END FROM c;
SQL
start=$(now); sqlite3 -separator $'\t' "$db" "$select" > /dev/null; native=$(python3 -c "print($(now) - $start)")
compare "sqlite ($rows rows)" "$native"
stop_server

if [ -n "${TCPSRV_TEST_PG_HOST:-}" ]; then
  export PGPASSWORD=$TCPSRV_TEST_PG_PASSWORD
  pg=(psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER")
  pgdb=tcpsrv_bench_stream
  "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $pgdb WITH (FORCE)" -c "CREATE DATABASE $pgdb"
  "${pg[@]}" -d $pgdb -f "$here/db/postgresql/schema.sql" -f "$here/db/demo_data.sql" -f "$here/db/postgresql/demo_data.sql" >/dev/null
  "${pg[@]}" -d $pgdb <<SQL
CREATE TABLE bench_rows (n integer, label varchar(40), amount numeric(12,2), d timestamp(0), note varchar(40));
INSERT INTO bench_rows SELECT x, '品項 ' || x, x * 1.25,
       timestamp '2025-01-01' + ((x % 28) || ' days')::interval + ((x % 24) || ' hours')::interval,
       CASE WHEN x % 3 = 0 THEN NULL ELSE 'note ' || x END FROM generate_series(1, $rows) AS x;
ANALYZE bench_rows;
SQL
  start_server "Provider=PostgreSQL;Data Source=$TCPSRV_TEST_PG_HOST;Port=$TCPSRV_TEST_PG_PORT;Initial Catalog=$pgdb;User ID=$TCPSRV_TEST_PG_USER;Password=$TCPSRV_TEST_PG_PASSWORD"
  start=$(now); "${pg[@]}" -d $pgdb -c "COPY ($select) TO STDOUT" > /dev/null; native=$(python3 -c "print($(now) - $start)")
  compare "postgresql ($rows rows)" "$native"
  stop_server
  "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $pgdb WITH (FORCE)"
fi
