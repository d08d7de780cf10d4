# Shared by the fleet scripts, sourced after harness.sh and e2e_begin: a mosquitto broker
# and a PostgreSQL server of the script's own in $work, on free loopback ports, stopped
# when the script ends; the logs' last lines shown when it failed. PostgreSQL refuses to
# run as root, so under root the cluster belongs to nobody.
chmod 755 "$work"
broker=""
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
as_db_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi
}
broker_listening() { python3 -c "import socket; socket.create_connection(('127.0.0.1', $1), 1)" 2>/dev/null; }
broker_start() {  # port [configuration lines, anonymous clients by default]: the pid in $broker
  local lines=("${@:2}")
  [ ${#lines[@]} -gt 0 ] || lines=("allow_anonymous true")
  { echo "listener $1 127.0.0.1"; printf '%s\n' "${lines[@]}" "persistence false" "user $(id -un)"; } >"$work/mosquitto.conf"
  mosquitto -c "$work/mosquitto.conf" >"$work/mosquitto.log" 2>&1 &
  broker=$!
  wait_until 10 broker_listening "$1" || fail "mosquitto did not start: $(cat "$work/mosquitto.log")"
}
broker_stop() { [ -z "$broker" ] || { kill "$broker" 2>/dev/null && wait "$broker" 2>/dev/null; } || true; }
db_start() {  # port: a cluster in $work/pg, user tirva, its conninfo in $db
  mkdir -p "$work/pg"
  [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$work/pg"
  as_db_user "$pg_bin/initdb" -D "$work/pg/data" -U tirva --auth=trust -E UTF8 >"$work/initdb.log" 2>&1 ||
    fail "initdb: $(cat "$work/initdb.log")"
  db_restart "$1"
}
db_restart() {  # port: the cluster of db_start again
  as_db_user "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$1 -c unix_socket_directories=$work/pg -c fsync=on" start \
    >"$work/pg_ctl.log" 2>&1 || fail "pg_ctl: $(cat "$work/pg_ctl.log" "$work/pg/log")"
  db="host=127.0.0.1 port=$1 user=tirva dbname=postgres"
}
db_stop() { as_db_user "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null 2>&1 || true; }
sql() { psql "$db" -XAtq -v ON_ERROR_STOP=1 -c "$1"; }
fleet_logs() { [ "$e2e_status" -eq 0 ] || tail -n 20 "$work"/*.log >&2; }
at_exit 'broker_stop; db_stop; fleet_logs'
