# Shared by the scripts that scrape tirvatsr --metrics (after harness.sh): a real
# Prometheus server of the script's own in $work that scrapes a port every second, ended
# with the script; a failed script shows the end of its log.
prometheus_start() {  # target port, API port: the server's pid in $server, its log in $work
  need prometheus
  cat >"$work/prometheus.yml" <<YML
global:
  scrape_interval: 1s
  evaluation_interval: 1s
scrape_configs:
  - job_name: tirva
    static_configs:
      - targets: ['127.0.0.1:$1']
YML
  prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
    --web.listen-address="127.0.0.1:$2" >"$work/prometheus.log" 2>&1 &
  server=$!
  at_exit 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null'
  at_exit '[ "$e2e_status" = 0 ] || tail -5 "$work/prometheus.log" >&2'
}
