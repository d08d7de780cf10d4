# Shared by the scripts that scrape tirvatsr --metrics: a free loopback port, and a real
# Prometheus server of the script's own in $work that scrapes a port every second.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
prometheus_start() {  # target port, API port: the server's pid in $server, its log in $work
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
}
