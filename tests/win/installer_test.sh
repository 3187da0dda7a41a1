#!/usr/bin/env bash
# Runs installer_test under Wine against packages made for a demo service of
# its own: starts the service on a free port, builds this release's installer
# and a next one (other web pages) with scripts/dist, hands them to the test
# program and ends the service on every way out.
#
#   installer_test.sh TEST_PROGRAM RESULTS_XML
#
# ZEVA_WIN_BIN: the built programs; ZEVA_NATIVE_BIN: zeva-demo-service and
# zeva-admin of the native build.
set -euo pipefail
test_program=$1
results=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
native=${ZEVA_NATIVE_BIN:-$root/build/native/bin}
export ZEVA_ADMIN=$native/zeva-admin

work=$(mktemp -d /tmp/zeva-installer.XXXXXX)
service_pid=
cleanup() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$native/zeva-demo-service" --port 0 --data "$work/data" --port-file "$work/port" \
  --log "$work/requests.log" </dev/null >/dev/null 2>&1 &
service_pid=$!
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "installer_test: the demo service did not start" >&2; exit 1; }
url=http://127.0.0.1:$(cat "$work/port")

"$root/scripts/demo-service-ini" "$url" >"$work/this.ini"
next_home=$url/web/site.html
sed "s|^HomePage=.*|HomePage=$next_home|" "$work/this.ini" >"$work/next.ini"
"$root/scripts/dist" --demo "$work/this.ini" "$work/this" >/dev/null
"$root/scripts/dist" --demo "$work/next.ini" "$work/next" >/dev/null

windows() { printf 'Z:%s' "${1//\//\\}"; }
mkdir -p "$work/installs"
export ZEVA_SERVICE_URL=$url
ZEVA_CONTROL_TOKEN=$(cat "$work/control-token")
export ZEVA_CONTROL_TOKEN
export ZEVA_NEXT_HOME=$next_home
ZEVA_SETUP=$(windows "$(ls "$work"/this/ZEVA-*-setup.exe)")
ZEVA_SETUP_NEXT=$(windows "$(ls "$work"/next/ZEVA-*-setup.exe)")
ZEVA_TEST_ROOT=$(windows "$work/installs")
export ZEVA_SETUP ZEVA_SETUP_NEXT ZEVA_TEST_ROOT
"$root/scripts/wine-run" "$test_program" --gtest_output="xml:$results" </dev/null
