#!/usr/bin/env bash
# Shows the LaunchPrefs dialog on a virtual display and takes a screenshot of it.
#   dialog_screenshot.sh LAUNCHPREFS OUTPUT.png
# Fails when the dialog does not come up or the screenshot is blank.
set -euo pipefail
program=$1
shot=$2
work=$(mktemp -d)
trap 'kill "${dialog:-}" "${server:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 640x360x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
export DISPLAY=$display KVX_REGISTRY_ROOT=$work/registry XDG_CONFIG_DIRS=$work/xdg
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
(cd "$work" && exec "$program") &
dialog=$!
sleep 2
kill -0 "$dialog"  # the dialog is still waiting for the user
import -window root "$shot"
colours=$(convert "$shot" -format '%k' info:)
[ "$colours" -gt 2 ] || { echo "the screenshot is blank"; exit 1; }
echo "screenshot: $shot ($colours colours)"
