#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make demo: the programs in DOSBox (machine=tandy).
#
# With a display: DOSBox in a window, with the demo drive (DEMO_DRIVE,
# demo-drive/ in the checkout, outside the build folder so that make clean
# leaves it) as C:. The first time it is made by dist/make_drive.sh: the
# programs, SAMPLES\ and an empty CLIPS\, as the tour's drive. Afterwards it
# is kept as the last session left it: only a program that differs from the
# build's is replaced, and a missing SAMPLES\ or CLIPS\ made again. With
# DEMO_FRESH=1 (make demo-fresh) the old drive is moved aside, to
# DEMO_DRIVE.1 (or the next free number), and a new one made. SHOW9 shows
# its test scene first; a key leaves it at the DOS prompt, where PIXOR and
# ORDEX can be started (C:\ is on the path).
#
# Without one (no DISPLAY, or HEADLESS=1): e2e/tour.py, the scripted tour of
# the same programs under Xvfb, which checks every step and leaves its
# screenshots and its own drive (made afresh each time) in BUILD/tour/; the
# demo drive is not touched.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
build="${BUILD:-build}"
case "$build" in /*) ;; *) build="$repo/$build" ;; esac
dos="$build/dos"
drive="${DEMO_DRIVE:-$repo/demo-drive}"
case "$drive" in /*) ;; *) drive="$repo/$drive" ;; esac

if [ ! -f "$dos/SHOW9.COM" ]; then
  echo "demo: $dos/SHOW9.COM is missing; run make first" >&2
  exit 1
fi
why=""
case "${HEADLESS:-}" in ""|0|no|false) ;; *) why="HEADLESS=$HEADLESS" ;; esac
if [ -z "$why" ] && [ -z "${DISPLAY:-}" ]; then why="no DISPLAY"; fi
if [ -z "$why" ] && ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  why="the display $DISPLAY cannot be opened"
fi
if [ -n "$why" ]; then
  echo "demo: $why: the scripted tour in DOSBox under Xvfb (about 20 s)"
  exec python3 "$here/tour.py" --build "$build" --out "$build/tour"
fi

case "${DEMO_FRESH:-}" in ""|0|no|false) fresh=0 ;; *) fresh=1 ;; esac
if [ $fresh -eq 1 ] && [ -e "$drive" ]; then
  # nothing of the user's is deleted: the old drive goes aside whole
  n=1
  while [ -e "$drive.$n" ]; do n=$((n + 1)); done
  count=$(find "$drive" -type f | wc -l)
  mv "$drive" "$drive.$n"
  echo "demo: the old drive C: ($count files: your clips, lists and files with the programs) moved aside to $drive.$n"
  echo "demo: delete it yourself when you no longer need it"
fi
if [ ! -d "$drive" ]; then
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
conf="$build/demo-dosbox.conf"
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
