#!/usr/bin/python3
"""Writes an OWL class hierarchy of N classes as N-Triples, for the editing benchmark.

    bench/gen_class_hierarchy.py N FILE.nt

Class C<i> (i > 0) has a label, a comment, the superclass C<(i-1)//10> and a restriction of its own
(owl:minCardinality 1 on one of 100 object properties), so the classes above 10% of N are leaves.
ex:Deep is a class whose restriction nests ten more through owl:someValuesFrom: a blank node ten links
below a named resource. ex:Order has three cardinality restrictions (owl:minCardinality 1 on ex:p1,
owl:cardinality 2 on ex:p2, owl:minCardinality 3 on ex:p3): a new instance of it gets six values.
"""

import sys

EX = "http://example.org/hierarchy#"
RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
RDFS = "http://www.w3.org/2000/01/rdf-schema#"
OWL = "http://www.w3.org/2002/07/owl#"
XSD = "http://www.w3.org/2001/XMLSchema#"


def main():
    count, path = int(sys.argv[1]), sys.argv[2]
    u = lambda uri: "<" + uri + ">"
    with open(path, "w", encoding="utf-8") as out:
        w = lambda s, p, o: out.write("%s %s %s .\n" % (s, p, o))
        w(u(EX), u(RDF + "type"), u(OWL + "Ontology"))
        for k in range(100):
            w(u(EX + "p%d" % k), u(RDF + "type"), u(OWL + "ObjectProperty"))
        for i in range(count):
            c = u(EX + "C%d" % i)
            w(c, u(RDF + "type"), u(OWL + "Class"))
            w(c, u(RDFS + "label"), '"Class %d"@en' % i)
            w(c, u(RDFS + "comment"), '"The class number %d of the hierarchy."' % i)
            if i == 0:
                continue
            w(c, u(RDFS + "subClassOf"), u(EX + "C%d" % ((i - 1) // 10)))
            r = "_:r%d" % i
            w(c, u(RDFS + "subClassOf"), r)
            w(r, u(RDF + "type"), u(OWL + "Restriction"))
            w(r, u(OWL + "onProperty"), u(EX + "p%d" % (i % 100)))
            w(r, u(OWL + "minCardinality"), '"1"^^<%snonNegativeInteger>' % XSD)
        deep = u(EX + "Deep")
        w(deep, u(RDF + "type"), u(OWL + "Class"))
        w(deep, u(RDFS + "subClassOf"), "_:d0")
        for d in range(11):
            w("_:d%d" % d, u(RDF + "type"), u(OWL + "Restriction"))
            w("_:d%d" % d, u(OWL + "onProperty"), u(EX + "p%d" % d))
            if d < 10:
                w("_:d%d" % d, u(OWL + "someValuesFrom"), "_:d%d" % (d + 1))
        order = u(EX + "Order")
        w(order, u(RDF + "type"), u(OWL + "Class"))
        for k, (constraint, n) in enumerate((("minCardinality", 1), ("cardinality", 2), ("minCardinality", 3))):
            r = "_:o%d" % k
            w(order, u(RDFS + "subClassOf"), r)
            w(r, u(RDF + "type"), u(OWL + "Restriction"))
            w(r, u(OWL + "onProperty"), u(EX + "p%d" % (k + 1)))
            w(r, u(OWL + constraint), '"%d"^^<%snonNegativeInteger>' % (n, XSD))


if __name__ == "__main__":
    main()
