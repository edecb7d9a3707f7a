# shellcheck shell=bash
# free_port NAME: a TCP port on 127.0.0.1 nothing listens on, below the kernel's range for the
# local ports of outgoing connections: a port in that range may be taken by any client socket
# between this check and the server's bind (the tests' own desktops open hundreds).
free_port() {
    local low=32768 high candidate
    if read -r high _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null && [ "$high" -gt 12000 ]; then
        low=$high
    fi
    for _ in $(seq 1 50); do
        candidate=$((10000 + RANDOM % (low - 10000)))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
            echo "$candidate"
            return 0
        fi
    done
    echo "$1: no free port found" >&2
    return 1
}
