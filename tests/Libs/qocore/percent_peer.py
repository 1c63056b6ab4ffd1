"""Reference answers for percent encoding and decoding, from urllib.parse.

Reads lines "op<TAB>keep-hex<TAB>text-hex" (hex of UTF-8) from the file named first and writes one line
of hex (UTF-8 of the answer) per input line to the file named second:
  enc   quote with the URI characters that need no escape plus keep as the safe set
  encs  the same after turning every backslash into a slash
  dec   unquote (malformed UTF-8 replaced), cut at the first NUL
Escapes are written in lower case, as the program writes them.
"""
import re
import sys
import urllib.parse

UNSAFE = '<>#%{}|\\^`'
SAFE = ''.join(chr(c) for c in range(0x21, 0x7F) if chr(c) not in UNSAFE)


def answer(op, keep, text):
    if op in ('enc', 'encs'):
        if op == 'encs':
            text = text.replace('\\', '/')
        quoted = urllib.parse.quote(text, safe=SAFE + keep)
        return re.sub('%[0-9A-F]{2}', lambda m: m.group(0).lower(), quoted)
    if op == 'dec':
        return urllib.parse.unquote(text, errors='replace').split('\0', 1)[0]
    raise ValueError('unknown operation ' + op)


def main():
    with open(sys.argv[1], encoding='ascii') as source, open(sys.argv[2], 'w', encoding='ascii') as target:
        for line in source:
            op, keep, text = line.rstrip('\n').split('\t')
            result = answer(op, bytes.fromhex(keep).decode('utf-8'), bytes.fromhex(text).decode('utf-8'))
            target.write(result.encode('utf-8').hex() + '\n')


if __name__ == '__main__':
    main()
