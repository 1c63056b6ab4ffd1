#!/usr/bin/python3
"""Writes an OWL DL document of N individuals with functional and inverse-functional property
values, as RDF/XML (PREFIX.rdf) and N-Triples (PREFIX.nt) with the same statements.

    bench/gen_individuals.py N PREFIX

Every individual is a Person with one functional object-property value (the next person, through a
sub-property for every third one), one inverse-functional identifier of its own, a functional
integer age and a label; every other individual is declared different from the next one, so the
functional and inverse-functional rules have declared-different partners to look at. The document
is consistent: the semantics check reports nothing.
"""

import sys
from xml.sax.saxutils import escape

EX = "http://example.org/individuals#"
RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
RDFS = "http://www.w3.org/2000/01/rdf-schema#"
OWL = "http://www.w3.org/2002/07/owl#"
XSD = "http://www.w3.org/2001/XMLSchema#"


def schema():
    """(subject, predicate, object) with objects as ('r', uri) or ('l', text, datatype)."""
    r = lambda uri: ("r", uri)
    yield EX, RDF + "type", r(OWL + "Ontology")
    for cls in ("Person", "Tag"):
        yield EX + cls, RDF + "type", r(OWL + "Class")
    yield EX + "Person", OWL + "disjointWith", r(EX + "Tag")
    yield EX + "knows", RDF + "type", r(OWL + "ObjectProperty")
    yield EX + "knows", RDF + "type", r(OWL + "FunctionalProperty")
    yield EX + "knows", RDFS + "domain", r(EX + "Person")
    yield EX + "knows", RDFS + "range", r(EX + "Person")
    yield EX + "trusts", RDF + "type", r(OWL + "ObjectProperty")
    yield EX + "trusts", RDFS + "subPropertyOf", r(EX + "knows")
    yield EX + "id", RDF + "type", r(OWL + "ObjectProperty")
    yield EX + "id", RDF + "type", r(OWL + "InverseFunctionalProperty")
    yield EX + "id", RDFS + "domain", r(EX + "Person")
    yield EX + "id", RDFS + "range", r(EX + "Tag")
    yield EX + "age", RDF + "type", r(OWL + "DatatypeProperty")
    yield EX + "age", RDF + "type", r(OWL + "FunctionalProperty")
    yield EX + "age", RDFS + "range", r(XSD + "integer")


def individuals(n):
    r = lambda uri: ("r", uri)
    for i in range(n):
        person = EX + "p%d" % i
        yield person, RDF + "type", r(EX + "Person")
        knows = "trusts" if i % 3 == 0 else "knows"
        yield person, EX + knows, r(EX + "p%d" % ((i + 1) % n))
        yield person, EX + "id", r(EX + "t%d" % i)
        yield person, EX + "age", ("l", str(i % 90), XSD + "integer")
        yield person, RDFS + "label", ("l", "Person %d" % i, None)
        if i % 2 == 0 and i + 1 < n:
            yield person, OWL + "differentFrom", r(EX + "p%d" % (i + 1))
        yield EX + "t%d" % i, RDF + "type", r(EX + "Tag")


def nt_object(obj):
    if obj[0] == "r":
        return "<%s>" % obj[1]
    text = obj[1].replace("\\", "\\\\").replace('"', '\\"')
    return '"%s"^^<%s>' % (text, obj[2]) if obj[2] else '"%s"' % text


def write_nt(path, triples):
    with open(path, "w", encoding="utf-8") as out:
        for s, p, o in triples:
            out.write("<%s> <%s> %s .\n" % (s, p, nt_object(o)))


def qname(uri):
    for prefix, ns in (("rdf", RDF), ("rdfs", RDFS), ("owl", OWL), ("ex", EX)):
        if uri.startswith(ns):
            return prefix + ":" + uri[len(ns):]
    raise ValueError(uri)


def write_rdfxml(path, triples):
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<rdf:RDF xmlns:rdf="%s" xmlns:rdfs="%s"\n'
                  '    xmlns:owl="%s" xmlns:ex="%s">\n' % (RDF, RDFS, OWL, EX))
        subject = None
        for s, p, o in triples:
            if s != subject:
                if subject is not None:
                    out.write("  </rdf:Description>\n")
                out.write('  <rdf:Description rdf:about="%s">\n' % escape(s, {'"': "&quot;"}))
                subject = s
            if o[0] == "r":
                out.write('    <%s rdf:resource="%s"/>\n' % (qname(p), escape(o[1], {'"': "&quot;"})))
            elif o[2]:
                out.write('    <%s rdf:datatype="%s">%s</%s>\n' % (qname(p), o[2], escape(o[1]), qname(p)))
            else:
                out.write("    <%s>%s</%s>\n" % (qname(p), escape(o[1]), qname(p)))
        if subject is not None:
            out.write("  </rdf:Description>\n")
        out.write("</rdf:RDF>\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_individuals.py N PREFIX")
    n, prefix = int(sys.argv[1]), sys.argv[2]
    triples = list(schema()) + list(individuals(n))
    write_nt(prefix + ".nt", triples)
    write_rdfxml(prefix + ".rdf", triples)


if __name__ == "__main__":
    main()
