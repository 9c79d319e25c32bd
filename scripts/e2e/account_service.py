"""A small account service for the sign-in path: HTTPS on 127.0.0.1 with a certificate of a test CA
made at run time, answering the few requests the sign-in, the profile and sign-out make.

    account_service.py --folder DIR --email E --password P

Makes DIR/ca.pem (the only root the program is to trust) and the server's key and certificate,
listens on a free port, writes the service's address to DIR/url when it is ready and every request
it answers (method, path, whether it carried a bearer token) to DIR/requests.log, one JSON a line.
Debian's python3 and openssl are all it needs.
"""

import argparse
import base64
import http.server
import json
import os
import ssl
import subprocess
import time

# The person who signs in, as the service knows them.
PROFILE = {
    "customerId": "cus_e2e",
    "name": "Ana",
    "surname": "Silva",
    "schoolName": "End-to-end School",
    "totpEnabled": False,
    "createdAt": "2026-01-05T09:00:00.000Z",
}


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_certificates(folder):
    """A CA and a server certificate for 127.0.0.1 signed by it; answers (certificate, key)."""
    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, request, cert = (os.path.join(folder, name) for name in ("server.key", "server.csr", "server.pem"))
    extensions = os.path.join(folder, "server.ext")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca, "-days", "2",
            "-subj", "/CN=Kestrune end-to-end test CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request, "-subj", "/CN=127.0.0.1")
    with open(extensions, "w") as out:
        out.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"
                  "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n")
    openssl("x509", "-req", "-in", request, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
            "-days", "2", "-extfile", extensions)
    return cert, key


def b64(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def access_token(email):
    """A token of the shape the program reads: three parts, the claims in the middle (unsigned)."""
    header = b64(json.dumps({"alg": "none", "typ": "JWT"}).encode())
    claims = b64(json.dumps({"email": email, "exp": int(time.time()) + 3600, "schoolName": PROFILE["schoolName"]})
                 .encode())
    return f"{header}.{claims}.{b64(b'e2e')}"


def handler_for(args):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def reply(self, status, body):
            data = json.dumps(body).encode()
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def record(self):
            with open(os.path.join(args.folder, "requests.log"), "a") as log:
                log.write(json.dumps({"method": self.command, "path": self.path,
                                      "bearer": self.headers.get("Authorization", "").startswith("Bearer ")}) + "\n")

        def body(self):
            length = int(self.headers.get("Content-Length") or 0)
            try:
                return json.loads(self.rfile.read(length) or b"{}")
            except ValueError:
                return {}

        def signed_in(self):
            return self.headers.get("Authorization", "").startswith("Bearer ")

        def do_POST(self):
            self.record()
            sent = self.body()
            if self.path == "/v1/auth/login":
                if sent.get("email") == args.email and sent.get("password") == args.password:
                    self.reply(200, {"accessToken": access_token(args.email)})
                else:
                    self.reply(401, {"error": "Invalid email or password"})
            elif self.path == "/v1/auth/token/renew" and self.signed_in():
                self.reply(200, {"accessToken": access_token(args.email)})
            else:
                self.reply(404, {"error": "Not found"})

        def do_GET(self):
            self.record()
            if self.path == "/v1/auth/profile" and self.signed_in():
                self.reply(200, {"profile": dict(PROFILE, email=args.email)})
            elif self.path.startswith("/v1/app-config/welcome-background"):
                self.reply(200, {"changed": True, "images": []})
            else:
                self.reply(404, {"error": "Not found"})

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--email", required=True)
    parser.add_argument("--password", required=True)
    args = parser.parse_args()
    cert, key = make_certificates(args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(args))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    ready = os.path.join(args.folder, "url")
    with open(ready + ".part", "w") as out:
        out.write(f"https://127.0.0.1:{server.server_address[1]}")
    os.replace(ready + ".part", ready)
    server.serve_forever()


if __name__ == "__main__":
    main()
