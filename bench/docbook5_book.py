#!/usr/bin/env python3
"""DocBook 5 books for docbook5-xml's docbook.xsd: chapters of sections with paragraphs with inline
markup, cross references (xref linkend) and links (xlink:href), lists, tables and program listings.

Usage: docbook5_book.py SCHEMA FOLDER [SIZE_MB]

Writes FOLDER/small.xml (a one-chapter book) and beside it one copy of it per fault, with that one
fault in its first section: FOLDER/fault-NAME.xml for every NAME of FAULTS. With SIZE_MB also
FOLDER/book.xml of about that size. Each book's xsi:schemaLocation names SCHEMA. Every book draws its
words from a generator seeded alike, so that a faulty copy differs from small.xml only at its fault.
Used by bench/docbook5_compare.sh and by the validator's DocBook 5 message tests.
"""
import random
import sys

# The faults, each into the first section of the first chapter:
#   undeclared   an element that the schema does not declare, after the first paragraph
#   enumeration  an orderedlist numeration that is none of the enumerated values
#   duplicate    the section's note takes the section's own xml:id
#   dangling     the first cross reference points at an xml:id that no element has
#   pattern      a tgroup's cols (an xs:NMTOKEN) of two words, which its pattern refuses
#   length       an index term whose zone (xs:IDREFS) is empty, below the list's minimum length of one
FAULTS = ('undeclared', 'enumeration', 'duplicate', 'dangling', 'pattern', 'length')

WORDS = ('schema element attribute content model type value section table list index term '
         'program option reference namespace').split()


class Book:
    def __init__(self, schema, fault=None):
        self.schema = schema
        self.fault = fault
        self.rnd = random.Random(5)

    def text(self, n):
        return ' '.join(self.rnd.choice(WORDS) for _ in range(n))

    def section(self, c, s):
        text = self.text
        fault = self.fault if (c, s) == (0, 0) else None
        link = 'c0.s0' if (c, s) == (0, 0) else f'c{c}.s{max(s - 1, 0)}'
        if fault == 'dangling':
            link = 'nowhere'
        note = ' xml:id="c0.s0"' if fault == 'duplicate' else ''
        mark = 'nonsense' if fault == 'enumeration' else 'arabic'
        extra = '<undeclared>x</undeclared>' if fault == 'undeclared' else ''
        index = '<indexterm zone=""><primary>index</primary></indexterm> ' if fault == 'length' else ''
        cols = '2 columns' if fault == 'pattern' else '2'
        rows = ''.join(f'<row><entry>{text(2)}</entry><entry>{s * 10 + r}</entry></row>' for r in range(3))
        return (f'<section xml:id="c{c}.s{s}"><title>{text(3)}</title>\n'
                f'<para>{index}{text(8)} <emphasis role="strong">{text(2)}</emphasis> {text(4)} '
                f'<xref linkend="{link}"/> <link xlink:href="http://example.org/{c}/{s}">{text(2)}</link> '
                f'<literal>{text(1)}</literal> <filename>{text(1)}.h</filename> {text(5)}.</para>{extra}\n'
                '<itemizedlist>'
                + ''.join(f'<listitem><para>{text(5)}</para></listitem>' for _ in range(3))
                + f'</itemizedlist>\n<orderedlist numeration="{mark}">'
                + ''.join(f'<listitem><para>{text(4)}</para></listitem>' for _ in range(2))
                + '</orderedlist>\n'
                f'<programlisting language="c">int f{s}(int a) {{ return a &lt; {s} ? a : {s}; }}</programlisting>\n'
                f'<informaltable><tgroup cols="{cols}"><colspec colname="a"/><colspec colname="b"/>'
                f'<tbody>{rows}</tbody></tgroup></informaltable>\n'
                f'<note{note}><para>{text(7)}</para></note>\n'
                '</section>\n')

    # A book of about limit bytes (at least one chapter of twelve sections).
    def write(self, path, limit):
        head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<book xmlns="http://docbook.org/ns/docbook" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
                f'xsi:schemaLocation="http://docbook.org/ns/docbook {self.schema}" version="5.0">'
                f'<title>{self.text(3)}</title>\n')
        with open(path, 'w', encoding='utf-8', newline='\n') as out:
            out.write(head)
            written, c = len(head), 0
            while True:
                chapter = f'<chapter xml:id="c{c}"><title>{self.text(2)}</title>\n'
                chapter += ''.join(self.section(c, s) for s in range(12))
                chapter += '</chapter>\n'
                out.write(chapter)
                written += len(chapter)
                c += 1
                if written >= limit:
                    break
            out.write('</book>\n')


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write('usage: docbook5_book.py SCHEMA FOLDER [SIZE_MB]\n')
        return 2
    schema, folder = argv[1], argv[2]
    if len(argv) == 4:
        Book(schema).write(f'{folder}/book.xml', int(argv[3]) << 20)
    Book(schema).write(f'{folder}/small.xml', 1)
    for fault in FAULTS:
        Book(schema, fault).write(f'{folder}/fault-{fault}.xml', 1)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
