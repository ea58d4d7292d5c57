#!/usr/bin/env bash
# Bound statement benchmark on PostgreSQL (TCPSRV_TEST_PG_* must be set): the statements an
# ORDERB request runs when it opens an order, with their values apart (prepared once per
# connection) against the same statements with the literals written in, on one connection of
# a fresh database. See bench/bench_bound.cpp for the figures it prints.
#   bench/bound_bench.sh [BUILD_DIR] [ORDERS] [ITEMS] [ROUNDS]
set -euo pipefail
build=${1:-build}
orders=${2:-5000}
items=${3:-10}
rounds=${4:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target bench_bound >/dev/null
export PGPASSWORD=$TCPSRV_TEST_PG_PASSWORD
pg=(psql -q -h "$TCPSRV_TEST_PG_HOST" -p "$TCPSRV_TEST_PG_PORT" -U "$TCPSRV_TEST_PG_USER")
db=tcpsrv_bench_bound_$$
"${pg[@]}" -d postgres -c "CREATE DATABASE $db"
trap '"${pg[@]}" -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)"' EXIT
"${pg[@]}" -d "$db" -f "$here/db/postgresql/schema.sql" -f "$here/db/demo_data.sql" -f "$here/db/postgresql/demo_data.sql" >/dev/null
"$build/bench/bench_bound" "Provider=PostgreSQL;Data Source=$TCPSRV_TEST_PG_HOST;Port=$TCPSRV_TEST_PG_PORT;Initial Catalog=$db;User ID=$TCPSRV_TEST_PG_USER;Password=$TCPSRV_TEST_PG_PASSWORD" \
  "$orders" "$items" "$rounds"
