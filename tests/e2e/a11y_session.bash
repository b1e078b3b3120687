# Helpers that give a private X session (x_session.bash) the desktop's accessibility bus; sourced.
#
# After xs_start, a11y_start starts a private D-Bus session bus, the AT-SPI bus launcher and the
# AT-SPI registry, and adds to XS_ENV what a Qt program needs to put its widgets on that bus, so
# that a game started afterwards with xs_start_game can be read with a11y_read. The caller calls
# a11y_stop from its EXIT trap before xs_stop: the launcher holds a connection to the display.
#
# The session bus activates nothing: every process on it is one started here, so every one is
# ended here, and no call of the game's waits for a service that cannot start.

A11Y_HERE=$(dirname "${BASH_SOURCE[0]}")
A11Y_LAUNCHER=/usr/libexec/at-spi-bus-launcher
A11Y_REGISTRY=/usr/libexec/at-spi2-registryd
# Debian's pyatspi is built for Debian's Python, whatever else is first on the PATH.
A11Y_PYTHON=/usr/bin/python3

a11y_require_tools() {
    local tool missing=()
    for tool in dbus-daemon dbus-send "$A11Y_LAUNCHER" "$A11Y_REGISTRY" "$A11Y_PYTHON"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -eq 0 ] && ! "$A11Y_PYTHON" -c 'import pyatspi' 2>/dev/null; then
        missing+=(pyatspi)
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        echo "missing tools: ${missing[*]} (scripts/install-deps test installs them)" >&2
        return 1
    fi
}

# True once the bus at address $1 has an owner for the name $2.
_a11y_name_owned() {
    env -i "${XS_ENV[@]}" dbus-send --bus="$1" --print-reply=literal --dest=org.freedesktop.DBus \
        / org.freedesktop.DBus.NameHasOwner "string:$2" 2>/dev/null | grep -q true
}
_a11y_address_written() { [ -s "$XS_TMP/session-bus.address" ]; }

_a11y_fail() {
    local log
    echo "$1; the logs:" >&2
    for log in "$XS_TMP"/session-bus.log "$XS_TMP"/at-spi-*.log; do
        [ ! -s "$log" ] || { echo "--- $log" >&2; cat "$log" >&2; }
    done
    return 1
}

# Starts the buses on the display of xs_start; sets A11Y_BUS_ADDRESS, the AT-SPI bus.
a11y_start() {
    cat >"$XS_TMP/session-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$XS_TMP/runtime/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    env -i "${XS_ENV[@]}" dbus-daemon --config-file="$XS_TMP/session-bus.conf" --nofork \
        --nopidfile --print-address=3 3>"$XS_TMP/session-bus.address" \
        >"$XS_TMP/session-bus.log" 2>&1 &
    A11Y_SESSION_BUS_PID=$!
    xs_poll _a11y_address_written || { _a11y_fail "the session bus did not start"; return; }
    local session_bus
    session_bus=$(head -n 1 "$XS_TMP/session-bus.address")
    # GSettings would otherwise look for dconf, which this bus cannot start.
    XS_ENV+=(DBUS_SESSION_BUS_ADDRESS="$session_bus" GSETTINGS_BACKEND=memory)

    env -i "${XS_ENV[@]}" "$A11Y_LAUNCHER" --launch-immediately --a11y=1 \
        >"$XS_TMP/at-spi-launcher.log" 2>&1 &
    A11Y_LAUNCHER_PID=$!
    xs_poll _a11y_name_owned "$session_bus" org.a11y.Bus ||
        { _a11y_fail "the AT-SPI bus launcher did not start"; return; }
    A11Y_BUS_ADDRESS=$(env -i "${XS_ENV[@]}" dbus-send --session --print-reply=literal \
        --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
    [ -n "$A11Y_BUS_ADDRESS" ] || { _a11y_fail "the AT-SPI bus has no address"; return; }

    env -i "${XS_ENV[@]}" "$A11Y_REGISTRY" >"$XS_TMP/at-spi-registry.log" 2>&1 &
    A11Y_REGISTRY_PID=$!
    xs_poll _a11y_name_owned "$A11Y_BUS_ADDRESS" org.a11y.atspi.Registry ||
        { _a11y_fail "the AT-SPI registry did not start"; return; }

    # Qt puts its widgets on the bus only when asked to; QT_ACCESSIBILITY is what desktops set.
    # Not AT_SPI_BUS_ADDRESS: with it, Qt 6.4 connects to the bus before its bridge listens for
    # the connection, and the program never appears on the bus. Qt finds the bus through the
    # session bus's org.a11y.Bus instead.
    XS_ENV+=(QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
}

# Runs the reader (read_accessible.py, which says what it prints) in the session's environment.
a11y_read() {
    env -i "${XS_ENV[@]}" "$A11Y_PYTHON" "$A11Y_HERE/read_accessible.py" "$@"
}

_a11y_listening() { grep -q '^# listening$' "$A11Y_WATCH_FILE" 2>/dev/null; }

# Starts a reader that writes the events of types $2... into the file $1 until a11y_watch_stop;
# returns once the registry knows its listeners. Qt asks the registry which events are wanted
# when it starts and again whenever a listener is registered: started before the game, the watch
# sees every event of the game from its first window on.
a11y_watch_start() {
    A11Y_WATCH_FILE=$1
    shift
    : >"$A11Y_WATCH_FILE"
    # Not through a11y_read: $! must be the reader itself, not a subshell around it.
    env -i "${XS_ENV[@]}" "$A11Y_PYTHON" "$A11Y_HERE/read_accessible.py" watch --timeout 600 "$@" \
        >>"$A11Y_WATCH_FILE" 2>>"$XS_TMP/at-spi-watch.log" &
    A11Y_WATCH_PID=$!
    xs_poll _a11y_listening || { _a11y_fail "the event watch did not start"; return; }
}

_a11y_watch_has() { grep -qE "$1" "$A11Y_WATCH_FILE"; }

# Waits until a line of the watch's file matches the extended regular expression $1.
a11y_wait_event() {
    xs_poll _a11y_watch_has "$1"
}

# ---- The events since a mark, for a script that waits for what its key or click caused. The
# watch's columns: type detail1 detail2 data path role name.
event_mark=0
mark_events() { event_mark=$(wc -l <"$A11Y_WATCH_FILE"); }
_event_since_mark() { tail -n "+$((event_mark + 1))" "$A11Y_WATCH_FILE" | grep -qE "$1"; }
# An extended regular expression that matches the text exactly.
literal() { sed 's/[][\.*^$(){}?+|]/\\&/g' <<<"$1"; }
focus_on() { echo $'^focus:\t.*\t'"$1"$'\t'"$(literal "$2")\$"; } # role, name
renamed_to() { echo $'^object:property-change:accessible-name\t.*\t'"$1"$'\t'"$(literal "$2")\$"; }
# Runs a command (a key, a click), then waits for an event matching the expression after it;
# `pass` and `die` are those of checks.bash.
expect_event() { # what, expression, command...
    mark_events
    "${@:3}"
    if xs_poll _event_since_mark "$2"; then
        pass "$1"
    else
        die "$1: no event matching '$2' within ${XS_TIMEOUT}s"
    fi
}

_a11y_end() {
    local pid=$1
    [ -n "$pid" ] || return 0
    if xs_running "$pid"; then
        kill "$pid" 2>/dev/null || true
        xs_poll xs_ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

a11y_watch_stop() {
    _a11y_end "${A11Y_WATCH_PID:-}"
    A11Y_WATCH_PID=
}

# Ends the game, then our own processes, newest first; the launcher ends the AT-SPI bus it started.
a11y_stop() {
    # The game is xs_stop's to reap; it only has to be gone before the buses it is connected to.
    if [ -n "${XS_GAME_PID:-}" ] && xs_running "$XS_GAME_PID"; then
        kill "$XS_GAME_PID" 2>/dev/null || true
        xs_poll xs_ended "$XS_GAME_PID" || kill -KILL "$XS_GAME_PID" 2>/dev/null || true
    fi
    a11y_watch_stop
    _a11y_end "${A11Y_REGISTRY_PID:-}"
    _a11y_end "${A11Y_LAUNCHER_PID:-}"
    _a11y_end "${A11Y_SESSION_BUS_PID:-}"
    A11Y_REGISTRY_PID=''
    A11Y_LAUNCHER_PID=''
    A11Y_SESSION_BUS_PID=''
}
