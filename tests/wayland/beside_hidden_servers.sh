#!/usr/bin/env bash
# The Wayland test beside X servers that it can see by their sockets alone: sockets of another
# user (nobody) on /tmp/.X11-unix/X<n> for the first two free displays, with no lock file and no
# abstract socket, as servers of another container that shares the folder have. Weston must leave
# them alone: after the Wayland test they are still there, the same sockets, and still answer.
# It all happens in a mount namespace of the test's own, with a fresh socket folder, so that
# nothing of the machine is touched.
# Usage: beside_hidden_servers.sh <wayland_test.sh> [ITS ARGUMENTS...]
set -euo pipefail

skip() {
    echo "skipped: $*"
    exit 77
}
[ $# -ge 1 ] || { echo "usage: $0 <wayland_test.sh> [ITS ARGUMENTS...]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] ||
    skip "needs root, to hold sockets as another user (nobody) in a mount namespace of its own"
if [ -z "${CORVIL_HIDDEN_SERVERS_NAMESPACE:-}" ]; then
    why=$(unshare --mount true 2>&1) || skip "needs a mount namespace of its own: $why"
    [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix || [ -d /tmp/.X11-unix ]
    export CORVIL_HIDDEN_SERVERS_NAMESPACE=1
    exec unshare --mount --propagation private bash "$(realpath "$0")" "$@"
fi
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix

# The first two displays in a row whose lock files and abstract sockets are free: the first that
# Weston would take.
taken() { [ -e "/tmp/.X$1-lock" ] || grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix; }
first=0
while taken "$first" || taken $((first + 1)); do
    first=$((first + 1))
done
hidden=("/tmp/.X11-unix/X$first" "/tmp/.X11-unix/X$((first + 1))")

# The servers: listening path sockets held by nobody until their standard input closes.
coproc holder {
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- /usr/bin/python3 -c '
import os, socket, sys
held = []
for path in sys.argv[1:]:
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(8)
    held.append(server)
print("listening", flush=True)
os.read(0, 1)
' "${hidden[@]}"
}
read -r -t 10 -u "${holder[0]}" ready || true
[ "${ready:-}" = listening ] || { echo "FAIL: nobody could not hold ${hidden[*]}" >&2; exit 1; }
before=$(stat -c '%i %U' "${hidden[@]}")
echo "== beside hidden servers of nobody on ${hidden[*]}"

status=0
"$@" || status=$?

# Each socket still the one nobody holds, and answering.
answers() {
    /usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$1" 2>/dev/null
}
after=$(stat -c '%i %U' "${hidden[@]}" 2>&1 || true)
if [ "$after" != "$before" ]; then
    echo "FAIL: the hidden servers' sockets changed: before '$before', after '$after'" >&2
    status=1
fi
for socket in "${hidden[@]}"; do
    answers "$socket" || { echo "FAIL: $socket no longer answers" >&2; status=1; }
done
[ "$status" -ne 0 ] || echo "ok: the hidden servers' sockets are theirs still, and answer"
exit "$status"
