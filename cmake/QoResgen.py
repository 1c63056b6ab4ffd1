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

Dialog templates (UTF-8, '#' comments), in dialog units, as a resource script writes them:
    NAME_OR_ID DIALOG x, y, cx, cy
    STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION     (optional; names or numbers joined by |)
    EXSTYLE WS_EX_CLIENTEDGE                        (optional)
    CAPTION "text"                                  (optional)
    FONT 8, "MS Shell Dlg"                          (optional)
    BEGIN
        CONTROL "text", id, "class", style, x, y, cx, cy [, exstyle]
    END
A named dialog is found by its name, a numbered one as "#id"; both under the dialog type "#5".
Controls start with WS_CHILD and WS_VISIBLE, as a resource compiler gives them ("NOT WS_VISIBLE"
takes a style away); an id is a number
(-1 for controls nobody asks for) or IDOK, IDCANCEL, IDC_STATIC. Each dialog becomes a compact
binary record (see DIALOG_FORMAT) that the platform layer reads back.

Resource scripts (UTF-8, '#' comments) hold menus, accelerator tables, toolbars and bitmaps, as a
resource script writes them:
    128 MENU
    BEGIN
        POPUP "&File"
        BEGIN
            MENUITEM "&Open...\tCtrl+O", ID_FILE_OPEN
            MENUITEM SEPARATOR
            MENUITEM "&Check", 32840, CHECKED GRAYED
        END
    END
    128 ACCELERATORS
    BEGIN
        "O", ID_FILE_OPEN, VIRTKEY, CONTROL
        VK_DELETE, ID_EDIT_CLEAR, VIRTKEY
    END
    128 TOOLBAR 16, 16
    BEGIN
        BUTTON ID_FILE_NEW
        SEPARATOR
    END
    128 BITMAP "toolbars/main.png"
An id is a number or a name that one of the --ids headers defines as "constexpr UINT NAME = 123;".
A menu compiles to the standard menu template (type "#4"), an accelerator table to its 8-byte
entries (type "#9"), a toolbar to version 1, width, height, count and the command ids, 0 for a
separator (type "#241"); a bitmap is a PNG file (relative to its script) kept as it is (type "#2").

Outputs are only rewritten when their content changes, so that an edited text does not rebuild
every user of the ids header.
"""

import argparse
import os
import re
import struct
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


DIALOG_TYPE = "#5"
# The record a dialog compiles to, little-endian: "QDLG", u16 version 1, u32 style, u32 exstyle,
# i16 x, y, cx, cy, u16 point size (0: no font), str caption, str face, u16 control count, then
# per control: i32 id, u32 style, u32 exstyle, i16 x, y, cx, cy, str class, str text. A str is a
# u16 count of UTF-16 units and the units.
DIALOG_FORMAT = 1

STYLE_NAMES = {
    "WS_OVERLAPPED": 0x00000000, "WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000,
    "WS_MINIMIZE": 0x20000000, "WS_VISIBLE": 0x10000000, "WS_DISABLED": 0x08000000,
    "WS_CLIPSIBLINGS": 0x04000000, "WS_CLIPCHILDREN": 0x02000000, "WS_MAXIMIZE": 0x01000000,
    "WS_CAPTION": 0x00C00000, "WS_BORDER": 0x00800000, "WS_DLGFRAME": 0x00400000,
    "WS_VSCROLL": 0x00200000, "WS_HSCROLL": 0x00100000, "WS_SYSMENU": 0x00080000,
    "WS_THICKFRAME": 0x00040000, "WS_GROUP": 0x00020000, "WS_TABSTOP": 0x00010000,
    "WS_MINIMIZEBOX": 0x00020000, "WS_MAXIMIZEBOX": 0x00010000,
    "DS_ABSALIGN": 0x01, "DS_SYSMODAL": 0x02, "DS_3DLOOK": 0x04, "DS_FIXEDSYS": 0x08,
    "DS_NOFAILCREATE": 0x10, "DS_LOCALEDIT": 0x20, "DS_SETFONT": 0x40, "DS_SHELLFONT": 0x48,
    "DS_MODALFRAME": 0x80, "DS_NOIDLEMSG": 0x100, "DS_SETFOREGROUND": 0x200, "DS_CONTROL": 0x400,
    "DS_CENTER": 0x800, "DS_CENTERMOUSE": 0x1000, "DS_CONTEXTHELP": 0x2000,
    "BS_PUSHBUTTON": 0x0, "BS_DEFPUSHBUTTON": 0x1, "BS_CHECKBOX": 0x2, "BS_AUTOCHECKBOX": 0x3,
    "BS_RADIOBUTTON": 0x4, "BS_3STATE": 0x5, "BS_AUTO3STATE": 0x6, "BS_GROUPBOX": 0x7,
    "BS_AUTORADIOBUTTON": 0x9, "BS_LEFTTEXT": 0x20, "BS_LEFT": 0x100, "BS_RIGHT": 0x200,
    "BS_CENTER": 0x300, "BS_MULTILINE": 0x2000,
    "SS_LEFT": 0x0, "SS_CENTER": 0x1, "SS_RIGHT": 0x2, "SS_SIMPLE": 0xB, "SS_LEFTNOWORDWRAP": 0xC,
    "SS_ETCHEDHORZ": 0x10, "SS_NOPREFIX": 0x80, "SS_NOTIFY": 0x100, "SS_CENTERIMAGE": 0x200,
    "SS_SUNKEN": 0x1000, "SS_ENDELLIPSIS": 0x4000, "SS_PATHELLIPSIS": 0x8000,
    "ES_LEFT": 0x0, "ES_CENTER": 0x1, "ES_RIGHT": 0x2, "ES_MULTILINE": 0x4, "ES_UPPERCASE": 0x8,
    "ES_LOWERCASE": 0x10, "ES_PASSWORD": 0x20, "ES_AUTOVSCROLL": 0x40, "ES_AUTOHSCROLL": 0x80,
    "ES_NOHIDESEL": 0x100, "ES_READONLY": 0x800, "ES_WANTRETURN": 0x1000, "ES_NUMBER": 0x2000,
    "CBS_SIMPLE": 0x1, "CBS_DROPDOWN": 0x2, "CBS_DROPDOWNLIST": 0x3, "CBS_AUTOHSCROLL": 0x40,
    "CBS_SORT": 0x100, "CBS_HASSTRINGS": 0x200, "CBS_NOINTEGRALHEIGHT": 0x400,
    "LBS_NOTIFY": 0x1, "LBS_SORT": 0x2, "LBS_MULTIPLESEL": 0x8, "LBS_HASSTRINGS": 0x40,
    "LBS_NOINTEGRALHEIGHT": 0x100, "LBS_EXTENDEDSEL": 0x800, "LBS_STANDARD": 0xA00003,
    "UDS_WRAP": 0x1, "UDS_SETBUDDYINT": 0x2, "UDS_ALIGNRIGHT": 0x4, "UDS_ALIGNLEFT": 0x8,
    "UDS_AUTOBUDDY": 0x10, "UDS_ARROWKEYS": 0x20, "UDS_HORZ": 0x40, "UDS_NOTHOUSANDS": 0x80,
    "TCS_TABS": 0x0, "TCS_BUTTONS": 0x100, "TCS_MULTILINE": 0x200, "TCS_FOCUSNEVER": 0x8000,
    "PBS_SMOOTH": 0x1, "PBS_VERTICAL": 0x4,
    "TBS_HORZ": 0x0, "TBS_AUTOTICKS": 0x1, "TBS_VERT": 0x2, "TBS_BOTH": 0x8, "TBS_NOTICKS": 0x10,
    "HDS_HORZ": 0x0, "HDS_BUTTONS": 0x2, "HDS_HOTTRACK": 0x4, "HDS_FULLDRAG": 0x80,
    "WS_EX_DLGMODALFRAME": 0x1, "WS_EX_NOPARENTNOTIFY": 0x4, "WS_EX_TRANSPARENT": 0x20,
    "WS_EX_CLIENTEDGE": 0x200, "WS_EX_CONTROLPARENT": 0x10000, "WS_EX_STATICEDGE": 0x20000,
    "WS_EX_APPWINDOW": 0x40000,
}
CONTROL_IDS = {"IDOK": 1, "IDCANCEL": 2, "IDABORT": 3, "IDRETRY": 4, "IDIGNORE": 5, "IDYES": 6,
               "IDNO": 7, "IDCLOSE": 8, "IDHELP": 9, "IDC_STATIC": -1}
# The classes the platform layer makes controls of, in the spelling it keeps.
CONTROL_CLASSES = ["Button", "Static", "Edit", "ComboBox", "ListBox", "msctls_updown32",
                   "SysTabControl32", "msctls_progress32", "SysHeader32", "msctls_trackbar32"]
WS_CHILD_VISIBLE = 0x50000000


def tokenize(line, where):
    """Splits a line into names, numbers, strings and the punctuation , and |."""
    tokens = []
    i = 0
    while i < len(line):
        c = line[i]
        if c in " \t":
            i += 1
        elif c == "#":
            break
        elif c == '"':
            text, i = parse_text(line, i + 1, where)
            tokens.append(("str", text))
        elif c in ",|":
            tokens.append((c, c))
            i += 1
        else:
            m = re.compile(r"-?[A-Za-z0-9_]+").match(line, i)
            if not m:
                raise ResourceError(f"{where}: unexpected character {c!r}")
            tokens.append(("word", m.group(0)))
            i = m.end()
    return tokens


def parse_number(word, where, what):
    try:
        return int(word, 0)
    except ValueError:
        raise ResourceError(f"{where}: {what} {word!r} is not a number")


def parse_style(tokens, where, value=0):
    """NAME | NOT NAME | 0x10 over a starting value; returns the value and the rest of the tokens."""
    while True:
        clear = False
        if tokens and tokens[0] == ("word", "NOT"):
            clear = True
            tokens = tokens[1:]
        if not tokens or tokens[0][0] != "word":
            raise ResourceError(f"{where}: expected a style")
        word = tokens[0][1]
        if word in STYLE_NAMES:
            bits = STYLE_NAMES[word]
        elif re.fullmatch(r"[0-9].*", word):
            bits = parse_number(word, where, "style")
            if not 0 <= bits <= 0xFFFFFFFF:
                raise ResourceError(f"{where}: style {word} is out of range")
        else:
            raise ResourceError(f"{where}: unknown style {word}")
        value = value & ~bits if clear else value | bits
        tokens = tokens[1:]
        if not tokens or tokens[0][0] != "|":
            return value, tokens
        tokens = tokens[1:]


def split_fields(tokens, where):
    """Fields separated by commas; each field is a list of tokens."""
    fields = [[]]
    for token in tokens:
        if token[0] == ",":
            fields.append([])
        else:
            fields[-1].append(token)
    if any(not f for f in fields):
        raise ResourceError(f"{where}: empty field")
    return fields


def parse_int_field(field, where, what, low, high):
    if len(field) != 1 or field[0][0] != "word":
        raise ResourceError(f"{where}: expected a number for {what}")
    number = parse_number(field[0][1], where, what)
    if not low <= number <= high:
        raise ResourceError(f"{where}: {what} {number} is out of range {low} to {high}")
    return number


def parse_rect(fields, where):
    names = ("x", "y", "width", "height")
    return [parse_int_field(f, where, n, -32768 if i < 2 else 0, 32767) for i, (f, n) in enumerate(zip(fields, names))]


def parse_style_field(field, where, value=0):
    value, rest = parse_style(field, where, value)
    if rest:
        raise ResourceError(f"{where}: unexpected {rest[0][1]!r} after the style")
    return value


def parse_control(tokens, where):
    fields = split_fields(tokens, where)
    if len(fields) not in (8, 9):
        raise ResourceError(f'{where}: expected CONTROL "text", id, "class", style, x, y, cx, cy [, exstyle]')
    if len(fields[0]) != 1 or fields[0][0][0] != "str":
        raise ResourceError(f"{where}: the control text must be quoted")
    text = fields[0][0][1]
    if len(fields[1]) != 1 or fields[1][0][0] != "word":
        raise ResourceError(f"{where}: expected a control id")
    word = fields[1][0][1]
    rid = CONTROL_IDS.get(word)
    if rid is None:
        rid = parse_number(word, where, "control id")
    if not -1 <= rid <= MAX_ID:
        raise ResourceError(f"{where}: control id {rid} is out of range -1 to {MAX_ID}")
    if len(fields[2]) != 1 or fields[2][0][0] != "str":
        raise ResourceError(f"{where}: the control class must be quoted")
    klass = next((c for c in CONTROL_CLASSES if c.upper() == fields[2][0][1].upper()), None)
    if klass is None:
        raise ResourceError(f"{where}: unknown control class {fields[2][0][1]!r}")
    style = parse_style_field(fields[3], where, WS_CHILD_VISIBLE)
    rect = parse_rect(fields[4:8], where)
    exstyle = parse_style_field(fields[8], where) if len(fields) == 9 else 0
    if "\0" in text:
        raise ResourceError(f"{where}: the control text holds U+0000")
    return {"id": rid, "style": style, "exstyle": exstyle, "rect": rect, "class": klass, "text": text}


def parse_dialogs(path):
    """Reads the dialogs of one file; returns a list of (name, dialog) in file order."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise ResourceError(f"{path}: cannot read: {e.strerror}")
    dialogs = []
    current = None
    state = "outside"  # outside, header, body
    for number, data in enumerate(raw.split(b"\n"), start=1):
        where = f"{path}:{number}"
        try:
            line = data.decode("utf-8").rstrip("\r")
        except UnicodeDecodeError as e:
            raise ResourceError(f"{where}: not UTF-8 (byte {e.start + 1} of the line)")
        tokens = tokenize(line, where)
        if not tokens:
            continue
        keyword = tokens[0][1].upper() if tokens[0][0] == "word" else None
        if state == "outside":
            if len(tokens) < 2 or tokens[0][0] != "word" or tokens[1] != ("word", "DIALOG"):
                raise ResourceError(f"{where}: expected NAME DIALOG x, y, cx, cy")
            name = tokens[0][1]
            if re.fullmatch(r"[0-9]+", name):
                rid = int(name)
                if not 1 <= rid <= MAX_ID:
                    raise ResourceError(f"{where}: dialog id {rid} is out of range 1 to {MAX_ID}")
                name = f"#{rid}"
            elif not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
                raise ResourceError(f"{where}: {name!r} is neither a name nor an id")
            fields = split_fields(tokens[2:], where) if len(tokens) > 2 else []
            if len(fields) != 4:
                raise ResourceError(f"{where}: expected NAME DIALOG x, y, cx, cy")
            current = {"name": name, "line": number, "rect": parse_rect(fields, where), "style": 0x80C80080,
                       "exstyle": 0, "caption": "", "font": (0, ""), "controls": []}
            state = "header"
        elif state == "header":
            rest = tokens[1:]
            if keyword == "STYLE":
                current["style"] = parse_style_field(rest, where)
            elif keyword == "EXSTYLE":
                current["exstyle"] = parse_style_field(rest, where)
            elif keyword == "CAPTION":
                if len(rest) != 1 or rest[0][0] != "str":
                    raise ResourceError(f'{where}: expected CAPTION "text"')
                current["caption"] = rest[0][1]
            elif keyword == "FONT":
                fields = split_fields(rest, where) if rest else []
                if len(fields) != 2 or len(fields[1]) != 1 or fields[1][0][0] != "str" or not fields[1][0][1]:
                    raise ResourceError(f'{where}: expected FONT size, "face"')
                current["font"] = (parse_int_field(fields[0], where, "font size", 1, 72), fields[1][0][1])
            elif keyword == "BEGIN" and len(tokens) == 1:
                state = "body"
            else:
                raise ResourceError(f"{where}: expected STYLE, EXSTYLE, CAPTION, FONT or BEGIN")
        else:
            if keyword == "END" and len(tokens) == 1:
                dialogs.append((current["name"], current))
                current = None
                state = "outside"
            elif keyword == "CONTROL":
                control = parse_control(tokens[1:], where)
                if control["id"] != -1 and any(c["id"] == control["id"] for c in current["controls"]):
                    raise ResourceError(f"{where}: control id {control['id']} is already used in {current['name']}")
                current["controls"].append(control)
            else:
                raise ResourceError(f"{where}: expected CONTROL or END")
    if state != "outside":
        raise ResourceError(f"{path}: dialog {current['name']} (line {current['line']}) has no END")
    return dialogs


def pack_text(text):
    data = text.encode("utf-16-le")
    if len(data) // 2 > 0xFFFF:
        raise ResourceError(f"text longer than {0xFFFF} units: {text[:20]}...")
    return struct.pack("<H", len(data) // 2) + data


def pack_dialog(dialog):
    out = bytearray(b"QDLG")
    out += struct.pack("<HII4hH", DIALOG_FORMAT, dialog["style"], dialog["exstyle"], *dialog["rect"],
                       dialog["font"][0])
    out += pack_text(dialog["caption"]) + pack_text(dialog["font"][1])
    out += struct.pack("<H", len(dialog["controls"]))
    for c in dialog["controls"]:
        out += struct.pack("<iII4h", c["id"], c["style"], c["exstyle"], *c["rect"])
        out += pack_text(c["class"]) + pack_text(c["text"])
    return bytes(out)


def read_dialogs(paths):
    """The dialogs of all files as (type, name, bytes); a name may be given once."""
    out = []
    seen = {}
    for path in paths:
        for name, dialog in parse_dialogs(path):
            key = name.upper()
            if key in seen:
                raise ResourceError(f"{path}:{dialog['line']}: dialog {name} is already defined in {seen[key]}")
            seen[key] = path
            out.append((DIALOG_TYPE, name, pack_dialog(dialog)))
    return out


MENU_TYPE = "#4"
ACCELERATOR_TYPE = "#9"
TOOLBAR_TYPE = "#241"
BITMAP_TYPE = "#2"
SCRIPT_KINDS = {"MENU": MENU_TYPE, "ACCELERATORS": ACCELERATOR_TYPE, "TOOLBAR": TOOLBAR_TYPE,
                "BITMAP": BITMAP_TYPE}

# Menu item flags as the menu template stores them.
MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP = 0x1, 0x2, 0x8, 0x10
MF_MENUBARBREAK, MF_MENUBREAK, MF_END, MF_HELP = 0x20, 0x40, 0x80, 0x4000
MENU_OPTIONS = {"CHECKED": MF_CHECKED, "GRAYED": MF_GRAYED, "INACTIVE": MF_DISABLED,
                "MENUBARBREAK": MF_MENUBARBREAK, "MENUBREAK": MF_MENUBREAK, "HELP": MF_HELP}

# Accelerator flags; the last entry of a table carries 0x80.
FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT, ACCEL_LAST = 0x1, 0x2, 0x4, 0x8, 0x10, 0x80
ACCEL_OPTIONS = {"VIRTKEY": FVIRTKEY, "ASCII": 0, "NOINVERT": FNOINVERT, "SHIFT": FSHIFT,
                 "CONTROL": FCONTROL, "ALT": FALT}
VIRTUAL_KEYS = {"VK_BACK": 0x08, "VK_TAB": 0x09, "VK_RETURN": 0x0D, "VK_ESCAPE": 0x1B, "VK_SPACE": 0x20,
                "VK_PRIOR": 0x21, "VK_NEXT": 0x22, "VK_END": 0x23, "VK_HOME": 0x24, "VK_LEFT": 0x25,
                "VK_UP": 0x26, "VK_RIGHT": 0x27, "VK_DOWN": 0x28, "VK_INSERT": 0x2D, "VK_DELETE": 0x2E,
                **{f"VK_F{n}": 0x6F + n for n in range(1, 13)}}

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
CONSTEXPR_ID = re.compile(r"^\s*constexpr\s+UINT\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(0x[0-9A-Fa-f]+|[0-9]+)\s*;")


def read_ids(paths):
    """The names of command ids that resource scripts may use, from "constexpr UINT NAME = 123;" lines."""
    ids = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
        except (OSError, UnicodeDecodeError) as e:
            raise ResourceError(f"{path}: cannot read: {e}")
        for number, line in enumerate(lines, start=1):
            m = CONSTEXPR_ID.match(line)
            if not m:
                continue
            name, value = m.group(1), int(m.group(2), 0)
            if name in ids and ids[name] != value:
                raise ResourceError(f"{path}:{number}: {name} is already {ids[name]}")
            ids[name] = value
    return ids


class ScriptReader:
    """Reads the statements of one resource script line by line."""

    def __init__(self, path, ids):
        self.path = path
        self.ids = ids
        try:
            with open(path, "rb") as f:
                raw = f.read()
        except OSError as e:
            raise ResourceError(f"{path}: cannot read: {e.strerror}")
        self.lines = []
        for number, data in enumerate(raw.split(b"\n"), start=1):
            where = f"{path}:{number}"
            try:
                line = data.decode("utf-8").rstrip("\r")
            except UnicodeDecodeError as e:
                raise ResourceError(f"{where}: not UTF-8 (byte {e.start + 1} of the line)")
            tokens = tokenize(line, where)
            if tokens:
                self.lines.append((where, tokens))
        self.next = 0

    def take(self, what):
        if self.next >= len(self.lines):
            raise ResourceError(f"{self.path}: the file ends inside {what}")
        line = self.lines[self.next]
        self.next += 1
        return line

    def id_of(self, token, where, low=0):
        kind, word = token
        if kind != "word":
            raise ResourceError(f"{where}: expected an id, not {word!r}")
        if re.fullmatch(r"-?[0-9].*", word):
            value = parse_number(word, where, "id")
        elif word in self.ids:
            value = self.ids[word]
        else:
            raise ResourceError(f"{where}: unknown id {word}")
        if not low <= value <= MAX_ID:
            raise ResourceError(f"{where}: id {value} is out of range {low} to {MAX_ID}")
        return value

    def expect_begin(self, what):
        where, tokens = self.take(what)
        if tokens != [("word", "BEGIN")]:
            raise ResourceError(f"{where}: expected BEGIN")


def is_keyword(tokens, word):
    return bool(tokens) and tokens[0][0] == "word" and tokens[0][1].upper() == word


def menu_options(tokens, where):
    flags = 0
    for kind, word in tokens:
        if kind == ",":
            continue
        if kind != "word" or word.upper() not in MENU_OPTIONS:
            raise ResourceError(f"{where}: unknown menu option {word!r}")
        flags |= MENU_OPTIONS[word.upper()]
    return flags


def read_menu_items(reader, what):
    """The items up to the END of a block: (flags, id, text, children)."""
    items = []
    while True:
        where, tokens = reader.take(what)
        if tokens == [("word", "END")]:
            break
        if is_keyword(tokens, "MENUITEM"):
            rest = tokens[1:]
            if rest and rest[0][0] == "word" and rest[0][1].upper() == "SEPARATOR":
                if len(rest) != 1:
                    raise ResourceError(f"{where}: unexpected {rest[1][1]!r} after SEPARATOR")
                items.append((0, 0, "", None))
                continue
            if len(rest) < 3 or rest[0][0] != "str" or rest[1][0] != ",":
                raise ResourceError(f'{where}: expected MENUITEM "text", id [, options] or MENUITEM SEPARATOR')
            if not rest[0][1] or "\0" in rest[0][1]:
                raise ResourceError(f"{where}: a menu item needs a text without U+0000")
            item_id = reader.id_of(rest[2], where, 1)
            flags = menu_options(rest[3:], where) if len(rest) > 3 else 0
            items.append((flags, item_id, rest[0][1], None))
        elif is_keyword(tokens, "POPUP"):
            rest = tokens[1:]
            if not rest or rest[0][0] != "str" or not rest[0][1] or "\0" in rest[0][1]:
                raise ResourceError(f'{where}: expected POPUP "text" [, options]')
            flags = menu_options(rest[1:], where)
            reader.expect_begin(f"the popup {rest[0][1]!r}")
            children = read_menu_items(reader, f"the popup {rest[0][1]!r}")
            if not children:
                raise ResourceError(f"{where}: the popup {rest[0][1]!r} has no items")
            items.append((flags | MF_POPUP, 0, rest[0][1], children))
        else:
            raise ResourceError(f"{where}: expected MENUITEM, POPUP or END")
    return items


def pack_menu_items(items):
    out = bytearray()
    for index, (flags, item_id, text, children) in enumerate(items):
        if index == len(items) - 1:
            flags |= MF_END
        out += struct.pack("<H", flags)
        if children is None:
            out += struct.pack("<H", item_id)
        out += text.encode("utf-16-le") + b"\0\0"
        if children is not None:
            out += pack_menu_items(children)
    return bytes(out)


def read_accelerators(reader, name):
    entries = []
    while True:
        where, tokens = reader.take(f"the accelerators {name}")
        if tokens == [("word", "END")]:
            break
        fields = split_fields(tokens, where)
        if len(fields) < 2 or any(len(f) != 1 for f in fields):
            raise ResourceError(f"{where}: expected event, id [, VIRTKEY | ASCII] [, NOINVERT, SHIFT, CONTROL, ALT]")
        flags = 0
        for (kind, word), in fields[2:]:
            if kind != "word" or word.upper() not in ACCEL_OPTIONS:
                raise ResourceError(f"{where}: unknown accelerator option {word!r}")
            flags |= ACCEL_OPTIONS[word.upper()]
        kind, event = fields[0][0]
        if kind == "str":
            if len(event) == 2 and event[0] == "^" and "A" <= event[1].upper() <= "Z":
                if flags & FVIRTKEY:
                    raise ResourceError(f"{where}: a control character {event!r} cannot be a virtual key")
                key = ord(event[1].upper()) - 0x40
            elif len(event) == 1 and 0x20 < ord(event) < 0x7F:
                key = ord(event.upper()) if flags & FVIRTKEY else ord(event)
            else:
                raise ResourceError(f"{where}: the event {event!r} is not one printable character or ^letter")
        elif event in VIRTUAL_KEYS:
            if not flags & FVIRTKEY:
                raise ResourceError(f"{where}: the key {event} needs VIRTKEY")
            key = VIRTUAL_KEYS[event]
        else:
            key = parse_number(event, where, "key")
            if not 0 < key <= 0xFFFF:
                raise ResourceError(f"{where}: key {key} is out of range")
        if flags & (FSHIFT | FCONTROL | FALT) and not flags & FVIRTKEY:
            raise ResourceError(f"{where}: SHIFT, CONTROL and ALT need VIRTKEY")
        command = reader.id_of(fields[1][0], where, 1)
        for other in entries:
            if other[0] == flags and other[1] == key:
                raise ResourceError(f"{where}: the same key is already command {other[2]}")
        entries.append((flags, key, command))
    if not entries:
        raise ResourceError(f"{reader.path}: the accelerators {name} have no entries")
    out = bytearray()
    for index, (flags, key, command) in enumerate(entries):
        last = ACCEL_LAST if index == len(entries) - 1 else 0
        out += struct.pack("<HHHH", flags | last, key, command, 0)
    return bytes(out)


def read_toolbar(reader, name, header, where):
    fields = split_fields(header, where) if header else []
    if len(fields) != 2:
        raise ResourceError(f"{where}: expected {name} TOOLBAR width, height")
    width = parse_int_field(fields[0], where, "width", 1, 256)
    height = parse_int_field(fields[1], where, "height", 1, 256)
    reader.expect_begin(f"the toolbar {name}")
    buttons = []
    while True:
        line_where, tokens = reader.take(f"the toolbar {name}")
        if tokens == [("word", "END")]:
            break
        if tokens == [("word", "SEPARATOR")]:
            buttons.append(0)
        elif len(tokens) == 2 and is_keyword(tokens, "BUTTON"):
            buttons.append(reader.id_of(tokens[1], line_where, 1))
        else:
            raise ResourceError(f"{line_where}: expected BUTTON id, SEPARATOR or END")
    return struct.pack(f"<4H{len(buttons)}H", 1, width, height, len(buttons), *buttons)


def read_bitmap(reader, header, where):
    if len(header) != 1 or header[0][0] != "str":
        raise ResourceError(f'{where}: expected BITMAP "file.png"')
    path = os.path.join(os.path.dirname(reader.path), header[0][1])
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise ResourceError(f"{where}: cannot read {header[0][1]}: {e.strerror}")
    if not data.startswith(PNG_SIGNATURE) or len(data) < 24 or data[12:16] != b"IHDR":
        raise ResourceError(f"{where}: {header[0][1]} is not a PNG file")
    return data


def parse_script(path, ids):
    """The resources of one script as (type, name, bytes, where) in file order."""
    reader = ScriptReader(path, ids)
    out = []
    while reader.next < len(reader.lines):
        where, tokens = reader.take("a resource")
        if len(tokens) < 2 or tokens[0][0] != "word" or tokens[1][0] != "word" or tokens[1][1].upper() not in SCRIPT_KINDS:
            raise ResourceError(f"{where}: expected NAME MENU, ACCELERATORS, TOOLBAR or BITMAP")
        name, kind, header = tokens[0][1], tokens[1][1].upper(), tokens[2:]
        if re.fullmatch(r"[0-9]+", name):
            rid = int(name)
            if not 1 <= rid <= MAX_ID:
                raise ResourceError(f"{where}: resource id {rid} is out of range 1 to {MAX_ID}")
            name = f"#{rid}"
        elif not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
            raise ResourceError(f"{where}: {name!r} is neither a name nor an id")
        if kind == "MENU":
            if header:
                raise ResourceError(f"{where}: unexpected {header[0][1]!r} after MENU")
            reader.expect_begin(f"the menu {name}")
            items = read_menu_items(reader, f"the menu {name}")
            if not items:
                raise ResourceError(f"{where}: the menu {name} has no items")
            data = struct.pack("<HH", 0, 0) + pack_menu_items(items)
        elif kind == "ACCELERATORS":
            if header:
                raise ResourceError(f"{where}: unexpected {header[0][1]!r} after ACCELERATORS")
            reader.expect_begin(f"the accelerators {name}")
            data = read_accelerators(reader, name)
        elif kind == "TOOLBAR":
            data = read_toolbar(reader, name, header, where)
        else:
            data = read_bitmap(reader, header, where)
        out.append((SCRIPT_KINDS[kind], name, data, where))
    return out


def read_scripts(paths, ids):
    """The resources of all scripts as (type, name, bytes); a name may be given once per type."""
    out = []
    seen = {}
    for path in paths:
        for rtype, name, data, where in parse_script(path, ids):
            key = (rtype, name.upper())
            if key in seen:
                raise ResourceError(f"{where}: {name} of type {rtype} is already defined at {seen[key]}")
            seen[key] = where
            out.append((rtype, name, data))
    return out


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
        files.append(("YSTREAM", name, data))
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
    for index, (_, name, data) in enumerate(files):
        src.append(f"// {name}")
        src.append(f"alignas(16) const unsigned char file{index}[] =")
        src.append(cpp_byte_literal(data) + ";")
    if files:
        src.append("const QoEmbeddedResourceEntry files[] = {")
        for index, (rtype, name, data) in enumerate(files):
            src.append(f'    {{{cpp_u16_literal(rtype)}, {cpp_u16_literal(name)}, file{index}, {len(data)}}},')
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
    parser.add_argument("--dialogs", nargs="*", default=[], help="files of dialog templates")
    parser.add_argument("--scripts", nargs="*", default=[], help="resource scripts: menus, accelerators, toolbars, bitmaps")
    parser.add_argument("--ids", nargs="*", default=[], help="headers whose constexpr UINT names the scripts may use")
    parser.add_argument("--header", required=True, help="header to write")
    parser.add_argument("--header-include", required=True, help="how the source includes the header")
    parser.add_argument("--source", required=True, help="C++ source to write")
    args = parser.parse_args(argv)
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", args.symbol):
        parser.error(f"--symbol {args.symbol} is not a C++ name")
    try:
        strings = parse_strings(args.strings) if args.strings else []
        files = read_files(args.ystream) + read_dialogs(args.dialogs)
        files += read_scripts(args.scripts, read_ids(args.ids))
    except ResourceError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    files.sort(key=lambda f: (f[0], f[1].upper()))
    sources = ([os.path.basename(args.strings)] if args.strings else []) + sorted((os.path.basename(p) for p in args.ystream), key=str.upper) + [os.path.basename(p) for p in args.dialogs + args.scripts]
    header, source = generate(args.symbol, args.module_name or args.symbol, strings, files, args.header_include, sources)
    write_if_changed(args.header, header)
    write_if_changed(args.source, source)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
