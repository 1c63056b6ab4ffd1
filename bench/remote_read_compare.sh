#!/bin/bash
# Reads a document of MB megabytes (100 by default) from apache2 on loopback through the resolver
# chain (qoio_remote_read) and with `curl -o /dev/null`, RUNS times each (3 by default), and prints
# the best wall time and the peak resident memory of each with the ratios ours / curl. A second,
# smaller document shows that memory does not grow with the file's size.
# apache2 runs from a private configuration in a temporary folder and is stopped by its own pid.
set -euo pipefail
MB=${1:-100}
RUNS=${2:-3}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}
if [ ! -x "$BUILD/bench/qoio_remote_read" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j2 --target qoio_remote_read >/dev/null
fi
for tool in /usr/sbin/apache2 /usr/bin/curl /usr/bin/time; do
  [ -x "$tool" ] || { echo "$tool is not installed" >&2; exit 1; }
done
unset http_proxy https_proxy all_proxy no_proxy

DIR=$(mktemp -d /tmp/qo-remote-bench-XXXXXX)
chmod 755 "$DIR"
mkdir -p "$DIR/www" "$DIR/run"
APACHE_PID=
cleanup() {
  if [ -n "$APACHE_PID" ]; then
    kill "$APACHE_PID" 2>/dev/null || true
    wait "$APACHE_PID" 2>/dev/null || true
  fi
  rm -rf "$DIR"
}
trap cleanup EXIT

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
M=/usr/lib/apache2/modules
cat > "$DIR/httpd.conf" <<EOF
ServerRoot $DIR
DefaultRuntimeDir $DIR/run
PidFile $DIR/run/httpd.pid
Mutex file:$DIR/run
ServerName 127.0.0.1
Listen 127.0.0.1:$PORT
LoadModule mpm_event_module $M/mod_mpm_event.so
LoadModule authz_core_module $M/mod_authz_core.so
User www-data
Group www-data
ErrorLog $DIR/error.log
DocumentRoot $DIR/www
<Directory $DIR/www>
  Require all granted
</Directory>
EOF

python3 - "$DIR/www/big.xml" "$MB" "$DIR/www/small.xml" <<'EOF'
import sys
def write(path, mb):
    row = b'  <item id="%08d">some text of an ontology document, with an &amp; and a tab\t</item>\n'
    with open(path, "wb") as out:
        out.write(b'<?xml version="1.0" encoding="UTF-8"?>\n<items>\n')
        n, size = 0, 0
        while size < mb * 1024 * 1024:
            line = row % n
            out.write(line)
            size += len(line)
            n += 1
        out.write(b"</items>\n")
write(sys.argv[1], int(sys.argv[2]))
write(sys.argv[3], max(1, int(sys.argv[2]) // 10))
EOF
chmod 644 "$DIR/www/"*.xml

/usr/sbin/apache2 -f "$DIR/httpd.conf" -DFOREGROUND >"$DIR/out.log" 2>&1 &
APACHE_PID=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$PORT/small.xml" && break
  sleep 0.05
done

# best wall seconds and its peak KB over RUNS runs of a command
best() {
  local best_t= best_m=
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f "%e %M" -o "$DIR/t" "$@" >/dev/null
    read -r t m <"$DIR/t"
    if [ -z "$best_t" ] || awk "BEGIN{exit !($t < $best_t)}"; then best_t=$t; best_m=$m; fi
  done
  echo "$best_t $best_m"
}

URL="http://127.0.0.1:$PORT/big.xml"
SMALL="http://127.0.0.1:$PORT/small.xml"
got=$("$BUILD/bench/qoio_remote_read" "$URL")
[ "$got" = "$(stat -c %s "$DIR/www/big.xml")" ] || { echo "read $got bytes, not the whole document" >&2; exit 1; }
read -r ours_t ours_m < <(best "$BUILD/bench/qoio_remote_read" "$URL")
read -r curl_t curl_m < <(best /usr/bin/curl -s -o /dev/null "$URL")
read -r small_t small_m < <(best "$BUILD/bench/qoio_remote_read" "$SMALL")
echo "document: $MB MB over loopback from apache2, best of $RUNS"
printf "%-22s %8s s %9s KB\n" "qoio_remote_read" "$ours_t" "$ours_m" "curl -o /dev/null" "$curl_t" "$curl_m"
printf "%-22s %8s s %9s KB\n" "qoio_remote_read 1/10" "$small_t" "$small_m"
awk -v a="$ours_t" -v b="$curl_t" 'BEGIN{ if (b > 0) printf "time ratio ours / curl: %.2f\n", a / b }'
awk -v a="$ours_m" -v b="$small_m" 'BEGIN{ if (b > 0) printf "memory ratio full / tenth: %.2f\n", a / b }'
