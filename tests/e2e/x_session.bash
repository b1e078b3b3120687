# The one way to start and stop a private X server (Xvfb, with openbox when a window manager is
# wanted) for the tests, the benchmark and the scripts: sourced by shell scripts, or run as
# `x_session.bash serve [SIZE...]` by programs (see the end of this file).
#
# The caller sets XS_TMP to a fresh temporary directory (and removes it) and calls xs_stop from
# its EXIT trap. Nothing here touches the user's files: the game runs from a copy in XS_TMP, with
# HOME and the XDG directories inside XS_TMP and a clean environment.
#
# XS_SCREENS chooses the screens: one size ("1024x768", the default) or several, side by side
# from left to right with their tops aligned ("1024x768 800x600"). Several sizes make one X screen
# that holds them all, split into RandR monitors, which Qt, window managers and Xinerama clients
# see as separate screens; Xvfb's own Xinerama would stack every screen at the origin.
#
# XS_PROBE, when set, is the path of the build's corvil_x_probe, which xs_sync and
# xs_wait_keyboard_grab run.


# Why a window manager: Debian's xdotool (3.20160805) cannot send WM_DELETE_WINDOW. openbox is
# small, follows ICCCM and EWMH, closes the focused window on Alt+F4 with WM_DELETE_WINDOW as a
# desktop does, and reparents the window into a frame, so the game really has to store the frame's
# corner, not the client's.

# The game runs in the caller's locale, since it must play in every one (none at all is the POSIX
# locale); the scripts that source this file handle their text in C.UTF-8 whatever the caller's,
# so that bash's offsets and grep's brackets count the Japanese texts in characters, not bytes.
XS_GAME_LOCALE=(env -u LANG)
for _xs_name in LANG LANGUAGE LOCPATH "${!LC_@}"; do
    [ -z "${!_xs_name:-}" ] || XS_GAME_LOCALE+=("$_xs_name=${!_xs_name}")
done
unset _xs_name
# More of the game's own environment, which a script may add to (a faked clock, say).
XS_GAME_ENV=()
export LC_ALL=C.UTF-8

XS_TIMEOUT=${XS_TIMEOUT:-10}         # seconds to wait for anything to appear, move or end
XS_ABSENCE_SECONDS=${XS_ABSENCE_SECONDS:-1} # how long something that must not appear is watched for

xs_require_tools() {
    local tool missing=()
    [ $# -gt 0 ] || set -- Xvfb openbox xdotool xwininfo xprop xrandr import convert
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "missing tools: ${missing[*]} (scripts/install-deps test installs them)" >&2
        return 1
    fi
}

# Microseconds on the wall clock; bash's SECONDS counts whole seconds only.
_xs_now() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# Runs a command every 50 ms until it succeeds (true) or the given seconds have passed (false).
_xs_poll_for() {
    local seconds=$1 deadline
    shift
    deadline=$(($(_xs_now) + seconds * 1000000))
    until "$@"; do
        [ "$(_xs_now)" -lt $deadline ] || return 1
        sleep 0.05
    done
}

# Polls a command until it succeeds or XS_TIMEOUT runs out.
xs_poll() { _xs_poll_for "$XS_TIMEOUT" "$@"; }

# The one wait for something that must NOT happen: true when the command stays false for
# XS_ABSENCE_SECONDS (a popup or a window shows within milliseconds when it does), false as soon
# as it succeeds.
xs_never() { ! _xs_poll_for "$XS_ABSENCE_SECONDS" "$@"; }

# shellcheck source=font_cache.bash
source "$(dirname "${BASH_SOURCE[0]}")/font_cache.bash"

# The font configuration of the programs on the display: the run's own (CORVIL_FONTCONFIG_FILE,
# which scripts/test makes once for all its tests), or one made for this session.
_xs_font_config() {
    if [ -n "${CORVIL_FONTCONFIG_FILE:-}" ]; then
        XS_FONTCONFIG_FILE=$CORVIL_FONTCONFIG_FILE
    else
        XS_FONTCONFIG_FILE=$(make_font_cache "$XS_TMP/fontconfig") || return 1
    fi
}

# The clean environment of the programs started on the private display: no session manager, no
# D-Bus session and no Qt settings of the user's reach them. The tools run in C.UTF-8, so that
# Orca and the others speak and print alike everywhere; the game adds XS_GAME_LOCALE.
_xs_set_env() {
    XS_ENV=(PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$XS_DISPLAY"
        HOME="$XS_TMP/home" XDG_CONFIG_HOME="$XS_TMP/home/.config"
        XDG_CACHE_HOME="$XS_TMP/home/.cache" XDG_DATA_HOME="$XS_TMP/home/.local/share"
        XDG_RUNTIME_DIR="$XS_TMP/runtime" QT_QPA_PLATFORM=xcb)
    [ -z "${XS_FONTCONFIG_FILE:-}" ] || XS_ENV+=(FONTCONFIG_FILE="$XS_FONTCONFIG_FILE")
}

_xs_display_ready() { grep -q '^[0-9][0-9]*$' "$XS_TMP/displayfd" 2>/dev/null; }
_xs_server_up() { _xs_display_ready || xs_ended "$XS_XVFB_PID"; }
_xs_wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts Xvfb on a free display, found by -displayfd: the server writes the number once it
# accepts connections. 96 dpi, so 15 twips per pixel. Sets XS_DISPLAY, DISPLAY and XS_ENV.
xs_start_server() {
    local screens size widths=() heights=() width=0 height=0 i x
    read -r -a screens <<<"${XS_SCREENS:-1024x768}"
    for size in "${screens[@]}"; do
        if ! [[ $size =~ ^([1-9][0-9]*)x([1-9][0-9]*)$ ]]; then
            echo "XS_SCREENS: '$size' is not a size such as 1024x768" >&2
            return 1
        fi
        widths+=("${BASH_REMATCH[1]}")
        heights+=("${BASH_REMATCH[2]}")
        width=$((width + BASH_REMATCH[1]))
        height=$((BASH_REMATCH[2] > height ? BASH_REMATCH[2] : height))
    done
    [ ${#screens[@]} -gt 0 ] || { echo "XS_SCREENS names no screen" >&2; return 1; }
    mkdir -p "$XS_TMP/home/.config" "$XS_TMP/runtime"
    chmod 700 "$XS_TMP/runtime"
    # A served display's programs start their clients themselves, in environments of their own.
    [ -n "${_xs_serving:-}" ] || _xs_font_config || return 1
    : >"$XS_TMP/displayfd"
    # -noreset: the server keeps its monitors and state when its last client goes, between runs.
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -dpi 96 -noreset -nolisten tcp \
        3>"$XS_TMP/displayfd" >"$XS_TMP/xvfb.log" 2>&1 &
    XS_XVFB_PID=$!
    if ! xs_poll _xs_server_up || ! _xs_display_ready; then
        echo "Xvfb did not start; its log:" >&2
        cat "$XS_TMP/xvfb.log" >&2
        return 1
    fi
    XS_DISPLAY=":$(cat "$XS_TMP/displayfd")"
    export DISPLAY="$XS_DISPLAY"
    _xs_set_env
    if [ ${#screens[@]} -gt 1 ]; then
        # The first monitor takes Xvfb's one output, so that no monitor spans the whole screen.
        x=0
        for i in "${!screens[@]}"; do
            if ! xrandr --setmonitor "xs-$i" \
                "${widths[$i]}/$((widths[i] * 254 / 960))x${heights[$i]}/$((heights[i] * 254 / 960))+$x+0" \
                "$([ "$i" -eq 0 ] && echo screen || echo none)" >>"$XS_TMP/xvfb.log" 2>&1; then
                echo "xrandr could not make monitor $i of '${screens[*]}'; the log:" >&2
                cat "$XS_TMP/xvfb.log" >&2
                return 1
            fi
            x=$((x + widths[i]))
        done
    fi
}

# Starts the server and openbox on it.
xs_start() {
    xs_start_server || return 1

    # Only what the test needs: Alt+F4 closes, and the title bar shows what the game asks for
    # (icon, caption, close box) rather than openbox's minimise and maximise buttons.
    cat >"$XS_TMP/openbox-rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <theme><name>Clearlooks</name><titleLayout>NLC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <menu><file>/dev/null</file></menu>
</openbox_config>
EOF
    env -i "${XS_ENV[@]}" openbox --sm-disable --config-file "$XS_TMP/openbox-rc.xml" \
        >"$XS_TMP/openbox.log" 2>&1 &
    XS_WM_PID=$!
    if ! xs_poll _xs_wm_ready; then
        echo "openbox did not start; its log:" >&2
        cat "$XS_TMP/openbox.log" >&2
        return 1
    fi
}

# True while the process runs (a zombie has ended).
xs_running() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

xs_ended() { ! xs_running "$1"; }

# Ends our own processes, newest first.
xs_stop() {
    local pid
    for pid in ${XS_GAME_PID:-} ${XS_WM_PID:-} ${XS_XVFB_PID:-}; do
        if xs_running "$pid"; then
            kill "$pid" 2>/dev/null || true
            xs_poll xs_ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    XS_GAME_PID='' XS_WM_PID='' XS_XVFB_PID=''
}

_xs_probe() {
    [ -n "${XS_PROBE:-}" ] || { echo "XS_PROBE names no corvil_x_probe" >&2; return 2; }
    "$XS_PROBE" "$@"
}

# Returns once the client of a window has handled every event sent to it before, a move or a
# click among them.
xs_sync() { _xs_probe sync "$1" "$XS_TIMEOUT"; }

# Waits until the client of a window holds the keyboard, as its open menu does once it has
# taken in its own mapping.
_xs_holds_keyboard() { xs_sync "$1" && _xs_probe keyboard-grabbed; }
xs_wait_keyboard_grab() { xs_poll _xs_holds_keyboard "$1"; }

# Starts the game from the directory that holds its copy, with the arguments given after it; sets
# XS_GAME_PID.
xs_start_game() {
    local dir=$1
    shift
    (cd "$dir" && exec env -i "${XS_ENV[@]}" "${XS_GAME_LOCALE[@]}" "${XS_GAME_ENV[@]}" ./corvil "$@") \
        >>"$XS_TMP/corvil.log" 2>&1 &
    XS_GAME_PID=$!
}

# Prints the id of the game's viewable top-level window once it has mapped.
_xs_game_window() {
    local id
    for id in $(xdotool search --onlyvisible --class '^corvil$' 2>/dev/null); do
        # Qt's helper windows are never mapped; the main one is the one the WM has framed.
        if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $1\$" &&
            xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'Normal'; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
xs_wait_game_window() { xs_poll _xs_game_window "$1"; }

# "x y width height" of a window: its absolute corner and its own size.
xs_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $4 }
        /Absolute upper-left Y:/ { y = $4 }
        /^ *Width:/ { w = $2 }
        /^ *Height:/ { h = $2 }
        END { print x, y, w, h }'
}

# The outermost ancestor below the root: the frame the window manager put around the window.
xs_frame() {
    local id=$1 parent root
    root=$(xwininfo -root | awk '/Window id:/ { print $4; exit }')
    while :; do
        parent=$(xwininfo -children -id "$id" | awk '/Parent window id:/ { print $4; exit }')
        [ "$parent" = "$root" ] && break
        id=$parent
    done
    echo "$id"
}

# Ids with "x y width height" of the viewable override-redirect windows (popup menus) of the
# screen, leaving out the 1-pixel helper windows that the window manager keeps off-screen.
xs_popups() {
    local id info
    for id in $(xwininfo -root -children | awk '/^ +0x[0-9a-f]+ /{ print $1 }'); do
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        grep -q 'Override Redirect State: yes' <<<"$info" || continue
        grep -q 'Map State: IsViewable' <<<"$info" || continue
        awk -v id="$id" '
            /Absolute upper-left X:/ { x = $4 }
            /Absolute upper-left Y:/ { y = $4 }
            /^ *Width:/ { w = $2 }
            /^ *Height:/ { h = $2 }
            END { if (w > 1 && h > 1) print id, x, y, w, h }' <<<"$info"
    done
}

# Prints "r,g,b" of each screen point "x,y" given, one a line, from a screenshot file.
xs_pixels() {
    local file=$1 point format=''
    shift
    for point in "$@"; do
        format+="%[fx:round(255*p{$point}.r)],%[fx:round(255*p{$point}.g)],%[fx:round(255*p{$point}.b)]\n"
    done
    convert "$file" -format "$format" info:
}

xs_screenshot() { import -window root "$1"; }

# `x_session.bash serve [SIZE...]`, for programs: starts a server with those screens (XS_SCREENS
# otherwise), prints its display (":N") on a line of its own once it accepts connections, and ends
# it when its standard input closes, so that the server goes with whoever started it, however that
# ends. Fails with a message on standard error when no server starts.
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    if [ "${1:-}" != serve ]; then
        echo "usage: $0 serve [SIZE...]" >&2
        exit 2
    fi
    shift
    [ $# -eq 0 ] || XS_SCREENS="$*"
    _xs_serving=1
    xs_require_tools Xvfb xrandr
    XS_TMP=$(mktemp -d "${TMPDIR:-/tmp}/corvil-x.XXXXXX")
    trap 'xs_stop; rm -rf "$XS_TMP"' EXIT
    trap 'exit 130' INT TERM HUP
    xs_start_server
    echo "$XS_DISPLAY"
    while read -r _; do :; done
fi
