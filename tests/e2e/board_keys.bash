# A board read through the accessibility bus and filled by the keyboard, for the end-to-end
# scripts that source this after x_session.bash, a11y_session.bash and checks.bash. The caller
# sets `tree` and `plan`, the files of the last tree read and of its solution, and `here`.

# ---- The accessible tree: path role name description states text value extents.
read_tree() { a11y_read tree >"$tree" || die "the accessible tree could not be read"; }
count_names() { awk -F'\t' -v re="$1" '$3 ~ re { n++ } END { print n + 0 }' "$tree"; }
_board_dealt() {
    read_tree
    [ "$(count_names '^数字 [0-9]: 元の位置$')" -eq 10 ] &&
        [ "$(count_names '^式[1-5]: 空き (＋|－) 空き ＝ -?[0-9]+$')" -eq 5 ]
}
solve_with_keys() { # the puzzle's number in the attack, the keys that bring the cursor top left
    xs_poll _board_dealt || die "puzzle $1: no fresh board"
    "$A11Y_PYTHON" "$here/solve_board.py" <"$tree" >"$plan" || die "puzzle $1 cannot be solved from its names"
    local places=() digits=() place digit
    while IFS=$'\t' read -r place digit _; do
        places+=("$place") digits+=("$digit")
    done <"$plan"
    # From the top-left slot along the top row, down to the bottom row's rightmost slot, back
    # along it.
    local walk=(0 1 2 3 4 5 9 8 7 6) moves=(Right Right Right Right Right Down Left Left Left)
    # shellcheck disable=SC2086 # the keys are words
    expect_event "puzzle $1: the cursor on ${places[0]}" "$(focus_on filler "${places[0]}: 空き")" \
        xdotool key $2
    local step i
    for step in "${!walk[@]}"; do
        i=${walk[$step]}
        if [ "$step" -gt 0 ]; then
            mark_events
            xdotool key "${moves[$((step - 1))]}"
            xs_poll _event_since_mark "$(focus_on filler "${places[$i]}: 空き")" ||
                die "puzzle $1: the cursor did not reach ${places[$i]}"
        fi
        mark_events
        xdotool key "${digits[$i]}"
        xs_poll _event_since_mark "$(renamed_to filler "${places[$i]}: 数字 ${digits[$i]}")" ||
            die "puzzle $1: tile ${digits[$i]} did not go into ${places[$i]}"
    done
    pass "puzzle $1 filled by the keyboard"
}
