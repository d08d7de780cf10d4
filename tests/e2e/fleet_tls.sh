#!/usr/bin/env bash
# A fleet over a broker that speaks only TLS and lets in only its users: the recorder and
# the collector come in with the certificate authority and the user names and passwords
# from their files; a wrong password is kept out; credentials that others may read are
# refused before anything connects.
# Usage: fleet_tls.sh BIN_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/lib/harness.sh"
e2e_begin ft
. "$lib/fleet.sh"
hub=""
wrong=""
at_exit '[ -z "$wrong" ] || kill "$wrong" 2>/dev/null'
at_exit '[ -z "$hub" ] || kill "$hub" 2>/dev/null'
at_exit '"$bin/tirvatsr" --stop --dir "$work/site" >/dev/null 2>&1'

# A certificate authority of the test's own and the broker's certificate for 127.0.0.1.
cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 -subj "/CN=fleet test CA" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout broker.key -out broker.csr -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' >san
openssl x509 -req -in broker.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out broker.crt -days 2 -extfile san 2>/dev/null
touch passwords && chmod 600 passwords
mosquitto_passwd -b passwords site-a site-secret
mosquitto_passwd -b passwords collector hub-secret
chmod 644 broker.key passwords  # read by the broker as whoever it runs as
bport=$(free_port)
broker_start "$bport" "cafile $work/ca.crt" "certfile $work/broker.crt" "keyfile $work/broker.key" \
  "allow_anonymous false" "password_file $work/passwords"
db_start "$(free_port)"
url=mqtts://127.0.0.1:$bport/secure
printf 'site-a\nsite-secret\n' >site.cred
printf 'collector\nhub-secret\n' >hub.cred
printf 'collector\nwrong\n' >wrong.cred
chmod 600 site.cred hub.cred wrong.cred

set +e
chmod 644 site.cred
mkdir -p site
"$bin/tirvatsr" --dir "$work/site" --publish "$url" --site a --mqtt-ca-file ca.crt --mqtt-credentials site.cred \
  2>"$work/open.err"
rc=$?
set -e
[ $rc -eq 2 ] && grep -q "chmod 600" "$work/open.err" || fail "credentials others may read: $rc $(cat "$work/open.err")"
chmod 600 site.cred

"$bin/tirvahub" --mqtt "$url" --ca-file ca.crt --mqtt-credentials wrong.cred --db "$db" >"$work/wrong.log" 2>&1 &
wrong=$!
"$bin/tirvahub" --mqtt "$url" --ca-file ca.crt --mqtt-credentials hub.cred --db "$db" >"$work/hub.log" 2>&1 &
hub=$!
"$bin/tirvatsr" --dir "$work/site" --source sim:3 --publish "$url" --site a --mqtt-ca-file ca.crt \
  --mqtt-credentials site.cred --detach >"$work/site.log" 2>&1 || fail "start the site"
sleep 8
"$bin/tirvatsr" --stop --dir "$work/site" >>"$work/site.log" 2>&1 || fail "stop the site"
want=$(cat site/D/*.frq | wc -c | awk '{ print $1 / 6 }')
for _ in $(seq 60); do
  [ "$(sql "SELECT count(*) || ' ' || bool_and(NOT online) FROM readings, sites WHERE readings.site = 'a' AND sites.site = 'a'")" = "$want t" ] && break
  sleep 0.5
done
[ "$(sql "SELECT count(*) FROM readings WHERE site = 'a'")" = "$want" ] ||
  fail "rows $(sql "SELECT count(*) FROM readings") of $want"
[ "$want" -gt 300 ] || fail "only $want readings"
[ "$(sql "SELECT online FROM sites WHERE site = 'a'")" = f ] || fail "the site's status"
grep -q "refused the connection" "$work/wrong.log" || fail "a wrong password: $(cat "$work/wrong.log")"
echo "fleet_tls: ok"
