#!/usr/bin/env python3
"""A UDP relay that can pull the cable: forwards datagrams between the clients that send to
LISTEN_PORT and the server at SERVER_PORT (each client source gets an upstream socket of its
own, so a client that reconnects from a new port is a new flow), and forwards nothing in either
direction from AT seconds after the first datagram for FOR seconds.

    udp_cut_relay.py LISTEN_PORT SERVER_PORT AT FOR
"""
import selectors
import socket
import sys
import time


def stamp():
    now = time.time()
    return time.strftime("%H:%M:%S", time.localtime(now)) + f".{int(now * 1000) % 1000:03d}"


def seconds(text, what):
    try:
        value = float(text)
    except ValueError:
        sys.exit(f"udp_cut_relay: {what} must be a number of seconds, not '{text}'")
    if value < 0:
        sys.exit(f"udp_cut_relay: {what} must not be negative, not '{text}'")
    return value


def port(text, what):
    if not text.isdigit() or not 0 < int(text) < 65536:
        sys.exit(f"udp_cut_relay: {what} must be a port from 1 to 65535, not '{text}'")
    return int(text)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    listen_port = port(sys.argv[1], "LISTEN_PORT")
    server = ("127.0.0.1", port(sys.argv[2], "SERVER_PORT"))
    cut_at = seconds(sys.argv[3], "AT")
    cut_for = seconds(sys.argv[4], "FOR")

    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind(("127.0.0.1", listen_port))
    chooser = selectors.DefaultSelector()
    chooser.register(front, selectors.EVENT_READ, None)
    upstream = {}  # client address -> socket towards the server
    started = None
    state = "forwarding"

    def cut_now():
        if started is None:
            return False
        elapsed = time.monotonic() - started
        return cut_at <= elapsed < cut_at + cut_for

    while True:
        for key, _ in chooser.select(timeout=0.1):
            sock = key.fileobj
            data, source = sock.recvfrom(65536)
            if started is None:
                started = time.monotonic()
            if cut_now():
                continue
            if key.data is None:
                if source not in upstream:
                    up = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                    up.connect(server)
                    upstream[source] = up
                    chooser.register(up, selectors.EVENT_READ, source)
                upstream[source].send(data)
            else:
                front.sendto(data, key.data)
        now_cut = cut_now()
        if now_cut and state == "forwarding":
            state = "cut"
            print(f"[{stamp()}] relay: link cut for {cut_for:g} s", flush=True)
        elif not now_cut and state == "cut":
            state = "forwarding"
            print(f"[{stamp()}] relay: link back", flush=True)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
