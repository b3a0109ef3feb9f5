#!/usr/bin/env python3
"""Counts the bytes X clients send to an X server, as a thin client's
network would carry them: a TCP proxy between the clients and the server.

  x11_byte_counter.py LISTEN_PORT SERVER_PORT COUNTS_FILE

Listens on 127.0.0.1:LISTEN_PORT (display N is port 6000 + N) and joins
each connection to 127.0.0.1:SERVER_PORT. Whenever it gets SIGUSR1, and
when it ends (SIGTERM), it writes to COUNTS_FILE: a first line with the
bytes sent so far from the clients to the server, then from the server to
the clients, over every connection since the start; then a line for each
kind of request the clients sent, "OPCODE COUNT BYTES", the most bytes
first (core requests below 128, extensions' from 128 on). A client that
reaches the server through it cannot share memory with the server, so
every picture it shows travels through the proxy.
"""

import selectors
import signal
import socket
import struct
import sys


class RequestCounter:
    """Splits one client's byte stream into X requests and counts them by
    major opcode: after the 12-byte set-up and its two padded strings, each
    request gives its length in 4-byte units (0: BIG-REQUESTS, the length
    in the next 4 bytes)."""

    def __init__(self, totals):
        self.totals = totals
        self.buffer = b""
        self.order = None
        self.skip = 0  # bytes of the current request still to come

    def feed(self, data):
        self.buffer += data
        while True:
            if self.order is None:
                if len(self.buffer) < 12:
                    return
                self.order = "<" if self.buffer[0:1] == b"l" else ">"
                name, auth = struct.unpack(self.order + "HH", self.buffer[6:10])
                self.skip = 12 + (name + 3) // 4 * 4 + (auth + 3) // 4 * 4
            if self.skip:
                taken = min(self.skip, len(self.buffer))
                self.buffer = self.buffer[taken:]
                self.skip -= taken
                if self.skip:
                    return
                continue
            if len(self.buffer) < 4:
                return
            opcode = self.buffer[0]
            (units,) = struct.unpack(self.order + "H", self.buffer[2:4])
            if units == 0:
                if len(self.buffer) < 8:
                    return
                (units,) = struct.unpack(self.order + "I", self.buffer[4:8])
            size = max(units * 4, 4)
            count, total = self.totals.get(opcode, (0, 0))
            self.totals[opcode] = (count + 1, total + size)
            self.skip = size


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    listen_port, server_port, counts_file = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", listen_port))
    listener.listen(16)
    listener.setblocking(False)

    selector = selectors.DefaultSelector()
    selector.register(listener, selectors.EVENT_READ)
    # Each socket's partner, and which way its bytes go (0: to the server).
    partner, direction, requests = {}, {}, {}
    totals = [0, 0]
    kinds = {}
    state = {"write": False, "end": False}

    def write_counts():
        with open(counts_file, "w", encoding="ascii") as f:
            f.write(f"{totals[0]} {totals[1]}\n")
            for opcode, (count, size) in sorted(kinds.items(), key=lambda k: -k[1][1]):
                f.write(f"{opcode} {count} {size}\n")

    signal.signal(signal.SIGUSR1, lambda *_: state.update(write=True))
    signal.signal(signal.SIGTERM, lambda *_: state.update(end=True))
    write_counts()

    def close(sock):
        for s in (sock, partner.get(sock)):
            if s is None or s not in partner:
                continue
            selector.unregister(s)
            s.close()
            del partner[s]
            del direction[s]
            requests.pop(s, None)

    while not state["end"]:
        for key, _ in selector.select(timeout=0.05):
            sock = key.fileobj
            if sock is listener:
                try:
                    client, _ = listener.accept()
                except BlockingIOError:
                    continue
                client.setblocking(True)
                server = socket.create_connection(("127.0.0.1", server_port))
                for s in (client, server):
                    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                partner[client], partner[server] = server, client
                direction[client], direction[server] = 0, 1
                requests[client] = RequestCounter(kinds)
                selector.register(client, selectors.EVENT_READ)
                selector.register(server, selectors.EVENT_READ)
                continue
            if sock not in partner:
                continue
            try:
                data = sock.recv(1 << 16)
            except OSError:
                data = b""
            if not data:
                close(sock)
                continue
            totals[direction[sock]] += len(data)
            if sock in requests:
                requests[sock].feed(data)
            # Blocking: the other side takes it at its own pace, as a network would.
            partner[sock].sendall(data)
        if state["write"]:
            state["write"] = False
            write_counts()
    write_counts()


if __name__ == "__main__":
    main()
