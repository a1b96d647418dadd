#!/usr/bin/env python3
# A hostile loopback server for the engine's fetches and relay connection, run as a process of
# its own. It prints its port, then one line per connection ("connection /path SECONDS", the
# server's monotonic clock). Paths:
#   /endless        an HTTP 200 body without a length that never ends
#   /huge-length    an HTTP 200 announcing 1 GB and sending as fast as it can
#   /relay-huge     a WebSocket handshake, then a text frame announcing 1 GB, streamed
#   /relay-good     a WebSocket handshake, "GOOD", then a close
#   /r/...          the relay's own path: as /relay-huge or /relay-good, chosen by the first
#                   argument ("huge" or "good"; "good" without one)
# Every transfer stops by itself after 60 seconds or 2 GB, and the server after 120 seconds.
import base64
import hashlib
import socket
import socketserver
import sys
import threading
import time

LIMIT_BYTES = 2 * 1024 * 1024 * 1024
LIMIT_SECONDS = 60
CHUNK = b"x" * 65536
RELAY_MODE = sys.argv[1] if len(sys.argv) > 1 else "good"


def stream(conn, started, path):
    # "ended PATH BYTES" once the transfer stops, by its limits or because the peer hung up.
    sent = 0
    try:
        while sent < LIMIT_BYTES and time.monotonic() - started < LIMIT_SECONDS:
            conn.sendall(CHUNK)
            sent += len(CHUNK)
    finally:
        print("ended %s %d" % (path, sent), flush=True)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        conn.settimeout(LIMIT_SECONDS)
        request = b""
        try:
            while b"\r\n\r\n" not in request and len(request) < 65536:
                more = conn.recv(4096)
                if not more:
                    return
                request += more
            path = request.split(b" ")[1].decode("latin-1").split("?")[0]
            started = time.monotonic()
            print("connection %s %.3f" % (path, started), flush=True)
            original = path
            if path.startswith("/r/"):
                path = "/relay-" + RELAY_MODE
            if path == "/endless":
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n")
                stream(conn, started, original)
            elif path == "/huge-length":
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1073741824\r\n"
                             b"Connection: close\r\n\r\n")
                stream(conn, started, original)
            elif path.startswith("/relay"):
                key = b""
                for line in request.split(b"\r\n"):
                    if line.lower().startswith(b"sec-websocket-key:"):
                        key = line.split(b":", 1)[1].strip()
                accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
                conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
                if path == "/relay-huge":
                    conn.sendall(bytes([0x81, 127]) + (1 << 30).to_bytes(8, "big"))
                    stream(conn, started, original)
                else:
                    conn.sendall(bytes([0x81, 4]) + b"GOOD")
                    conn.sendall(bytes([0x88, 2]) + (1000).to_bytes(2, "big"))
                    time.sleep(0.2)
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Timer(120, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
