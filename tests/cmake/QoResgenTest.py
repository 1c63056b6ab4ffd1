#!/usr/bin/env python3
"""Tests of the resource module generator: what it rejects, and what it writes."""

import contextlib
import importlib.util
import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "cmake", "QoResgen.py")
spec = importlib.util.spec_from_file_location("QoResgen", SCRIPT)
resgen = importlib.util.module_from_spec(spec)
spec.loader.exec_module(resgen)


class ResgenTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
        return path

    def run_resgen(self, strings=None, files=(), dialogs=()):
        args = ["--symbol", "TestTable", "--header", self.path("out.h"), "--header-include", "out.h",
                "--source", self.path("out.cpp")]
        if dialogs:
            args += ["--dialogs"] + list(dialogs)
        if strings is not None:
            args += ["--strings", self.write("strings.txt", strings)]
        if files:
            args += ["--ystream"] + list(files)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            code = resgen.main(args)
        return code, err.getvalue()

    def read(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return f.read()

    def test_rejects_bad_tables_with_the_line_and_the_reason(self):
        cases = [
            ('A 1 "x"\nB 1 "y"\n', ":2: duplicate id 1 of B (already A on line 1)"),
            ('A 1 "x"\n\nA 2 "y"\n', ":3: duplicate name A (first on line 1)"),
            ('A 1 "\\q"\n', ":1: bad escape '\\q'"),
            ('A 1 "\\x41"\n', ":1: bad escape '\\x'"),
            ('A 1 "\\0"\n', ":1: bad escape '\\0'"),
            ('A 1 "\\u12"\n', ":1: bad escape '\\u12\"': needs 4 hex digits"),
            ('A 1 "\\u12G4"\n', ":1: bad escape '\\u12G4': needs 4 hex digits"),
            ('A 1 "\\uD800"\n', ":1: bad escape '\\uD800': not a Unicode scalar value"),
            ('A 1 "\\U00110000"\n', ":1: bad escape '\\U00110000': not a Unicode scalar value"),
            ('A 1 "\\u0000"\n', ":1: the text of A holds U+0000"),
            ('A 1 "abc\\', ":1: bad escape: a backslash ends the line"),
            ('A 1 "abc\n', ":1: the text has no closing quote"),
            ('A 1 "a\\"\n', ":1: the text has no closing quote"),
            ('A 1 "abc" x\n', ":1: unexpected text after the closing quote: x"),
            ('A 1 "abc" "def"\n', ':1: unexpected text after the closing quote: "def"'),
            ('A 65536 "x"\n', ":1: id 65536 of A is above 65535"),
            ('A -1 "x"\n', ':1: expected NAME ID "text"'),
            ('A x "y"\n', ':1: expected NAME ID "text"'),
            ('1A 2 "x"\n', ':1: expected NAME ID "text"'),
            ('A 1 x\n', ':1: expected NAME ID "text"'),
            ('A 1 ""\n', ":1: the text of A is empty"),
            (b'# ok\nA 1 "\xff"\n', ":2: not UTF-8 (byte 6 of the line)"),
        ]
        for table, message in cases:
            with self.subTest(table=table):
                code, err = self.run_resgen(strings=table)
                self.assertEqual(code, 1)
                self.assertIn("strings.txt" + message, err)
                self.assertFalse(os.path.exists(self.path("out.cpp")))

    def test_rejects_file_names_that_differ_only_in_case(self):
        os.mkdir(self.path("a"))
        os.mkdir(self.path("b"))
        first = self.write(os.path.join("a", "Schema.xsd"), "1")
        second = self.write(os.path.join("b", "SCHEMA.xsd"), "2")
        code, err = self.run_resgen(files=[first, second])
        self.assertEqual(code, 1)
        self.assertIn("name SCHEMA.xsd clashes with", err)

    def test_reports_a_missing_table(self):
        code, err = self.run_resgen(files=[self.path("missing.bin")])
        self.assertEqual(code, 1)
        self.assertIn("missing.bin: cannot read", err)

    def test_writes_ids_and_entries_sorted_by_id(self):
        table = '# comment\r\n\r\n  IDS_B 20 "b\\u00E9\\U0001F600"\r\nIDS_A 3\t"a \\"q\\" ?"  \r\n'
        code, err = self.run_resgen(strings=table)
        self.assertEqual((code, err), (0, ""))
        header = self.read("out.h")
        self.assertIn("#define IDS_A 3\n#define IDS_B 20\n", header)
        self.assertIn("extern const QoResourceTable TestTable;", header)
        source = self.read("out.cpp")
        a = source.index('{3, 7, u"a \\"q\\" \\?"}, // IDS_A')
        b = source.index('{20, 4, u"b\\u00E9\\U0001F600"}, // IDS_B')
        self.assertLess(a, b)
        self.assertIn('TestTable = {"TestTable", strings, 2, nullptr, 0};', source)

    def test_an_empty_module_has_no_arrays(self):
        code, _ = self.run_resgen(strings="# nothing yet\n")
        self.assertEqual(code, 0)
        self.assertIn('TestTable = {"TestTable", nullptr, 0, nullptr, 0};', self.read("out.cpp"))

    def test_embedded_bytes_survive_the_literal(self):
        # The literal is decoded the way a compiler reads it, escapes included.
        data = bytes(range(256)) + b'??=??/"\\\x00\x30\x01\x37'
        literal = resgen.cpp_byte_literal(data, indent="", chunk=7)
        decoded = bytearray()
        for line in literal.split("\n"):
            body = line[1:-1]
            i = 0
            while i < len(body):
                if body[i] != "\\":
                    decoded.append(ord(body[i]))
                    i += 1
                elif body[i + 1] in '\\"?':
                    decoded.append(ord(body[i + 1]))
                    i += 2
                else:
                    decoded.append(int(body[i + 1 : i + 4], 8))
                    i += 4
        self.assertEqual(bytes(decoded), data)

    def test_unchanged_outputs_are_not_rewritten(self):
        self.assertEqual(self.run_resgen(strings='A 1 "x"\n')[0], 0)
        for name in ("out.h", "out.cpp"):
            os.utime(self.path(name), (1000, 1000))
        self.assertEqual(self.run_resgen(strings='A 1 "x"\n')[0], 0)
        self.assertEqual(os.path.getmtime(self.path("out.h")), 1000)
        self.assertEqual(os.path.getmtime(self.path("out.cpp")), 1000)
        self.assertEqual(self.run_resgen(strings='A 1 "y"\n')[0], 0)
        self.assertEqual(os.path.getmtime(self.path("out.h")), 1000)
        self.assertNotEqual(os.path.getmtime(self.path("out.cpp")), 1000)

    DIALOG = (
        "# a dialog\n"
        "DLG_A DIALOG 0, 0, 100, 50\n"
        "STYLE WS_POPUP | WS_CAPTION | 0x4\n"
        'CAPTION "T\\u00E9st"\n'
        'FONT 8, "MS Shell Dlg"\n'
        "BEGIN\n"
        '    CONTROL "&OK", IDOK, "button", BS_DEFPUSHBUTTON | NOT WS_VISIBLE, 1, 2, 30, 14\n'
        '    CONTROL "", -1, "Static", SS_LEFT, -3, 4, 5, 6, WS_EX_CLIENTEDGE\n'
        "END\n"
        "12 DIALOG 1, 2, 3, 4\n"
        "BEGIN\n"
        "END\n"
    )

    def compile_script(self, text, ids="constexpr UINT ID_OPEN = 57601;\n"):
        script = self.write("menus.rc", text)
        header = self.write("ids.h", ids)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            ids_map = resgen.read_ids([header])
            try:
                return resgen.read_scripts([script], ids_map), ""
            except resgen.ResourceError as e:
                return None, str(e)

    def test_scripts_compile_to_the_standard_records(self):
        png = b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + bytes(13)
        self.write("strip.png", png)
        out, err = self.compile_script(
            '1 MENU\nBEGIN\n POPUP "&F"\n BEGIN\n  MENUITEM "&Open\\tCtrl+O", ID_OPEN, CHECKED GRAYED\n'
            '  MENUITEM SEPARATOR\n END\n MENUITEM "X", 7\nEND\n'
            '2 ACCELERATORS\nBEGIN\n "O", ID_OPEN, VIRTKEY, CONTROL\n "^C", 9\n VK_DELETE, 8, VIRTKEY\nEND\n'
            '3 TOOLBAR 16, 15\nBEGIN\n BUTTON ID_OPEN\n SEPARATOR\n BUTTON 5\nEND\n'
            'strip BITMAP "strip.png"\n')
        self.assertEqual(err, "")
        by_type = {(t, n): d for t, n, d in out}
        def u16(text):
            return text.encode("utf-16-le") + b"\0\0"
        self.assertEqual(by_type[("#4", "#1")],
                         b"\0\0\0\0" + b"\x10\x00" + u16("&F")
                         + b"\x09\x00\x01\xe1" + u16("&Open\tCtrl+O")
                         + b"\x80\x00\x00\x00" + u16("")
                         + b"\x80\x00\x07\x00" + u16("X"))
        self.assertEqual(by_type[("#9", "#2")],
                         bytes([0x09, 0, ord("O"), 0, 0x01, 0xe1, 0, 0, 0, 0, 3, 0, 9, 0, 0, 0,
                                0x81, 0, 0x2E, 0, 8, 0, 0, 0]))
        self.assertEqual(by_type[("#241", "#3")], bytes([1, 0, 16, 0, 15, 0, 3, 0, 0x01, 0xe1, 0, 0, 5, 0]))
        self.assertEqual(by_type[("#2", "strip")], png)

    def test_rejects_bad_scripts_with_the_line_and_the_reason(self):
        cases = [
            ('1 MENU\nBEGIN\n MENUITEM "a", NOPE\nEND\n', ":3: unknown id NOPE"),
            ('1 MENU\nBEGIN\n POPUP "a"\n BEGIN\n END\nEND\n', ':3: the popup \'a\' has no items'),
            ('1 MENU\nBEGIN\n MENUITEM "a", 1, BOLD\nEND\n', ":3: unknown menu option 'BOLD'"),
            ('1 MENU\nBEGIN\n MENUITEM "a", 1\n', ": the file ends inside the menu #1"),
            ('1 MENU\nBEGIN\n MENUITEM "a", 70000\nEND\n', ":3: id 70000 is out of range 1 to 65535"),
            ('1 ACCELERATORS\nBEGIN\n "O", 1, CONTROL\nEND\n', ":3: SHIFT, CONTROL and ALT need VIRTKEY"),
            ('1 ACCELERATORS\nBEGIN\n VK_F1, 1\nEND\n', ":3: the key VK_F1 needs VIRTKEY"),
            ('1 ACCELERATORS\nBEGIN\n "O", 1, VIRTKEY\n "o", 2, VIRTKEY\nEND\n',
             ":4: the same key is already command 1"),
            ('1 TOOLBAR 16\nBEGIN\nEND\n', ":1: expected #1 TOOLBAR width, height"),
            ('1 TOOLBAR 16, 16\nBEGIN\n BUTTON\nEND\n', ":3: expected BUTTON id, SEPARATOR or END"),
            ('1 BITMAP "missing.png"\n', ":1: cannot read missing.png"),
            ('1 BITMAP "menus.rc"\n', ":1: menus.rc is not a PNG file"),
            ('1 MENU\nBEGIN\n MENUITEM "a", 1\nEND\n1 MENU\nBEGIN\n MENUITEM "b", 2\nEND\n',
             ":5: #1 of type #4 is already defined at"),
            ('1 ICON "x"\n', ":1: expected NAME MENU, ACCELERATORS, TOOLBAR or BITMAP"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                out, err = self.compile_script(text)
                self.assertIsNone(out)
                self.assertIn(message, err)

    def test_dialogs_compile_to_records_under_the_dialog_type(self):
        code, err = self.run_resgen(dialogs=[self.write("a.dlg", self.DIALOG)])
        self.assertEqual((code, err), (0, ""))
        source = self.read("out.cpp")
        self.assertIn('{u"#5", u"#12", file0, ', source)
        self.assertIn('{u"#5", u"DLG_A", file1, ', source)
        dialogs = {name: data for _, name, data in resgen.read_dialogs([self.path("a.dlg")])}
        data = dialogs["DLG_A"]
        self.assertEqual(data[:4], b"QDLG")
        version, style, exstyle, x, y, cx, cy, points = resgen.struct.unpack_from("<HII4hH", data, 4)
        self.assertEqual((version, style, exstyle, x, y, cx, cy, points), (1, 0x80C00004, 0, 0, 0, 100, 50, 8))
        caption = "Tést".encode("utf-16-le")
        at = 4 + resgen.struct.calcsize("<HII4hH")
        self.assertEqual(data[at:at + 2 + len(caption)], resgen.struct.pack("<H", 4) + caption)
        # The controls: the class in its own spelling, WS_CHILD | WS_VISIBLE first, NOT taking away.
        self.assertIn(resgen.struct.pack("<iII4h", 1, 0x40000001, 0, 1, 2, 30, 14) + resgen.pack_text("Button"), data)
        self.assertIn(resgen.struct.pack("<iII4h", -1, 0x50000000, 0x200, -3, 4, 5, 6) + resgen.pack_text("Static"), data)
        self.assertTrue(dialogs["#12"].endswith(resgen.struct.pack("<H", 0)))

    def test_rejects_bad_dialogs_with_the_line_and_the_reason(self):
        head = "D DIALOG 0, 0, 10, 10\nBEGIN\n"
        cases = [
            ("D DIALOG 0, 0, 10\nBEGIN\nEND\n", ":1: expected NAME DIALOG x, y, cx, cy"),
            ("0 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n", ":1: dialog id 0 is out of range 1 to 65535"),
            ("D DIALOG 0, 0, 10, 10\nSTYLE WS_NOPE\nBEGIN\nEND\n", ":2: unknown style WS_NOPE"),
            ("D DIALOG 0, 0, 10, 10\nFONT 8\nBEGIN\nEND\n", ':2: expected FONT size, "face"'),
            ("D DIALOG 0, 0, 10, 10\nMENU 3\n", ":2: expected STYLE, EXSTYLE, CAPTION, FONT or BEGIN"),
            (head + 'CONTROL "a", 1, "Tree", 0, 1, 1, 1, 1\nEND\n', ":3: unknown control class 'Tree'"),
            (head + 'CONTROL "a", 1, "Edit", 0, 1, 1, 1\nEND\n', ':3: expected CONTROL "text", id, "class", style, x, y, cx, cy [, exstyle]'),
            (head + 'CONTROL "a", 70000, "Edit", 0, 1, 1, 1, 1\nEND\n', ":3: control id 70000 is out of range -1 to 65535"),
            (head + 'CONTROL "a", 1, "Edit", 0, 1, 1, -1, 1\nEND\n', ":3: width -1 is out of range 0 to 32767"),
            (head + 'CONTROL "a", 5, "Edit", 0, 1, 1, 1, 1\nCONTROL "b", 5, "Edit", 0, 1, 1, 1, 1\nEND\n',
             ":4: control id 5 is already used in D"),
            (head + 'CONTROL "a, 1, "Edit", 0, 1, 1, 1, 1\nEND\n', ":3: the text has no closing quote"),
            (head + 'CONTROL "a", 1, "Edit", 0 ; 1, 1, 1, 1\nEND\n', ":3: unexpected character ';'"),
            (head + "PUSHBUTTON\nEND\n", ":3: expected CONTROL or END"),
            (head + 'CONTROL "a", 1, "Edit", 0, 1, 1, 1, 1\n', "dialog D (line 1) has no END"),
            (head + "END\nd DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", ":4: dialog d is already defined in"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                code, err = self.run_resgen(dialogs=[self.write("d.dlg", text)])
                self.assertEqual(code, 1)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main(verbosity=1)
