#!/usr/bin/env bash
# The player's sound, heard for real: a PulseAudio server of this test's own
# with a null sink, the player playing a stream with a 1 kHz tone under Wine
# (player_probe), the sink's monitor recorded, and the tone measured in the
# recording. Then the same stream over HTTPS with no sound server at all:
# the picture still plays.
#
#   player_sound_test.sh PROBE_EXE MEDIA_DIR
set -uo pipefail
probe=$1
media=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zeva-sound.XXXXXX")
pids=()
cleanup() {
  if ((${#pids[@]})); then kill "${pids[@]}" 2>/dev/null; fi
  wait 2>/dev/null
  [ -n "${ZEVA_KEEP_SOUND:-}" ] && cp "$work/heard.raw" "$ZEVA_KEEP_SOUND"
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A plain web server for the media folder.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$media" >/dev/null 2>&1 &
pids+=($!)
url=http://127.0.0.1:$port/hls_ts/index.m3u8

source "$root/scripts/null-sink-env"
zeva_null_sink "$work/pulse" || { echo "0 passed, 1 failed"; exit 1; }
pids+=($ZEVA_NULL_SINK_PID)

# Heard: the tone of the stream, at a level well above silence.
parec -d nullsink.monitor --format=s16le --rate=48000 --channels=1 >"$work/heard.raw" &
recorder=$!
pids+=($recorder)
result=$("$root/scripts/wine-run" "$probe" "$url" 5 | tr -d '\r')
kill "$recorder" 2>/dev/null
echo "with a sound server: $result"
case $result in *"audio=1"*) ;; *) fail "no sound device with a PulseAudio server" ;; esac
case $result in *"codecs=h264+aac"*) ;; *) fail "codecs: $result" ;; esac
# In 10 ms blocks: the tone's frequency where it sounds, and how much of the
# time between its first and last block it was missing (the device starved).
# Blocks louder than the second argument (default 1000) count as sounding.
measure() {
  python3 - "$1" "${2:-1000}" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
quiet = int(sys.argv[2])
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
blocks = []
for at in range(0, len(samples) - 480, 480):
    block = samples[at:at + 480]
    rms = math.sqrt(sum(s * s for s in block) / 480)
    crossings = sum(1 for a, b in zip(block, block[1:]) if (a < 0) != (b < 0))
    blocks.append((rms, crossings))
loud = [i for i, (rms, _) in enumerate(blocks) if rms > quiet]
if not loud:
    print("rms=0 freq=0 seconds=0 missing=100")
    sys.exit()
span = blocks[loud[0]: loud[-1] + 1]
sounding = [b for b in span if b[0] > quiet]
rms = sum(b[0] for b in sounding) / len(sounding)
# The median block: those cut by a gap count fewer crossings.
freq = sorted(b[1] for b in sounding)[len(sounding) // 2] / 2 / 0.01
print("rms=%d freq=%d seconds=%.1f missing=%d" % (
    rms, freq, len(span) * 0.01, 100 * (len(span) - len(sounding)) // len(span)))
PY
}
measure=$(measure "$work/heard.raw")
echo "heard: $measure"
read -r rms freq seconds missing <<<"$(sed 's/[a-z]*=//g' <<<"$measure")"
[ "$rms" -gt 1000 ] || fail "the tone is not heard (rms $rms)"
[ "$freq" -ge 980 ] && [ "$freq" -le 1020 ] || fail "heard $freq Hz, the stream's tone is 1000 Hz"
awk -v s="$seconds" 'BEGIN { exit !(s >= 2.5) }' || fail "only $seconds s of sound"
[ "$missing" -le 10 ] || fail "the sound was missing $missing % of the time"

# Pictures in step with the sound: at most one in twenty more than 80 ms off.
timed=$(sed -n 's/.*timed=\([0-9]*\).*/\1/p' <<<"$result")
off=$(sed -n 's/.*out_of_step=\([0-9]*\).*/\1/p' <<<"$result")
[ "${timed:-0}" -ge 50 ] || fail "only ${timed:-0} pictures timed by the sound"
[ "$(( ${off:-0} * 20 ))" -le "${timed:-0}" ] || fail "$off of $timed pictures out of step with the sound"

# The player's volume at half: the samples are scaled by the square of the
# level (a quarter of the amplitude), so the tone is heard that much softer.
parec -d nullsink.monitor --format=s16le --rate=48000 --channels=1 >"$work/half.raw" &
recorder=$!
pids+=($recorder)
"$root/scripts/wine-run" "$probe" "$url" 4 50 >/dev/null
kill "$recorder" 2>/dev/null
half=$(measure "$work/half.raw" 100)
echo "heard at half volume: $half"
half_rms=$(sed 's/rms=\([0-9]*\).*/\1/' <<<"$half")
awk -v h="${half_rms:-0}" -v f="$rms" 'BEGIN { r = h / f; exit !(r >= 0.18 && r <= 0.33) }' ||
  fail "at half volume the tone's level is $half_rms against $rms at full (expected a quarter)"

# No sound server: no device, and the picture plays on the wall clock; the
# stream comes over HTTPS this time (a certificate of our own, which Wine's
# schannel takes).
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
tls_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 - "$media" "$tls_port" "$work/cert.pem" "$work/key.pem" >/dev/null 2>&1 <<'PY' &
import functools, http.server, ssl, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[3], sys.argv[4])
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
PY
pids+=($!)
sleep 0.5
export PULSE_SERVER=unix:$work/none
result=$("$root/scripts/wine-run" "$probe" "https://127.0.0.1:$tls_port/hls_ts/index.m3u8" 3 | tr -d '\r')
echo "without a sound server, over HTTPS: $result"
case $result in *"audio=0"*) ;; *) fail "a sound device without a sound server: $result" ;; esac
pictures=$(sed -n 's/.*pictures=\([0-9]*\).*/\1/p' <<<"$result")
[ "${pictures:-0}" -ge 40 ] || fail "only ${pictures:-0} pictures in 3 s without sound"

echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
exit $((failures > 0))
