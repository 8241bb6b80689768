# Sourced by tools/test, tools/run and tools/wine-exec: the Wine environment
# of the project. The prefix lives inside the build tree and is set up once as
# the tool's target locale (GBK ANSI code page, CJK font replacements).

VARNELO_ROOT=${VARNELO_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
VARNELO_BUILD_ROOT=${VARNELO_BUILD_ROOT:-$VARNELO_ROOT/build}
export VARNELO_ROOT VARNELO_BUILD_ROOT
export WINEPREFIX=${WINEPREFIX:-$VARNELO_BUILD_ROOT/windows/wineprefix}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko install dialogs: the project needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# The locale is given to Wine processes only (see wine_run); other tools would
# complain about a glibc locale that is not generated.
VARNELO_WINE_LOCALE=${VARNELO_WINE_LOCALE:-zh_CN.UTF-8}

wine_run() {
  LC_ALL=$VARNELO_WINE_LOCALE LANG=$VARNELO_WINE_LOCALE wine "$@"
}

# Creates the prefix and loads its settings (tools/wine/prefix.reg.in: font
# replacements, Wine-drawn window frames, 96 DPI, no crash debugger). The
# stamp is written only when every step worked, so a failed set-up is tried
# again by the next call.
wine_prepare() {
  local stamp=$WINEPREFIX/.varnelo-ready
  local regsrc=$VARNELO_ROOT/tools/wine/prefix.reg.in
  if [[ -f $stamp && $stamp -nt $regsrc ]]; then
    return 0
  fi
  mkdir -p "$WINEPREFIX"
  echo "wine: preparing prefix $WINEPREFIX" >&2
  LC_ALL=$VARNELO_WINE_LOCALE wineboot -i >/dev/null 2>&1 || true
  wine_load_reg "$regsrc" || { echo "wine: loading $regsrc failed" >&2; return 1; }
  wineserver -w
  # The settings must be there: a prefix without them tests something else.
  wine_run reg query 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun 2>/dev/null |
    grep -q 'WenQuanYi' || { echo "wine: the font replacements are missing" >&2; return 1; }
  # The query started a wineserver whose desktop may have no display (a
  # fresh CI machine has none until display_ensure); let it end, or the test
  # session would join it and every window would fail to open.
  wineserver -w
  touch "$stamp"
}

# Loads a UTF-8 .reg file into the current prefix (regedit wants UTF-16).
wine_load_reg() { # file
  local reg
  reg=$(mktemp "$WINEPREFIX/varnelo-XXXXXX.reg") || return 1
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$1"; } >"$reg" || { rm -f "$reg"; return 1; }
  wine_run regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1
  local rc=$?
  rm -f "$reg"
  return $rc
}

# Makes a copy of the prepared prefix at another display scale (LogPixels
# 96..480) in DIR and points WINEPREFIX at it. The copy keeps its own
# wineserver; end it with `wineserver -k` while WINEPREFIX still names it.
wine_prefix_at_dpi() { # dpi dir
  local dpi=$1 dir=$2
  wine_prepare || return 1
  # Hard links keep the copy quick (the prefix is some 700 MB); the registry
  # files, which this copy changes, are copied for real. Wine replaces what it
  # writes rather than writing into shared files.
  rm -rf "$dir" && mkdir -p "$(dirname "$dir")" && cp -al "$WINEPREFIX" "$dir" || return 1
  local f
  for f in "$dir"/*.reg; do
    cp --remove-destination "$WINEPREFIX/${f##*/}" "$f" || return 1
  done
  export WINEPREFIX=$dir
  local reg=$dir/varnelo-dpi.reg.in
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' \
    "$dpi" >"$reg"
  wine_load_reg "$reg" && wineserver -w
}

# Starts a persistent wineserver and Wine's system processes with their output
# detached: a system process started by a test would otherwise inherit the
# test's output pipe and keep ctest waiting for it to close.
wine_start_session() {
  wineserver -p >/dev/null 2>&1 </dev/null || true
  wine_run wineboot >/dev/null 2>&1 </dev/null || true
}

# Makes sure DISPLAY names a working X server; starts Xvfb when there is none.
# Xvfb picks a free display number itself (-displayfd), so two runs started
# at once never end up on one display. Sets VARNELO_XVFB_PID when it started
# one.
display_ensure() {
  if [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local numfile n=
  numfile=$(mktemp) || return 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  VARNELO_XVFB_PID=$!
  local i
  for i in $(seq 1 100); do
    n=$(tr -dc '0-9' <"$numfile")
    [[ -n $n ]] && break
    kill -0 "$VARNELO_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  if [[ -n $n ]]; then
    export DISPLAY=":$n"
    for i in $(seq 1 50); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
  fi
  kill "$VARNELO_XVFB_PID" 2>/dev/null || true
  unset VARNELO_XVFB_PID
  echo "display: could not start Xvfb" >&2
  return 1
}

display_stop() {
  if [[ -n ${VARNELO_XVFB_PID:-} ]]; then
    kill "$VARNELO_XVFB_PID" 2>/dev/null || true
    wait "$VARNELO_XVFB_PID" 2>/dev/null || true
    unset VARNELO_XVFB_PID
  fi
}
