"""A real SMTP server on 127.0.0.1 for the mail tests.

Prints "PORT <n>" once it listens. Every accepted message is written to <folder>/message-<n>.json (the
envelope, the TLS and login state of its session, and the message as Python's own e-mail parser reads it)
and <folder>/message-<n>.eml (the bytes received); every login attempt is appended to <folder>/auth.log.
"""
import argparse
import asyncio
import base64
import datetime
import email
import email.policy
import ipaddress
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def self_signed(folder):
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID

    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]),
                           critical=False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    cert_path = os.path.join(folder, "server-cert.pem")
    key_path = os.path.join(folder, "server-key.pem")
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return cert_path, key_path


def describe(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    headers = {k: str(v) for k, v in msg.items()}
    text = None
    attachments = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            attachments.append({"filename": part.get_filename(),
                                "contentType": part.get_content_type(),
                                "data": base64.b64encode(part.get_payload(decode=True)).decode()})
        elif text is None and part.get_content_type() == "text/plain":
            text = {"charset": part.get_content_charset(),
                    "transferEncoding": part.get("Content-Transfer-Encoding"),
                    "body": part.get_payload(decode=True).decode(part.get_content_charset() or "ascii")}
    return {"headers": headers, "contentType": msg.get_content_type(), "text": text,
            "attachments": attachments}


class Recorder:
    def __init__(self, folder, delay, refused_suffix):
        self.folder = folder
        self.delay = delay
        self.refused_suffix = refused_suffix
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refused_suffix and address.endswith(self.refused_suffix):
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.delay:
            await asyncio.sleep(self.delay)
        self.count += 1
        base = os.path.join(self.folder, "message-%d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        summary = describe(envelope.original_content)
        summary.update({"mailFrom": envelope.mail_from, "rcptTos": envelope.rcpt_tos,
                        "tls": session.ssl is not None,
                        "login": session.auth_data.login.decode() if session.authenticated else None})
        with open(base + ".json.part", "w", encoding="utf-8") as f:
            json.dump(summary, f, ensure_ascii=False)
        os.replace(base + ".json.part", base + ".json")
        return "250 OK"


def authenticator(folder, user, password):
    def check(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
            and auth_data.password.decode() == password
        with open(os.path.join(folder, "auth.log"), "a", encoding="utf-8") as f:
            f.write("%s %s tls=%s %s\n" % (mechanism, auth_data.login.decode(), session.ssl is not None,
                                          "accepted" if ok else "refused"))
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return check


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--auth", help="user:password the server requires")
    parser.add_argument("--starttls", action="store_true", help="offer STARTTLS with a fresh certificate")
    parser.add_argument("--delay", type=float, default=0.0, help="seconds to wait before accepting DATA")
    parser.add_argument("--refuse-rcpt", default="", help="refuse every recipient ending with this text")
    args = parser.parse_args()

    context = None
    if args.starttls:
        cert, key = self_signed(args.folder)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
    options = {"hostname": "orv-test", "tls_context": context, "auth_require_tls": False}
    if args.auth:
        user, password = args.auth.split(":", 1)
        options.update(auth_required=True, authenticator=authenticator(args.folder, user, password))
    handler = Recorder(args.folder, args.delay, args.refuse_rcpt)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(handler, **options), host="127.0.0.1", port=0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    # Ends with its parent: the test closes our standard input when it is done.
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
