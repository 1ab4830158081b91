#!/usr/bin/env bash
# The console against the default wall as a new user starts it, in a network namespace of its own on
# Xvfb: the time from start to the shown control window, the console's CPU over 30 s left alone, and a
# screenshot of the screen. Run as root from the project folder after a build:
#   bench/console_wall_run.sh [IP1 [IP2]] [screenshot.png]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ip1=${1:-127.0.0.2} ip2=${2:-127.0.0.3} shot=${3:-$PWD/console_wall_run.png}
[ "$ip2" = none ] && ip2=""
if [ -z "${QUILLON_BENCH_NETNS:-}" ]; then
    exec env QUILLON_BENCH_NETNS=1 unshare -n "$0" "$ip1" "${ip2:-none}" "$shot"
fi
ip link set lo up
display=${QUILLON_BENCH_DISPLAY:-77}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# "IP" in Communication Modes, OK; OK in Set IP and in the detection report.
printf 'dialog 270 press 1294 4 4\ndialog 270 1\ndialog 271 1\ndialog 136 1\n' >"$work/script.txt"
Xvfb :$display -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
"$top/build/emulator/zol-emulator" --wall "$top/emulator/wall/default.wall" --quiet >/dev/null &
sleep 0.5
start=$(date +%s.%N)
DISPLAY=:$display QUILLON_DATA_ROOT="$work" QUILLON_UI_SCRIPT="$work/script.txt" QUILLON_UI_LOG="$work/ui.log" \
    QUILLON_DEFAULT_MODULE_IP=$ip1 QUILLON_DEFAULT_MODULE_IP2=$ip2 "$top/build/app/Quillon-G-D104" \
    >"$work/console.log" 2>&1 &
console=$!
until DISPLAY=:$display xdotool search --onlyvisible --name '^ Korvane Quillon-G - ' >/dev/null 2>&1; do
    kill -0 "$console" 2>/dev/null || { echo "the console ended:"; cat "$work/ui.log"; exit 1; }
    sleep 0.05
done
shown=$(date +%s.%N)
echo "control window shown after $(echo "$shown - $start" | bc) s"
sleep 3
ticks() { awk '{ print $14 + $15 }' "/proc/$console/stat"; }
t0=$(ticks)
sleep 30
t1=$(ticks)
echo "CPU over 30 s idle: $(echo "scale=2; ($t1 - $t0) * 100 / $(getconf CLK_TCK) / 30" | bc) %"
DISPLAY=:$display import -window root "$shot"
echo "screenshot: $shot"
