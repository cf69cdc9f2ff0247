"""Loopback FTP server for the tests of the FTP clients.

Serves one user on 127.0.0.1 with a free port, prints "PORT <n>" on its first line and ends when
its standard input closes, so it never outlives the test that started it.

    ftp_server.py --root DIR --user NAME --password TEXT [--throttle BYTES] [--tls CERT KEY]
                  [--listing FILE [--repeat N] [--byte-delay SECONDS]]

With --tls the server asks for explicit TLS on the control and data channels; when CERT does not
exist yet, a self-signed certificate for 127.0.0.1 is made and written to CERT and KEY.

With --listing every MLSD and LIST sends the bytes of FILE in place of the folder's entries, N times
(0: without end); with --byte-delay one byte at a time, each after that pause. Everything else
(downloads, renames) works on the real folder.
"""

import argparse
import itertools
import logging
import os
import sys
import threading
import time

from pyftpdlib import handlers
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def make_certificate(cert_path, key_path):
    from OpenSSL import crypto

    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.set_version(2)
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(int.from_bytes(os.urandom(8), "big"))
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(24 * 3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
    ])
    cert.sign(key, "sha256")
    with open(key_path, "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
    with open(cert_path, "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))


class TlsDataChannel(TLS_DTPHandler):
    def readable(self):
        # libcurl starts TLS on a data connection before it sends the transfer command, which
        # pyftpdlib would otherwise take for a client that went away.
        return self._ssl_accepting or super().readable()


def scripted_filesystem(listing_file, repeat, byte_delay):
    with open(listing_file, "rb") as f:
        data = f.read()

    def listing(*_):
        blocks = itertools.repeat(data) if repeat == 0 else itertools.repeat(data, repeat)
        for block in blocks:
            if not byte_delay:
                yield block
                continue
            for byte in block:
                time.sleep(byte_delay)
                yield bytes([byte])

    if byte_delay:
        # The listing producer would otherwise gather 20 bytes before it sends.
        handlers.BufferedIteratorProducer.loops = 1
    return type("ScriptedFS", (AbstractedFS,), {"format_list": listing, "format_mlsx": listing})


def stop_when_stdin_closes():
    sys.stdin.buffer.read()
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--listing")
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--byte-delay", type=float, default=0)
    args = parser.parse_args()

    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    if args.tls:
        cert, key = args.tls
        if not os.path.exists(cert):
            make_certificate(cert, key)
        handler = type("Handler", (TLS_FTPHandler,), {})
        handler.certfile = cert
        handler.keyfile = key
        handler.tls_control_required = True
        handler.tls_data_required = True
        dtp = TlsDataChannel
    else:
        handler = type("Handler", (FTPHandler,), {})
        dtp = type("Dtp", (ThrottledDTPHandler,), {})
        if args.throttle:
            dtp.read_limit = args.throttle
            dtp.write_limit = args.throttle
    handler.dtp_handler = dtp
    if args.listing:
        handler.abstracted_fs = scripted_filesystem(args.listing, args.repeat, args.byte_delay)
    handler.authorizer = authorizer
    handler.timeout = 60
    handler.auth_failed_timeout = 0.1

    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)
    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
