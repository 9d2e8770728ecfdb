#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Runs a private cupsd in the foreground for tests, everything under DIR: its
# configuration, spool, logs and a cups-pdf queue "velmor-pdf" whose PDFs land
# in DIR/out. It listens on DIR/cups.sock only. cups-pdf reads its settings
# from a fixed place, so cupsd runs in a mount namespace of its own where a
# file of DIR stands in for that place; nothing outside DIR is written.
#   private-cupsd.sh DIR       (ends with cupsd, which ends on SIGTERM)
set -eu
dir=$1
# The filters run as the user lp and must reach the spool below DIR.
chmod 755 "$dir"
mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out" "$dir/pdf-spool"
chmod 1777 "$dir/spool/tmp" "$dir/out"
cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
Sandboxing Relaxed
CONF
cat >"$dir/cups-pdf.conf" <<CONF
Out $dir/out
AnonDirName $dir/out
Spool $dir/pdf-spool
Log $dir/log
GSTmp $dir/spool/tmp
LogType 1
CONF
cp /etc/cups/mime.types /etc/cups/mime.convs "$dir/etc/" 2>/dev/null || true
exec unshare --mount --fork --kill-child=SIGTERM sh -c "
  mount --make-rprivate / &&
  mount --bind '$dir/cups-pdf.conf' /etc/cups/cups-pdf.conf &&
  exec cupsd -f -c '$dir/etc/cupsd.conf' -s '$dir/etc/cups-files.conf'"
