#!/usr/bin/env bash
# Streaming benchmark: one SELECT of 1,000,000 rows (text, numbers, dates, nulls) through
# tcpsrv against the database's own client writing the same rows as TAB-separated text to
# /dev/null (sqlite3; psql COPY), while a second client sends a small SELECT every 20 ms.
# On the embedded SQLite database and (when TCPSRV_TEST_PG_* is set) on PostgreSQL.
# Each round runs the client and every server once; the figures are medians over the rounds,
# and the small SELECTs also as p50/p99 of all rounds' probes together.
#   bench/stream_bench.sh [BUILD_DIR] [ROWS]
# Environment: TCPSRV=path of the server to measure (default BUILD_DIR/tcpsrv);
# TCPSRV_BEFORE=path of an older build measured in the same rounds; ROUNDS (default 3).
set -euo pipefail
build=${1:-build}
rows=${2:-1000000}
rounds=${ROUNDS:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tcpsrv bench_stream >/dev/null
client="$build/bench/bench_stream"
servers=("${TCPSRV:-$build/tcpsrv}")
names=(after)
if [ -n "${TCPSRV_BEFORE:-}" ]; then
  servers=("$TCPSRV_BEFORE" "${servers[0]}")
  names=(before after)
fi

columns="n, label, amount, d, note"
select="select $columns from bench_rows order by n"
# A small lookup on a small table, so the probe measures waiting, not a scan of the big one.
small="select ParamID, ParamValue from xxPARAM where ParamID = 'OPDATE'"

# p50, p99 and the largest of the probe times in a file, with their number.
pooled() { sort -g "$1" | awk '{v[NR]=$1} END {printf "%d probes, p50 %.2f ms p99 %.2f ms max %.2f ms", NR, v[int((NR+1)*0.50)], v[int(NR*0.99+0.5)], v[NR]}'; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ratio() { python3 -c 'import sys; print(f"{float(sys.argv[1]) / float(sys.argv[2]):.2f}")' "$1" "$2"; }
field() { sed -E "s/.*$1=([0-9.?]+).*/\1/" <<<"$2"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
# CPU seconds (user + system) the process has used so far.
cpu() { awk -v hz="$(getconf CLK_TCK)" '{printf "%.3f", ($14 + $15) / hz}' "/proc/$1/stat"; }

homes=() pids=() ports=()
# Starts every server with the given GCNT on a home of its own.
start_servers() {
  homes=() pids=() ports=()
  for server in "${servers[@]}"; do
    local home port
    home=$(mktemp -d)
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    printf '[PARAM]\r\nPORTNO=%s\r\nGCNT=%s\r\n' "$port" "$1" > "$home/tcpsrv.INI"
    QT_QPA_PLATFORM=offscreen "$server" --home "$home" --headless --start-delay 0 --settings "$home/settings.ini" 2>"$home/console" &
    pids+=($!) homes+=("$home") ports+=("$port")
    for _ in $(seq 1 300); do grep -q "Listening to port: $port" "$home/console" && break; sleep 0.1; done
  done
}

stop_servers() {
  for i in "${!pids[@]}"; do kill "${pids[$i]}"; wait "${pids[$i]}" 2>/dev/null || true; rm -rf "${homes[$i]}"; done
}

# Runs the rounds: the native command (a bash array name), then each server's stream.
measure() {
  local label=$1 native_cmd=$2[@] r i start result
  local -a native=() stream probe50 probe99 records cpus order
  local probes_dir; probes_dir=$(mktemp -d)
  for i in "${!servers[@]}"; do stream[$i]="" probe50[$i]="" probe99[$i]="" cpus[$i]=""; done
  echo "$label: load average before $(load)"
  for r in $(seq 1 "$rounds"); do
    start=$EPOCHREALTIME; "${!native_cmd}" > /dev/null; native+=("$(python3 -c "print($EPOCHREALTIME - $start)")")
    # The servers take turns going first.
    order=("${!servers[@]}")
    if [ $((r % 2)) -eq 0 ]; then order=($(printf '%s\n' "${order[@]}" | tac)); fi
    for i in "${order[@]}"; do
      local before_cpu; before_cpu=$(cpu "${pids[$i]}")
      result=$(BENCH_STREAM_PROBES="$probes_dir/$i" "$client" "${ports[$i]}" "$select" "$small")
      cpus[$i]+=" $(python3 -c "print($(cpu "${pids[$i]}") - $before_cpu)")"
      stream[$i]+=" $(field stream_seconds "$result")"
      probe50[$i]+=" $(field probe_p50_ms "$result")"
      probe99[$i]+=" $(field probe_p99_ms "$result")"
      records[$i]=$(field records "$result")
      echo "  round $r ${names[$i]}: $result server_cpu_seconds=${cpus[$i]##* }"
    done
  done
  local native_med; native_med=$(median "${native[@]}")
  printf '  native client: %.3fs (median of %s)\n' "$native_med" "$rounds"
  for i in "${!servers[@]}"; do
    # shellcheck disable=SC2086
    local s; s=$(median ${stream[$i]})
    # shellcheck disable=SC2086
    echo "  ${names[$i]} (${servers[$i]}): stream ${s}s, stream/CLI $(ratio "$s" "$native_med"), records ${records[$i]}," \
         "server CPU $(median ${cpus[$i]})s," \
         "small SELECT p50 $(median ${probe50[$i]}) ms p99 $(median ${probe99[$i]}) ms" \
         "(all probes together: $(pooled "$probes_dir/$i"))," \
         "peak RSS $(awk '/VmHWM/ {print $2, $3}' "/proc/${pids[$i]}/status")"
  done
  rm -rf "$probes_dir"
  echo "$label: load average after $(load)"
}

# SQLite: the embedded database the first server creates, with the rows added by the sqlite3
# client; every server then opens that file.
servers_all=("${servers[@]}")
servers=("${servers_all[0]}")
start_servers ""
db=$(mktemp -d)/tcpsrv.db
kill "${pids[0]}"; wait "${pids[0]}" || true
cp "${homes[0]}/data/tcpsrv.db" "$db"
rm -rf "${homes[0]}"
servers=("${servers_all[@]}")
sqlite3 "$db" <<SQL
CREATE TABLE bench_rows (n INTEGER, label VARCHAR(40), amount NUMERIC(12,2), d DATETIME, note VARCHAR(40));
INSERT INTO bench_rows WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < $rows)
  SELECT x, '品項 ' || x, x * 1.25, printf('2025/01/%02d %02d:%02d:00', x % 28 + 1, x % 24, x % 60),
         CASE WHEN x % 3 = 0 THEN NULL ELSE 'note ' || x END FROM c;
SQL
start_servers "Provider=SQLite;Data Source=$db"
sqlite_native=(sqlite3 -separator $'\t' "$db" "$select")
measure "sqlite ($rows rows)" sqlite_native
stop_servers
rm -rf "$(dirname "$db")"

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
  start_servers "Provider=PostgreSQL;Data Source=$TCPSRV_TEST_PG_HOST;Port=$TCPSRV_TEST_PG_PORT;Initial Catalog=$pgdb;User ID=$TCPSRV_TEST_PG_USER;Password=$TCPSRV_TEST_PG_PASSWORD"
  pg_native=("${pg[@]}" -d $pgdb -c "COPY ($select) TO STDOUT")
  measure "postgresql ($rows rows)" pg_native
  stop_servers
  "${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $pgdb WITH (FORCE)"
fi
