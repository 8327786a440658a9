#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make demo: the programs in DOSBox (machine=tandy).
#
# With a display: DOSBox in a window, with build/demo/c as C:. The first
# time (or with DEMO_FRESH=1, make demo-fresh) it is made by
# dist/make_drive.sh: the programs, SAMPLES\ and an empty CLIPS\, as the
# tour's drive. Afterwards it is kept as the last session left it: only a
# program that differs from the build's is replaced, and a missing SAMPLES\
# or CLIPS\ made again. SHOW9 shows its test scene first; a key leaves it at
# the DOS prompt, where PIXOR and ORDEX can be started (C:\ is on the path).
#
# Without one (no DISPLAY, or HEADLESS=1): e2e/tour.py, the scripted tour of
# the same programs under Xvfb, which checks every step and leaves its
# screenshots, clips and list in build/demo/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
build="${BUILD:-build}"
case "$build" in /*) ;; *) build="$repo/$build" ;; esac
dos="$build/dos"
demo="${DEMO_DIR:-$build/demo}"

if [ ! -f "$dos/SHOW9.COM" ]; then
  echo "demo: $dos/SHOW9.COM is missing; run make first" >&2
  exit 1
fi
mkdir -p "$demo"

why=""
case "${HEADLESS:-}" in ""|0|no|false) ;; *) why="HEADLESS=$HEADLESS" ;; esac
if [ -z "$why" ] && [ -z "${DISPLAY:-}" ]; then why="no DISPLAY"; fi
if [ -z "$why" ] && ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  why="the display $DISPLAY cannot be opened"
fi
if [ -n "$why" ]; then
  echo "demo: $why: the scripted tour in DOSBox under Xvfb (about 20 s)"
  exec python3 "$here/tour.py" --build "$build" --out "$demo"
fi

drive="$demo/c"
case "${DEMO_FRESH:-}" in ""|0|no|false) fresh=0 ;; *) fresh=1 ;; esac
if [ $fresh -eq 1 ] || [ ! -d "$drive" ]; then
  bash "$repo/dist/make_drive.sh" "$build" "$drive"
  echo "demo: drive C: made afresh in $drive"
else
  for p in PIXOR.COM ORDEX.COM SHOW9.COM; do
    if ! cmp -s "$dos/$p" "$drive/$p"; then
      cp "$dos/$p" "$drive/$p"
      echo "demo: $p on C: replaced by the build's"
    fi
  done
  [ -d "$drive/SAMPLES" ] || bash "$repo/dist/make_samples.sh" "$build" "$drive/SAMPLES" >/dev/null
  mkdir -p "$drive/CLIPS"
  echo "demo: drive C: as the last session left it ($drive); make demo-fresh starts afresh"
fi
conf="$demo/dosbox-demo.conf"
{
  # sound stays on here: the programs' beeps are part of them
  printf '%s\n' '[sdl]' 'output=surface' '[dosbox]' 'machine=tandy' '[cpu]' 'cycles=fixed 20000' \
                '[midi]' 'mpu401=none' 'mididevice=none' '[autoexec]' "mount c \"$drive\"" 'c:'
  # shellcheck disable=SC1003  # DOS lines: the backslashes are the paths' own
  printf '%s\n' '@echo off' 'set PATH=Z:\;C:\' 'SHOW9' 'echo.' \
                'echo On C:\: PIXOR, ORDEX and SHOW9; CLIPS\ for your clips; SAMPLES\DEMO.LST.' \
                'echo PIXOR: Left Shift + Right Shift + T over a Mode 9 picture (SHOW9) clips it.' \
                'echo /T skips the machine question. EXIT leaves DOSBox.'
} > "$conf"
echo "demo: DOSBox with $drive as C: (config $conf); a key leaves SHOW9's scene"
exec dosbox -conf "$conf"
