# Dialogs that a person or a camera can see: an X display of our own (Xvfb) with a Wine virtual
# desktop on it, drawn by Wine's X11 driver while the prefix itself stays on the null driver. The
# host (varnex-host.exe) and the file broker (FileBroker.exe) are directed to that desktop for
# as long as it runs, so that the library's dialogs and the broker's Save As dialog show there.
# Sourced by demo.sh --watch and screenshots.sh, with $build set to the build folder; needs the
# packages in desktop_packages (install-deps.sh takes them as arguments).
#
#   desktop_start NAME WIDTHxHEIGHT   display, desktop and redirection; sets DISPLAY
#   desktop_wine PROGRAM ARGS...      runs a Windows program of the build on that desktop
#   desktop_stop                      undoes all of it (safe to call twice, or before a start)

# Xvfb, xwininfo, and Wine's own fonts for the frame's buttons (Marlett).
desktop_packages=(xvfb x11-utils fonts-wine)
desktop_pids=()
desktop_name=""

# The environment of scripts/wine-run, but with the display.
desktop_env() {
  export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ko_KR.UTF-8 LANG=ko_KR.UTF-8
  unset WAYLAND_DISPLAY
}

desktop_reg() { wine reg "$@" </dev/null >/dev/null 2>&1; }

desktop_start() {
  desktop_name=$1
  local size=$2 n
  desktop_env
  # Programs already running in the prefix (a broker from an earlier run) sit on the headless
  # desktop; start afresh so that every window of this run is on ours.
  wineserver -k 2>/dev/null || true
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  desktop_pids+=($!)
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$n" ] || { echo "wine-desktop: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$n"
  for exe in varnex-host.exe FileBroker.exe; do
    desktop_reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe\\Explorer" /v Desktop /d "$desktop_name" /f
  done
  desktop_reg add 'HKCU\Software\Wine\Explorer\Desktops' /v "$desktop_name" /d "$size" /f
  # The desktop itself, with the X11 driver named for it alone.
  wine explorer "/desktop=$desktop_name,$size,x11" </dev/null >/dev/null 2>&1 &
  desktop_pids+=($!)
  for _ in $(seq 300); do
    xwininfo -root -tree 2>/dev/null | grep -q "\"$desktop_name - Wine desktop\"" && break
    sleep 0.1
  done
  xwininfo -root -tree 2>/dev/null | grep -q "\"$desktop_name - Wine desktop\"" ||
    { echo "wine-desktop: the virtual desktop did not start" >&2; return 1; }
  echo "wine-desktop: $desktop_name ($size) on display $DISPLAY"
}

desktop_wine() { wine "$@"; }

desktop_stop() {
  [ -n "$desktop_name" ] || return 0
  desktop_env
  wineserver -k 2>/dev/null || true
  for exe in varnex-host.exe FileBroker.exe; do
    desktop_reg delete "HKCU\\Software\\Wine\\AppDefaults\\$exe\\Explorer" /f
  done
  desktop_reg delete 'HKCU\Software\Wine\Explorer\Desktops' /v "$desktop_name" /f
  wineserver -k 2>/dev/null || true
  local pid
  for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  desktop_pids=()
  desktop_name=""
}
