"""Reference resolutions from urllib.parse.urljoin.

Reads lines "base-hex<TAB>reference-hex" (hex of UTF-8) from the file named first and writes the hex of
urljoin's answer, one line per input line, to the file named second.
"""
import sys
import urllib.parse


def main():
    with open(sys.argv[1], encoding='ascii') as source, open(sys.argv[2], 'w', encoding='ascii') as target:
        for line in source:
            base, reference = (bytes.fromhex(part).decode('utf-8') for part in line.rstrip('\n').split('\t'))
            target.write(urllib.parse.urljoin(base, reference).encode('utf-8').hex() + '\n')


if __name__ == '__main__':
    main()
