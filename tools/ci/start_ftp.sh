#!/usr/bin/env bash
# Starts a vsftpd on loopback with a local test user whose FTP root is a folder the tests can
# reach directly (run as root). Writes the environment the tests read to ENV_FILE (source it).
set -euo pipefail
# The environment goes to the file named by the first argument, not to a pipe: the server
# started here would inherit the pipe and hold it open.
env_file=${1:?usage: $0 ENV_FILE}
: > "$env_file"
source "$(dirname "$0")/detached.sh"
state=/var/tmp/tcpsrv-ftp
root=$state/root
# Upper case: FTPGET upper-cases the user name and password it is given.
user=TCPSRVFTP
pass=${TCPSRV_TEST_FTP_PASSWORD:-TCPSRV_FTP_PW}
mkdir -p "$state" "$root" /var/run/vsftpd/empty

# The test user: no shell, its own PAM service, so nothing else on the machine changes.
if ! id "$user" >/dev/null 2>&1; then
  useradd --badname --system --home-dir "$root" --no-create-home --shell /usr/sbin/nologin "$user"
fi
echo "$user:$pass" | chpasswd
chown "$user" "$root"
chmod 0777 "$root"
cat > /etc/pam.d/tcpsrv-ftp <<'PAM'
auth    required pam_unix.so nodelay
account required pam_unix.so
session required pam_permit.so
PAM

greets() {  # the server on port $1 answers with its 220 greeting
  timeout 3 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1 && head -c 3 <&3" 2>/dev/null | grep -q '^220'
}

port=$(cat "$state/port" 2>/dev/null || true)
if [ -z "$port" ] || ! greets "$port"; then
  port=
  for p in $(seq 2121 2199); do
    if [ -z "$(ss -ltnH "sport = :$p")" ]; then port=$p; break; fi
  done
  [ -n "$port" ] || { echo "start_ftp.sh: no free port in 2121-2199" >&2; exit 1; }
  cat > "$state/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=YES
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
chroot_local_user=YES
allow_writeable_chroot=YES
pam_service_name=tcpsrv-ftp
userlist_enable=NO
check_shell=NO
delay_failed_login=0
pasv_enable=YES
port_enable=YES
connect_from_port_20=NO
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
secure_chroot_dir=/var/run/vsftpd/empty
xferlog_enable=YES
vsftpd_log_file=$state/vsftpd.log
CONF
  detached /usr/sbin/vsftpd "$state/vsftpd.conf"
  for _ in $(seq 1 30); do
    greets "$port" && break
    sleep 0.5
  done
  greets "$port" || { echo "start_ftp.sh: vsftpd does not answer on port $port" >&2; exit 1; }
  echo "$port" > "$state/port"
fi
echo "export TCPSRV_TEST_FTP_HOST=127.0.0.1" >> "$env_file"
echo "export TCPSRV_TEST_FTP_PORT=$port" >> "$env_file"
echo "export TCPSRV_TEST_FTP_USER=$user" >> "$env_file"
echo "export TCPSRV_TEST_FTP_PASSWORD=$pass" >> "$env_file"
echo "export TCPSRV_TEST_FTP_ROOT=$root" >> "$env_file"
