#!/usr/bin/env python3
"""Compiles a resource module: a string table and embedded files become one C++ source with a
QoResourceTable (platform/win32/ResourceModule.h) and a header with the ids of the strings.

String table format (UTF-8), one entry a line:
    IDS_NAME 1234 "text"
Blank lines and lines starting with '#' are ignored. Ids are 0 to 65535, each id and each name
once. Escapes in the text: \\\\ \\" \\' \\n \\r \\t \\uXXXX \\UXXXXXXXX; anything else after a
backslash is an error, and so is a text that is empty or holds U+0000.

Embedded files keep their bytes exactly and are named after their file name; two names that
differ only in ASCII case are an error, since lookups ignore that case.

Outputs are only rewritten when their content changes, so that an edited text does not rebuild
every user of the ids header.
"""

import argparse
import os
import re
import sys

MAX_ID = 0xFFFF


class ResourceError(Exception):
    pass


NAME_ID = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)[ \t]+([0-9]+)[ \t]+\"")
SIMPLE_ESCAPES = {"\\": "\\", '"': '"', "'": "'", "n": "\n", "r": "\r", "t": "\t"}
HEX_ESCAPES = {"u": 4, "U": 8}


def parse_text(line, start, where):
    """Reads the text after the opening quote at start; returns it and the index after the closing quote."""
    out = []
    i = start
    while True:
        if i >= len(line):
            raise ResourceError(f"{where}: the text has no closing quote")
        c = line[i]
        if c == '"':
            return "".join(out), i + 1
        if c != "\\":
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(line):
            raise ResourceError(f"{where}: bad escape: a backslash ends the line")
        e = line[i + 1]
        if e in SIMPLE_ESCAPES:
            out.append(SIMPLE_ESCAPES[e])
            i += 2
            continue
        if e in HEX_ESCAPES:
            digits = line[i + 2 : i + 2 + HEX_ESCAPES[e]]
            if len(digits) != HEX_ESCAPES[e] or not re.fullmatch(r"[0-9A-Fa-f]+", digits):
                raise ResourceError(f"{where}: bad escape '\\{e}{digits}': needs {HEX_ESCAPES[e]} hex digits")
            cp = int(digits, 16)
            if cp > 0x10FFFF or 0xD800 <= cp <= 0xDFFF:
                raise ResourceError(f"{where}: bad escape '\\{e}{digits}': not a Unicode scalar value")
            out.append(chr(cp))
            i += 2 + HEX_ESCAPES[e]
            continue
        raise ResourceError(f"{where}: bad escape '\\{e}'")


def parse_strings(path):
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise ResourceError(f"{path}: cannot read: {e.strerror}")
    entries = []
    names = {}
    ids = {}
    for number, data in enumerate(raw.split(b"\n"), start=1):
        where = f"{path}:{number}"
        try:
            line = data.decode("utf-8")
        except UnicodeDecodeError as e:
            raise ResourceError(f"{where}: not UTF-8 (byte {e.start + 1} of the line)")
        line = line.rstrip("\r")
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        line = line.lstrip(" \t")
        m = NAME_ID.match(line)
        if not m:
            raise ResourceError(f'{where}: expected NAME ID "text"')
        name, id_text = m.group(1), m.group(2)
        rid = int(id_text)
        if rid > MAX_ID:
            raise ResourceError(f"{where}: id {id_text} of {name} is above {MAX_ID}")
        text, end = parse_text(line, m.end(), where)
        if line[end:].strip(" \t"):
            raise ResourceError(f"{where}: unexpected text after the closing quote: {line[end:].strip()}")
        if not text:
            raise ResourceError(f"{where}: the text of {name} is empty")
        if "\0" in text:
            raise ResourceError(f"{where}: the text of {name} holds U+0000")
        if name in names:
            raise ResourceError(f"{where}: duplicate name {name} (first on line {names[name]})")
        if rid in ids:
            first_name, first_line = ids[rid]
            raise ResourceError(f"{where}: duplicate id {rid} of {name} (already {first_name} on line {first_line})")
        names[name] = number
        ids[rid] = (name, number)
        entries.append((name, rid, text))
    return entries


def utf16_units(text):
    data = text.encode("utf-16-le")
    return len(data) // 2


def cpp_u16_literal(text):
    """A u"" literal whose UTF-16 units are exactly those of text."""
    out = ['u"']
    for c in text:
        cp = ord(c)
        if c in '\\"?':
            out.append("\\" + c)
        elif 0x20 <= cp < 0x7F:
            out.append(c)
        elif cp < 0x80:
            out.append(f"\\{cp:03o}")
        elif cp <= 0xFFFF:
            out.append(f"\\u{cp:04X}")
        else:
            out.append(f"\\U{cp:08X}")
    out.append('"')
    return "".join(out)


# Printable ASCII stays as it is; every other byte is a three-digit octal escape, which never
# swallows a following digit.
def byte_text(b):
    c = chr(b)
    if c in '\\"?':
        return "\\" + c
    if 0x20 <= b < 0x7F:
        return c
    return f"\\{b:03o}"


BYTE_TEXT = [byte_text(b) for b in range(256)]


def cpp_byte_literal(data, indent="    ", chunk=64):
    if not data:
        return indent + '""'
    lines = []
    for pos in range(0, len(data), chunk):
        lines.append(indent + '"' + "".join(BYTE_TEXT[b] for b in data[pos : pos + chunk]) + '"')
    return "\n".join(lines)


def read_files(paths):
    files = []
    seen = {}
    for path in paths:
        name = os.path.basename(path)
        if not name.isascii():
            raise ResourceError(f"{path}: embedded file names must be ASCII")
        key = name.upper()
        if key in seen:
            raise ResourceError(f"{path}: name {name} clashes with {seen[key]} (case is ignored)")
        seen[key] = path
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            raise ResourceError(f"{path}: cannot read: {e.strerror}")
        if len(data) > 0xFFFFFFFF:
            raise ResourceError(f"{path}: larger than 4 GiB")
        files.append((name, data))
    files.sort(key=lambda f: f[0].upper())
    return files


def generate(symbol, module_name, strings, files, header_include, sources):
    generated = f"// Generated by cmake/QoResgen.py from {', '.join(sources) or 'nothing'}; do not edit.\n"
    header = [
        "#pragma once",
        "",
        generated.rstrip("\n"),
        "",
        '#include "platform/win32/ResourceModule.h"',
        "",
    ]
    for name, rid, _ in sorted(strings, key=lambda s: s[1]):
        header.append(f"#define {name} {rid}")
    if strings:
        header.append("")
    header.append(f"extern const QoResourceTable {symbol};")
    header_text = "\n".join(header) + "\n"

    src = [generated, f'#include "{header_include}"', "", "namespace", "{"]
    if strings:
        src.append("const QoStringResourceEntry strings[] = {")
        for name, rid, text in sorted(strings, key=lambda s: s[1]):
            src.append(f"    {{{rid}, {utf16_units(text)}, {cpp_u16_literal(text)}}}, // {name}")
        src.append("};")
    for index, (name, data) in enumerate(files):
        src.append(f"// {name}")
        src.append(f"alignas(16) const unsigned char file{index}[] =")
        src.append(cpp_byte_literal(data) + ";")
    if files:
        src.append("const QoEmbeddedResourceEntry files[] = {")
        for index, (name, data) in enumerate(files):
            src.append(f'    {{u"YSTREAM", {cpp_u16_literal(name)}, file{index}, {len(data)}}},')
        src.append("};")
    src.append("} // namespace")
    src.append("")
    src.append(
        f'extern const QoResourceTable {symbol} = {{"{module_name}", '
        f'{"strings" if strings else "nullptr"}, {len(strings)}, '
        f'{"files" if files else "nullptr"}, {len(files)}}};'
    )
    return header_text, "\n".join(src) + "\n"


def write_if_changed(path, text):
    data = text.encode("utf-8")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--symbol", required=True, help="C++ name of the QoResourceTable")
    parser.add_argument("--module-name", help="name of the module (default: the symbol)")
    parser.add_argument("--strings", help="the string table")
    parser.add_argument("--ystream", nargs="*", default=[], help="files embedded as YSTREAM resources")
    parser.add_argument("--header", required=True, help="header to write")
    parser.add_argument("--header-include", required=True, help="how the source includes the header")
    parser.add_argument("--source", required=True, help="C++ source to write")
    args = parser.parse_args(argv)
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", args.symbol):
        parser.error(f"--symbol {args.symbol} is not a C++ name")
    try:
        strings = parse_strings(args.strings) if args.strings else []
        files = read_files(args.ystream)
    except ResourceError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    sources = ([os.path.basename(args.strings)] if args.strings else []) + [f[0] for f in files]
    header, source = generate(args.symbol, args.module_name or args.symbol, strings, files, args.header_include, sources)
    write_if_changed(args.header, header)
    write_if_changed(args.source, source)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
