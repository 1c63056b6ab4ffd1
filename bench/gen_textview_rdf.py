#!/usr/bin/env python3
"""Writes an RDF/XML file of about SIZE MB for bench/textview_compare.sh: schema.org's descriptions
(the test data's schemaorg-current-https.rdf) over and over, each copy with the resources' URIs renamed
(https://schema.org/Thing becomes http://s7.example.org/Thing in copy 7), inside one rdf:RDF element.

Usage: gen_textview_rdf.py SOURCE OUTPUT [SIZE-MB]
"""
import re
import sys


def main():
    source, output = sys.argv[1], sys.argv[2]
    size = int(sys.argv[3]) * 1000000 if len(sys.argv) > 3 else 100000000
    text = open(source, encoding="utf-8").read()
    head_end = text.index(">", text.index("<rdf:RDF")) + 1
    tail_start = text.rindex("</rdf:RDF>")
    head, body, tail = text[:head_end], text[head_end:tail_start], text[tail_start:]
    # Resource URIs in attribute values only; element and attribute names keep their namespaces.
    uri = re.compile(r'"https?://((?:[a-z]+\.)?)schema\.org/?')
    written = 0
    with open(output, "w", encoding="utf-8", newline="\n") as out:
        out.write(head)
        written += len(head.encode("utf-8"))
        copy = 0
        while written < size:
            copy += 1
            piece = uri.sub(lambda m, n=copy: '"http://%ss%d.example.org/' % (m.group(1), n), body)
            out.write(piece)
            written += len(piece.encode("utf-8"))
        out.write(tail)


if __name__ == "__main__":
    main()
