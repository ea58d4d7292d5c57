#!/usr/bin/env bash
# Master-data benchmark: DDMENU, UPDDAT and DLMENU of a menu of ITEMS items through tcpsrv,
# beside the database's own client dumping and loading the same eight menu tables. On the
# embedded SQLite database and (when TCPSRV_TEST_PG_* is set) on PostgreSQL.
#   bench/masterdata_bench.sh [BUILD_DIR] [ITEMS]
# 500000 items make an export file of about 50 MB (the server's memory should stay flat).
set -euo pipefail
build=${1:-build}
items=${2:-10000}
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tcpsrv bench_masterdata >/dev/null
client="$build/bench/bench_masterdata"
tables="MENUTYPE MENUITEM MENUNOTE MATLIST MATUSAGE SHIFT xxCODETYPE xxCODE"

now() { date +%s.%N; }
since() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$(now)"; }
ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / max(float(sys.argv[2]), 1e-6):.2f}')" "$1" "$2"; }
hwm() { awk '/VmHWM/ {print $2 " " $3}' "/proc/$pid/status"; }

start_server() {
  home=$(mktemp -d)
  mkdir -p "$home/c/EXPORT" "$home/c/IN"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  printf '[PARAM]\r\nPORTNO=%s\r\nGCNT=%s\r\n[PATHMAP]\r\nC:=%s\r\n' "$port" "$1" "$home/c" > "$home/tcpsrv.INI"
  QT_QPA_PLATFORM=offscreen "$build/tcpsrv" --home "$home" --headless --start-delay 0 --settings "$home/settings.ini" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 200); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.1; done
}
stop_server() { kill "$pid"; wait "$pid" 2>/dev/null || true; rm -rf "$home"; }

# One request; prints its line with the peak memory so far and sets $took.
request() {
  local label=$1 line
  line=$("$client" "$port" "$2")
  took=$(sed -E 's/^seconds=([0-9.]+).*/\1/' <<<"$line")
  echo "  $label: $line, server peak RSS $(hwm)"
}

# The three requests against the native dump ($1 seconds), load ($2) and item query ($3).
run_requests() {
  request DDMENU "VQ35DDMENU00DDMENUC:\\EXPORT,N"
  local export=$took size
  size=$(stat -c %s "$home/c/EXPORT/DDMENU.txt")
  echo "    export file $size bytes; ratio to the native dump $(ratio "$export" "$1")"
  cp "$home/c/EXPORT/DDMENU.txt" "$home/c/IN/DDMENU.txt"
  request UPDDAT "VQ35UPDDAT00UPDDATC:\\IN\\DDMENU.txt"
  echo "    ratio to the native load $(ratio "$took" "$2")"
  request DLMENU "VQ35DLMENU00"
  echo "    ratio to the native item query $(ratio "$took" "$3")"
}

echo "sqlite ($items items)"
start_server ""
db="$home/data/tcpsrv.db"
sqlite3 "$db" <<SQL
DELETE FROM MENUTYPE; DELETE FROM MENUITEM;
INSERT INTO MENUTYPE (TypeNo, TypeName, Price1Cap, Price2Cap, Price3Cap, Discount, Remark)
  WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100)
  SELECT x, '類別 ' || x, '例', '中', '大', 0, '' FROM c;
INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, ItemCode, ItemType, Price1, Price2, Price3, KPType, OpenCode, ImgFile, Remark)
  WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < $items)
  SELECT x % 100 + 1, x, '品項 ' || x || ', Chef''s', 'C' || x, 'NM', x * 1.5, x, NULL, 'K' || (x % 3), '', '', NULL FROM c;
SQL
dump=$(mktemp)
start=$(now); sqlite3 "$db" ".dump $tables" > "$dump"; native_dump=$(since "$start")
copy=$(mktemp -u); start=$(now); sqlite3 "$copy" < "$dump"; native_load=$(since "$start"); rm -f "$copy"
start=$(now); sqlite3 -separator $'\t' "$db" "select t.TypeNo, TypeName, ItemNo, ItemName, Price1Cap, Price1, KPType, ItemType, ItemCode from MenuType t join MenuItem i on i.TypeNo = t.TypeNo order by t.TypeNo, ItemNo" > /dev/null; native_query=$(since "$start")
echo "  native: dump ${native_dump}s ($(stat -c %s "$dump") bytes), load ${native_load}s, item query ${native_query}s"
run_requests "$native_dump" "$native_load" "$native_query"
rm -f "$dump"
stop_server

if [ -n "${TCPSRV_TEST_PG_HOST:-}" ]; then
  echo "postgresql ($items items)"
  export PGPASSWORD=$TCPSRV_TEST_PG_PASSWORD
  pg=(psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER")
  pgdb=tcpsrv_bench_masterdata
  "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $pgdb WITH (FORCE)" -c "CREATE DATABASE $pgdb"
  "${pg[@]}" -d $pgdb -f "$here/db/postgresql/schema.sql" -f "$here/db/demo_data.sql" -f "$here/db/postgresql/demo_data.sql" >/dev/null
  "${pg[@]}" -d $pgdb <<SQL
DELETE FROM MENUTYPE; DELETE FROM MENUITEM;
INSERT INTO MENUTYPE SELECT x, '類別 ' || x, '例', '中', '大', 0, '' FROM generate_series(1, 100) AS x;
INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, ItemCode, ItemType, Price1, Price2, Price3, KPType, OpenCode, ImgFile, Remark)
  SELECT x % 100 + 1, x, '品項 ' || x || ', Chef''s', 'C' || x, 'NM', x * 1.5, x, NULL, 'K' || (x % 3), '', '', NULL
  FROM generate_series(1, $items) AS x;
ANALYZE;
SQL
  start_server "Provider=PostgreSQL;Data Source=$TCPSRV_TEST_PG_HOST;Port=$TCPSRV_TEST_PG_PORT;Initial Catalog=$pgdb;User ID=$TCPSRV_TEST_PG_USER;Password=$TCPSRV_TEST_PG_PASSWORD"
  dump=$(mktemp)
  tableArgs=(); for t in $tables; do tableArgs+=(-t "$(tr 'A-Z' 'a-z' <<<"$t")"); done
  pgdump=(pg_dump -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER")
  start=$(now); "${pgdump[@]}" -a "${tableArgs[@]}" $pgdb > "$dump"; native_dump=$(since "$start")
  start=$(now)
  "${pg[@]}" -d $pgdb -1 -c "TRUNCATE $(tr ' ' ',' <<<"$tables")" -f "$dump" >/dev/null
  native_load=$(since "$start")
  start=$(now); "${pg[@]}" -d $pgdb -c "COPY (select t.TypeNo, TypeName, ItemNo, ItemName, Price1Cap, Price1, KPType, ItemType, ItemCode from MenuType t join MenuItem i on i.TypeNo = t.TypeNo order by t.TypeNo, ItemNo) TO STDOUT" > /dev/null; native_query=$(since "$start")
  echo "  native: pg_dump ${native_dump}s ($(stat -c %s "$dump") bytes), psql load ${native_load}s, item query ${native_query}s"
  run_requests "$native_dump" "$native_load" "$native_query"
  rm -f "$dump"
  stop_server
  "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $pgdb WITH (FORCE)"
fi
