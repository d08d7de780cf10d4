# Shared by the fleet scripts: a mosquitto broker and a PostgreSQL server of the script's
# own in $work, on free loopback ports. PostgreSQL refuses to run as root, so under root
# the cluster belongs to nobody.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
as_db_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi
}
broker_start() {  # port: the broker's pid in $broker
  cat >"$work/mosquitto.conf" <<CONF
listener $1 127.0.0.1
allow_anonymous true
persistence false
user $(id -un)
CONF
  mosquitto -c "$work/mosquitto.conf" >"$work/mosquitto.log" 2>&1 &
  broker=$!
  for _ in $(seq 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $1), 1)" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: mosquitto did not start: $(cat "$work/mosquitto.log")" >&2
  return 1
}
broker_stop() { kill "$broker" 2>/dev/null && wait "$broker" 2>/dev/null || true; }
db_start() {  # port: a cluster in $work/pg, user tirva, its conninfo in $db
  mkdir -p "$work/pg"
  [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$work/pg"
  as_db_user "$pg_bin/initdb" -D "$work/pg/data" -U tirva --auth=trust -E UTF8 >"$work/initdb.log" 2>&1 ||
    { echo "FAIL: initdb: $(cat "$work/initdb.log")" >&2; return 1; }
  db_restart "$1"
}
db_restart() {  # port: the cluster of db_start again
  as_db_user "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$1 -c unix_socket_directories=$work/pg -c fsync=on" start \
    >"$work/pg_ctl.log" 2>&1 || { echo "FAIL: pg_ctl: $(cat "$work/pg_ctl.log" "$work/pg/log")" >&2; return 1; }
  db="host=127.0.0.1 port=$1 user=tirva dbname=postgres"
}
db_stop() { as_db_user "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null 2>&1 || true; }
sql() { psql "$db" -XAtq -v ON_ERROR_STOP=1 -c "$1"; }
