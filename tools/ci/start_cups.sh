#!/usr/bin/env bash
# Starts the local CUPS scheduler with a print queue that writes each job's document (the
# PDF that Qt sends) unchanged to a file, for the end-to-end page print test (run as root).
# Writes the environment the tests read to ENV_FILE (source it).
set -euo pipefail
# The environment goes to the file named by the first argument, not to a pipe: the servers
# started here would inherit the pipe and hold it open.
env_file=${1:?usage: $0 ENV_FILE}
: > "$env_file"
source "$(dirname "$0")/detached.sh"
queue=TCPSRV_PDF
outdir=/var/tmp/tcpsrv-cups-pdf
mkdir -p "$outdir"
chmod 1777 "$outdir"
# A backend of our own: "tcpsrvpdf:/" copies the job to $outdir/job-<id>.pdf and its title
# (the document name the spooler lists) to job-<id>.title. Mode 0700
# makes CUPS run it as root, so it can write wherever the folder is.
backend=/usr/lib/cups/backend/tcpsrvpdf
cat > "$backend" <<BACKEND
#!/bin/sh
if [ \$# -eq 0 ]; then
  echo 'file tcpsrvpdf "Unknown" "tcpsrv test: jobs as files"'
  exit 0
fi
printf '%s' "\$3" > "$outdir/job-\$1.title"
if [ -n "\$6" ]; then cat "\$6"; else cat; fi > "$outdir/job-\$1.tmp" && mv "$outdir/job-\$1.tmp" "$outdir/job-\$1.pdf"
BACKEND
chmod 0700 "$backend"
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  detached cupsd
fi
for _ in $(seq 1 30); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  sleep 1
done
# A raw queue: the document reaches the backend as it was sent.
lpadmin -p "$queue" -v "tcpsrvpdf:/" -E 2>/dev/null
cupsenable "$queue"
cupsaccept "$queue"
echo "export TCPSRV_TEST_CUPS_QUEUE=$queue" >> "$env_file"
echo "export TCPSRV_TEST_CUPS_PDF_DIR=$outdir" >> "$env_file"
