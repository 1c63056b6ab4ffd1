#!/usr/bin/env python3
"""The layer test: every source of a library includes only headers of its own folders, of the
targets its CMakeLists lists as dependencies (DEPENDS), and of the external libraries it lists.

Usage: QoLayersTest.py <build>/layers.txt <source root>
layers.txt has one line per library target: name|folder,folder|dependency,dependency
"""
import os
import re
import sys

# External libraries by the first part of their include paths, and the imported targets that stand for
# them in DEPENDS.
EXTERNAL = {
    "unicode/": ("ICU::uc", "ICU::i18n", "ICU::data"),
    "boost/": ("Boost::headers", "Boost::regex"),
    "libxml/": ("LibXml2::LibXml2",),
    "zlib.h": ("ZLIB::ZLIB",),
    "minizip/": ("minizip",),
    "curl/": ("CURL::libcurl", "qo_curl_headers"),
    "png.h": ("PNG::PNG",),
    "wx/": ("wxWidgets", "qo_wx"),
    "gtest/": ("GTest::gtest",),
    "gmock/": ("GTest::gmock",),
    "benchmark/": ("benchmark::benchmark",),
}

# Generated headers: the folder that owns each.
GENERATED = {"resources/resource.h": "resources"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def read_layers(path):
    layers = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            name, folders, depends = line.split("|")
            layers.append((name, [x for x in folders.split(",") if x], [x for x in depends.split(",") if x]))
    return layers


def owner_of(header, folder_owner):
    """The target that owns a header written from the repository root, or None."""
    if header in GENERATED:
        return folder_owner.get(GENERATED[header])
    folder = os.path.dirname(header)
    return folder_owner.get(folder)


def check(layers, root):
    folder_owner = {}
    for name, folders, _ in layers:
        for folder in folders:
            folder_owner[folder] = name
    problems = []
    checked = 0
    for name, folders, depends in layers:
        allowed = set(depends) | {name}
        for folder in folders:
            directory = os.path.join(root, folder)
            if not os.path.isdir(directory):
                continue
            for entry in sorted(os.listdir(directory)):
                if not entry.endswith((".cpp", ".h", ".hpp", ".inl")):
                    continue
                path = os.path.join(directory, entry)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                checked += 1
                for bracket, header in INCLUDE.findall(text):
                    where = f"{folder}/{entry}: includes {header}"
                    if bracket == '"':
                        if not os.path.exists(os.path.join(root, header)) and header not in GENERATED:
                            continue  # a header beside the source, found by the compiler's own rule
                        owner = owner_of(header, folder_owner)
                        if owner is None:
                            problems.append(f"{where}, which belongs to no library target")
                        elif owner not in allowed:
                            problems.append(f"{where} of target {owner}, which {name} does not list")
                        continue
                    for prefix, targets in EXTERNAL.items():
                        if header == prefix or header.startswith(prefix):
                            if not allowed.intersection(targets):
                                problems.append(f"{where}, but {name} lists none of {', '.join(targets)}")
                            break
    return checked, problems


def self_test():
    """The check itself finds what it must."""
    import tempfile

    with tempfile.TemporaryDirectory() as root:
        for folder, name, text in [
            ("low", "a.h", '#include "high/b.h"\n'),
            ("low", "c.cpp", "#include <unicode/ucnv.h>\n#include <vector>\n"),
            ("high", "b.h", '#include "low/a.h"\n#include "stray/x.h"\n'),
            ("stray", "x.h", ""),
        ]:
            os.makedirs(os.path.join(root, folder), exist_ok=True)
            with open(os.path.join(root, folder, name), "w") as f:
                f.write(text)
        _, problems = check([("low", ["low"], []), ("high", ["high"], ["low"])], root)
        expected = [
            "low/a.h: includes high/b.h of target high, which low does not list",
            "low/c.cpp: includes unicode/ucnv.h, but low lists none of ICU::uc, ICU::i18n, ICU::data",
            "high/b.h: includes stray/x.h, which belongs to no library target",
        ]
        if sorted(problems) != sorted(expected):
            print("the layer check itself is wrong:\n  " + "\n  ".join(problems))
            return False
    return True


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    if not self_test():
        return 1
    layers = read_layers(sys.argv[1])
    checked, problems = check(layers, sys.argv[2])
    for p in problems:
        print(p)
    print(f"{len(layers)} targets, {checked} files checked, {len(problems)} includes outside the layers")
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
