#!/usr/bin/env bash
# make demo: the programs in DOSBox (machine=tandy), build/dos mounted as C:.
# SHOW9 shows its test scene first; a key leaves it at the DOS prompt, where
# PIXOR and ORDEX can be started (they are in C:\, which is on the path).
# Without a display the same start runs under Xvfb and leaves screenshots in
# build/demo/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
build="${BUILD:-build}"
case "$build" in /*) ;; *) build="$repo/$build" ;; esac
dos="$build/dos"
demo="$build/demo"

if [ ! -f "$dos/SHOW9.COM" ]; then
  echo "demo: $dos/SHOW9.COM is missing; run make first" >&2
  exit 1
fi
mkdir -p "$demo"

have=""
for p in PIXOR ORDEX; do
  if [ -f "$dos/$p.COM" ]; then have="$have $p"; fi
done

# what DOSBox runs after mounting C: (the harness and the config add the mount)
commands=(
  '@echo off'
  'set PATH=Z:\;C:\'
  'SHOW9'
  'echo.'
  "echo Programs on C:\\:$have SHOW9"
  'echo PIXOR: Left Shift + Right Shift + T over a Mode 9 picture (SHOW9) clips it.'
  'echo /T skips the machine question. EXIT leaves DOSBox.'
)

if [ -z "${DISPLAY:-}" ]; then
  echo "demo: no DISPLAY, so DOSBox runs under Xvfb and screenshots go to $demo/"
  exec python3 "$here/demo_shot.py" "$dos" "$demo" "${commands[@]}"
fi

conf="$demo/dosbox-demo.conf"
{
  # sound stays on here: the programs' beeps are part of them
  printf '%s\n' '[sdl]' 'output=surface' '[dosbox]' 'machine=tandy' '[cpu]' 'cycles=fixed 20000' \
                '[midi]' 'mpu401=none' 'mididevice=none' '[autoexec]' "mount c \"$dos\"" 'c:'
  printf '%s\n' "${commands[@]}"
} > "$conf"
echo "demo: DOSBox with $dos as C: (config $conf); a key leaves SHOW9's scene"
exec dosbox -conf "$conf"
