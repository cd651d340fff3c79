#!/usr/bin/env python3
"""Writes a tampered copy of an audit package, for the verifier's tests.

tamper_package.py IN.zip OUT.zip OPERATION [ARGS...]
  set-cell FILE ROW COLUMN VALUE  a value (raw CSV text; "+N" adds N to a number, keeping its decimals)
  flip-hex FILE ROW COLUMN        the last hex digit of a hex value changed
  drop-row FILE ROW               a record removed
  sub FILE REGEX REPLACEMENT       the first match of a (multi-line) regular expression replaced
  put-file NAME TEXT              a file added or replaced, the manifest left as it is
  remove-file NAME                a file taken out, the manifest left as it is
  edit-manifest                   one digit of the manifest's first hash changed
  replace-certificate             the first CERTIFICADO event re-signed by a new key posing as the treasury,
                                  and tesouro.pub replaced by that key (openssl makes the key and signs)
ROW is a 1-based data record, or COLUMN=VALUE for the first record whose (unquoted) value is VALUE.
A CSV or sub edit rewrites that file's line of MANIFESTO.txt, so only the checks behind the manifest can catch it.
Records are edited as raw text, so everything else stays byte for byte as exported.
"""

import hashlib
import os
import re
import subprocess
import sys
import tempfile
import zipfile
from decimal import Decimal


def split_outside_quotes(text, separator):
    parts, start, quoted = [], 0, False
    for i, c in enumerate(text):
        if c == '"':
            quoted = not quoted
        elif c == separator and not quoted:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


def split_records(text):
    """Raw records (without their \\n) of a CSV whose quoted values may hold newlines."""
    records = split_outside_quotes(text, "\n")
    return records[:-1] if records[-1] == "" else records


def split_fields(record):
    return split_outside_quotes(record, ",")


def unquote(raw):
    return raw[1:-1].replace('""', '"') if raw.startswith('"') else raw


def find_row(header, rows, selector):
    if "=" in selector:
        column, value = selector.split("=", 1)
        k = header.index(column)
        for n, row in enumerate(rows):
            if unquote(split_fields(row)[k]) == value:
                return n
        sys.exit("no record with %s" % selector)
    return int(selector) - 1


def edit_csv(text, operation, args):
    records = split_records(text)
    header, rows = split_fields(records[0]), records[1:]
    n = find_row(header, rows, args[0])
    if operation == "drop-row":
        del rows[n]
    else:
        fields = split_fields(rows[n])
        k = header.index(args[1])
        raw = fields[k]
        if operation == "set-cell" and args[2].startswith("+"):
            number = unquote(raw)
            scale = len(number.split(".")[1]) if "." in number else 0
            total = Decimal(number) + Decimal(args[2][1:])
            new = format(total.quantize(Decimal(1).scaleb(-scale)), "f")
            fields[k] = '"%s"' % new if raw.startswith('"') else new
        elif operation == "set-cell":
            fields[k] = args[2]
        else:
            value = unquote(raw)
            digit = "0" if value[-1] != "0" else "1"
            fields[k] = '"%s%s"' % (value[:-1], digit) if raw.startswith('"') else value[:-1] + digit
        rows[n] = ",".join(fields)
    return "\n".join([records[0]] + rows) + "\n"


def csv_text(value):
    return '"%s"' % value.replace('"', '""')


def forged_key(folder):
    """A fresh Ed25519 key: (PEM private key path, 32 public bytes)."""
    pem = os.path.join(folder, "forged.pem")
    subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", pem], check=True)
    der = subprocess.run(["openssl", "pkey", "-in", pem, "-pubout", "-outform", "DER"], check=True,
                         stdout=subprocess.PIPE).stdout
    return pem, der[-32:]


def sign(folder, pem, message):
    path = os.path.join(folder, "message.bin")
    with open(path, "wb") as f:
        f.write(message)
    return subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", pem, "-in", path], check=True,
                          stdout=subprocess.PIPE).stdout


def replace_certificate(contents):
    with tempfile.TemporaryDirectory() as folder:
        pem, public = forged_key(folder)
        kh = hashlib.blake2b(public, digest_size=32).hexdigest()
        kid, fingerprint = kh[:16], " ".join(kh[:32].upper()[i:i + 4] for i in range(0, 32, 4))
        records = split_records(contents["jornal.csv"].decode("utf-8"))
        header = split_fields(records[0])
        n = find_row(header, records[1:], "cj_tipo=CERTIFICADO") + 1
        fields = split_fields(records[n])
        text = unquote(fields[header.index("texto")])

        def keep_quotes(match, value):
            return match.group(1) + ('"%s"' % value if match.group(2).startswith('"') else value)
        text = re.sub(r"(?m)^(chave=)(.*)$", lambda m: keep_quotes(m, kid), text, count=1)
        text = re.sub(r"(?m)^(tesouro_publica=)(.*)$", lambda m: keep_quotes(m, public.hex()), text)
        text = re.sub(r"(?m)^(tesouro_impressao=)(.*)$", lambda m: keep_quotes(m, fingerprint), text)
        digest = hashlib.blake2b(text.encode("utf-8"), digest_size=32)
        signature = sign(folder, pem, digest.digest())
    for column, value in (("cj_chave", kid), ("cj_hash", digest.hexdigest()), ("cj_assinatura", signature.hex()),
                          ("cj_conteudo", text), ("texto", text)):
        fields[header.index(column)] = csv_text(value)
    records[n] = ",".join(fields)
    contents["jornal.csv"] = ("\n".join(records) + "\n").encode("utf-8")
    contents["tesouro.pub"] = ("ORV-CAIXA chave publica do tesouro 1\npublica=%s\nimpressao=%s\n"
                               % (public.hex(), fingerprint)).encode("utf-8")


def rehash(contents, names):
    lines = contents["MANIFESTO.txt"].decode("utf-8").split("\n")
    for name in names:
        digest = hashlib.sha256(contents[name]).hexdigest()
        lines = [digest + "  " + name if line.endswith("  " + name) else line for line in lines]
    contents["MANIFESTO.txt"] = "\n".join(lines).encode("utf-8")


def main(argv):
    source, target, operation, args = argv[1], argv[2], argv[3], argv[4:]
    with zipfile.ZipFile(source) as z:
        files = [(i.filename, z.read(i)) for i in z.infolist()]
    contents = dict(files)
    order = [name for name, _ in files]
    if operation in ("set-cell", "flip-hex", "drop-row"):
        name = args[0]
        contents[name] = edit_csv(contents[name].decode("utf-8"), operation, args[1:]).encode("utf-8")
        rehash(contents, [name])
    elif operation == "sub":
        name, text = args[0], contents[args[0]].decode("utf-8")
        changed = re.sub(args[1], args[2], text, count=1, flags=re.M)
        if changed == text:
            sys.exit("%s: nothing matches %s" % (name, args[1]))
        contents[name] = changed.encode("utf-8")
        rehash(contents, [name])
    elif operation == "replace-certificate":
        replace_certificate(contents)
        rehash(contents, ["jornal.csv", "tesouro.pub"])
    elif operation == "put-file":
        if args[0] not in contents:
            order.append(args[0])
        contents[args[0]] = args[1].encode("utf-8")
    elif operation == "remove-file":
        order.remove(args[0])
    elif operation == "edit-manifest":
        text = contents["MANIFESTO.txt"].decode("utf-8")
        contents["MANIFESTO.txt"] = (("0" if text[0] != "0" else "1") + text[1:]).encode("utf-8")
    else:
        sys.exit("unknown operation " + operation)
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
        for name in order:
            z.writestr(name, contents[name])


if __name__ == "__main__":
    main(sys.argv)
