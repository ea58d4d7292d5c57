#!/usr/bin/env bash
# Starts the local CUPS scheduler with a print queue that writes each job's document (the
# PDF that Qt sends) unchanged to a file, for the end-to-end page print test (run as root).
# Prints the environment the tests read (eval it).
set -euo pipefail
# Only the environment lines go to standard output; everything the tools print goes to stderr.
exec 3>&1 1>&2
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
  cupsd
fi
for _ in $(seq 1 30); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  sleep 1
done
# A raw queue: the document reaches the backend as it was sent.
lpadmin -p "$queue" -v "tcpsrvpdf:/" -E 2>/dev/null
cupsenable "$queue"
cupsaccept "$queue"
echo "export TCPSRV_TEST_CUPS_QUEUE=$queue" >&3
echo "export TCPSRV_TEST_CUPS_PDF_DIR=$outdir" >&3
