# Helpers that add a screen reader to a private accessibility session (a11y_session.bash):
# Debian's Orca, speaking through a private speech-dispatcher; sourced.
#
# After a11y_start, orca_start starts speech-dispatcher with the espeak-ng module on ALSA's null
# device (without an audio output that exists, as with PulseAudio and no server, Orca falls
# silent after its third utterance), then Orca itself (run_orca.py) with its debug file, and returns once Orca has said
# that it is on. orca_said prints what Orca has said since orca_mark, one utterance a line;
# orca_expect waits for an utterance. The caller calls orca_stop from its EXIT trap before
# a11y_stop.

ORCA_HERE=$(dirname "${BASH_SOURCE[0]}")
ORCA_SPEECHD_MODULE=/usr/lib/speech-dispatcher-modules/sd_espeak-ng

# True when Orca and its speech can run here; otherwise prints what is missing.
orca_require_tools() {
    local missing=()
    command -v speech-dispatcher >/dev/null || missing+=(speech-dispatcher)
    [ -x "$ORCA_SPEECHD_MODULE" ] || missing+=(speech-dispatcher-espeak-ng)
    "$A11Y_PYTHON" -c 'import importlib.util as u, sys; sys.exit(not (u.find_spec("orca") and u.find_spec("speechd")))' \
        2>/dev/null || missing+=(orca)
    if [ ${#missing[@]} -gt 0 ]; then
        echo "missing: ${missing[*]} (scripts/install-deps test installs them)" >&2
        return 1
    fi
}

_orca_socket_up() { [ -S "$ORCA_SPEECHD_SOCKET" ]; }
_orca_on() { grep -q "SPEECH OUTPUT: 'Screen reader on\.'" "$ORCA_DEBUG_FILE" 2>/dev/null; }

_orca_fail() {
    local log
    echo "$1; the logs:" >&2
    for log in "$XS_TMP"/speechd.out "$XS_TMP"/speechd-log/*.log "$XS_TMP"/orca.out; do
        [ ! -s "$log" ] || { echo "--- $log" >&2; tail -n 40 "$log" >&2; }
    done
    return 1
}

orca_start() {
    local config=$XS_TMP/speechd
    mkdir -p "$config/modules" "$XS_TMP/speechd-log"
    cat >"$config/speechd.conf" <<EOC
LogLevel 3
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
EOC
    : >"$config/modules/espeak-ng.conf"
    # Where speech-dispatcher's clients look for it: in the session's own runtime folder.
    ORCA_SPEECHD_SOCKET=$XS_TMP/runtime/speech-dispatcher/speechd.sock
    mkdir -p "$(dirname "$ORCA_SPEECHD_SOCKET")"
    # A server of our own, in the foreground (-s) and kept while it has no client (-t 0), so that
    # no client starts another one.
    env -i "${XS_ENV[@]}" speech-dispatcher -s -t 0 -C "$config" -L "$XS_TMP/speechd-log" \
        -S "$ORCA_SPEECHD_SOCKET" >"$XS_TMP/speechd.out" 2>&1 &
    ORCA_SPEECHD_PID=$!
    xs_poll _orca_socket_up || { _orca_fail "speech-dispatcher did not start"; return; }

    ORCA_DEBUG_FILE=$XS_TMP/orca-debug.log
    : >"$ORCA_DEBUG_FILE"
    env -i "${XS_ENV[@]}" "$A11Y_PYTHON" "$ORCA_HERE/run_orca.py" "$ORCA_DEBUG_FILE" \
        >"$XS_TMP/orca.out" 2>&1 &
    ORCA_PID=$!
    _xs_poll_for $((XS_TIMEOUT * 3)) _orca_on || { _orca_fail "Orca did not say it is on"; return; }
    ORCA_MARK=0
}

# Every utterance of the debug file, one a line, without the period Orca adds after a word.
_orca_utterances() {
    sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)' *{.*}\$/\1/p" "$ORCA_DEBUG_FILE" |
        sed 's/ *$//; s/\.$//'
}

# Remembers how much Orca has said: orca_said prints what follows.
orca_mark() { ORCA_MARK=$(_orca_utterances | wc -l); }
orca_said() { _orca_utterances | tail -n "+$((ORCA_MARK + 1))"; }

_orca_said_line() { orca_said | grep -qxF -- "$1"; }
_orca_said_match() { orca_said | grep -qxE -- "$1"; }

# Runs a command (a key), then waits for Orca to say exactly the text given after it.
orca_expect() { # what, utterance, command...
    orca_mark
    "${@:3}"
    if xs_poll _orca_said_line "$2"; then
        pass "$1: Orca says '$2'"
    else
        fail "$1: Orca did not say '$2'; it said: $(orca_said | paste -sd '|')"
    fi
}

# As orca_expect, for an utterance that matches an extended regular expression; prints it.
orca_expect_match() { # what, expression, command...
    orca_mark
    "${@:3}"
    if xs_poll _orca_said_match "$2"; then
        pass "$1: Orca says '$(orca_said | grep -xE -- "$2" | head -n 1)'"
    else
        fail "$1: Orca said nothing matching '$2'; it said: $(orca_said | paste -sd '|')"
    fi
}

_orca_said_joined_match() { orca_said | paste -sd ' ' | grep -qE -- "$1"; }

# As orca_expect_match, for what Orca says in several utterances: the expression is matched
# against all it said after the command, joined by spaces.
orca_expect_joined() { # what, expression, command...
    orca_mark
    "${@:3}"
    if xs_poll _orca_said_joined_match "$2"; then
        pass "$1: Orca says '$(orca_said | paste -sd '|')'"
    else
        fail "$1: Orca said nothing matching '$2'; it said: $(orca_said | paste -sd '|')"
    fi
}

orca_stop() {
    _a11y_end "${ORCA_PID:-}"
    _a11y_end "${ORCA_SPEECHD_PID:-}"
    ORCA_PID='' ORCA_SPEECHD_PID=''
}
