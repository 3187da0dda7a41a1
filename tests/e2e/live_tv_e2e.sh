#!/usr/bin/env bash
# ZEVA.exe playing live television with sound: a PulseAudio server of this
# test's own with a null sink, the end-to-end case that double-clicks a live
# HLS channel (710, 300 Hz) and then an MPEG-TS one (850, 700 Hz) run under
# Wine beside it, the sink's monitor recorded, and both tones looked for in
# the recording.
#
#   live_tv_e2e.sh CLIENT_E2E_TEST_EXE
set -uo pipefail
test_exe=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zeva-live.XXXXXX")
pids=()
cleanup() {
  if ((${#pids[@]})); then kill "${pids[@]}" 2>/dev/null; fi
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$root/scripts/null-sink-env"
zeva_null_sink "$work/pulse" || { echo "0 passed, 1 failed"; exit 1; }
pids+=($ZEVA_NULL_SINK_PID)
export ZEVA_LIVE_SECONDS=5

parec --latency-msec=20 -d nullsink.monitor --format=s16le --rate=48000 --channels=1 >"$work/heard.raw" &
recorder=$!
pids+=($recorder)
"$root/scripts/wine-run" "$test_exe" --gtest_filter='ClientE2E.LiveChannelsPlayMovingPictures' \
  "--gtest_output=xml:${ZEVA_TEST_RESULTS:-$work}/live_tv_e2e.xml" 2>&1 | grep -v '^ALSA'
status=${PIPESTATUS[0]}
kill "$recorder" 2>/dev/null

# Each channel's tone must sound for at least two seconds: 10 ms blocks whose
# zero crossings give 300 Hz (6 a block) or 700 Hz (14 a block).
python3 - "$work/heard.raw" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
counts = {}
kinds = []  # per block: "h" 300 Hz, "t" 700 Hz, "." quiet, "x" anything else
for at in range(0, len(samples) - 480, 480):
    block = samples[at:at + 480]
    if math.sqrt(sum(s * s for s in block) / 480) < 1000:
        kinds.append(".")
        continue
    crossings = sum(1 for a, b in zip(block, block[1:]) if (a < 0) != (b < 0))
    counts[crossings] = counts.get(crossings, 0) + 1
    kinds.append({6: "h", 14: "t"}.get(crossings, "x"))
hls, ts = counts.get(6, 0), counts.get(14, 0)
print("heard: %.1f s of 300 Hz (HLS 710), %.1f s of 700 Hz (TS 850)" % (hls / 100, ts / 100))
ok = hls >= 200 and ts >= 200
if not ok:
    # What was heard when, in runs: "h 2.95-8.10 s" and so on.
    runs, start = [], 0
    for i in range(1, len(kinds) + 1):
        if i == len(kinds) or kinds[i] != kinds[start]:
            if i - start >= 5 or kinds[start] != ".":
                runs.append("%s %.2f-%.2f" % (kinds[start], start / 100, i / 100))
            start = i
    print("recorded %.2f s: %s" % (len(kinds) / 100, ", ".join(runs[:80])))
sys.exit(0 if ok else 1)
PY
heard=$?
[ "$status" = 0 ] && [ "$heard" = 0 ]
