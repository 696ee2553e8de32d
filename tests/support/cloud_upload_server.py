#!/usr/bin/env python3
"""A stand-in of the cloud viewing service for the upload tests.

cloud_upload_server.py FOLDER [--tls CERT KEY]

Listens on 127.0.0.1 at a free port (https with the certificate and key
given, else plain http) and writes the port into FOLDER/port once it
listens. Every request is recorded as FOLDER/request-<n>.json (method, path,
headers) and FOLDER/request-<n>.body (the body's bytes). The answer is read
from FOLDER/reply.json at each request: {"status": 200, "body": "..."}; the
default is 200 with an empty JSON object.
"""
import http.server
import json
import os
import ssl
import sys


def main():
    folder = sys.argv[1]
    tls = None
    if len(sys.argv) >= 5 and sys.argv[2] == "--tls":
        tls = (sys.argv[3], sys.argv[4])
    counter = {"n": 0}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def answer(self):
            length = int(self.headers.get("Content-Length", "0") or "0")
            body = self.rfile.read(length) if length > 0 else b""
            counter["n"] += 1
            stem = os.path.join(folder, "request-%d" % counter["n"])
            with open(stem + ".body", "wb") as out:
                out.write(body)
            with open(stem + ".json.part", "w") as out:
                json.dump({"method": self.command, "path": self.path,
                           "headers": {k: v for k, v in self.headers.items()}}, out)
            os.replace(stem + ".json.part", stem + ".json")
            reply = {"status": 200, "body": "{}"}
            try:
                with open(os.path.join(folder, "reply.json")) as extra:
                    reply.update(json.load(extra))
            except (OSError, ValueError):
                pass
            data = reply["body"].encode("utf-8")
            self.send_response(int(reply["status"]))
            if int(reply["status"]) != 204:
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            if int(reply["status"]) != 204:
                self.wfile.write(data)

        do_POST = answer
        do_GET = answer

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(os.path.join(folder, "port.part"), "w") as out:
        out.write(str(server.server_address[1]))
    os.replace(os.path.join(folder, "port.part"), os.path.join(folder, "port"))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
