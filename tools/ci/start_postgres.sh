#!/usr/bin/env bash
# Starts the local PostgreSQL cluster on loopback and creates the test role and databases.
# Writes the environment the tests read to ENV_FILE (source it).
set -euo pipefail
# The environment goes to the file named by the first argument, not to a pipe: the servers
# started here would inherit the pipe and hold it open.
env_file=${1:?usage: $0 ENV_FILE}
: > "$env_file"
source "$(dirname "$0")/detached.sh"
version=$(ls /usr/lib/postgresql | sort -V | tail -n1)
if ! pg_lsclusters -h | grep -q .; then
  pg_createcluster "$version" main >/dev/null
fi
cluster=$(pg_lsclusters -h | head -n1)
cver=$(echo "$cluster" | awk '{print $1}'); cname=$(echo "$cluster" | awk '{print $2}'); port=$(echo "$cluster" | awk '{print $3}')
if ! pg_lsclusters -h | head -n1 | grep -q online; then
  detached pg_ctlcluster "$cver" "$cname" start
fi
for i in $(seq 1 30); do
  pg_isready -q -h 127.0.0.1 -p "$port" && break
  sleep 1
done
user=tcpsrv_test
pass=${TCPSRV_TEST_PG_PASSWORD:-tcpsrv_test_pw}
su postgres -c "psql -q -p $port -v ON_ERROR_STOP=1" <<SQL >/dev/null
DO \$\$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '$user') THEN
    CREATE ROLE $user LOGIN SUPERUSER PASSWORD '$pass';
  ELSE
    ALTER ROLE $user LOGIN SUPERUSER PASSWORD '$pass';
  END IF;
END \$\$;
SQL
echo "export TCPSRV_TEST_PG_HOST=127.0.0.1" >> "$env_file"
echo "export TCPSRV_TEST_PG_PORT=$port" >> "$env_file"
echo "export TCPSRV_TEST_PG_USER=$user" >> "$env_file"
echo "export TCPSRV_TEST_PG_PASSWORD=$pass" >> "$env_file"
echo "export TCPSRV_TEST_ODBC_DRIVER='PostgreSQL Unicode'" >> "$env_file"
