#!/usr/bin/python3
"""The node-tree benchmark's work done by python3-rdflib on the same document: the four listings of
the level and the groups of their items by SPARQL (statements of each item: types, superclasses,
labels, comments and property rows; restrictions by property; list members; the values an individual's
classes require), grouped per item; then, with a class, the inserts of new instances by SPARQL Update,
each reading the class's cardinality restrictions first. Prints "groups MS" and "inserts MS" (and how
many inserts ran; past 120 s the rest is extrapolated from the mean).

    bench/editing_nodes_rdflib.py FILE LEVEL [CLASS [INSERTS]]
"""

import collections
import os
import sys
import time

import rdflib
from rdflib import URIRef

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editing_rdflib import PREFIXES, listing_queries  # noqa: E402

ITEM_STATEMENTS = "SELECT ?x ?p ?o WHERE { ?x ?p ?o }"
RESTRICTIONS = (PREFIXES + "SELECT ?c ?prop ?k ?v WHERE { ?c rdfs:subClassOf|owl:equivalentClass ?r . "
                "FILTER(isBlank(?r)) ?r owl:onProperty ?prop . ?r ?k ?v . "
                "FILTER(?k != owl:onProperty && ?k != rdf:type) }")
LIST_MEMBERS = (PREFIXES + "SELECT ?x ?l ?m WHERE { ?x ?l ?head . "
                "VALUES ?l { owl:unionOf owl:intersectionOf owl:oneOf owl:distinctMembers } "
                "?head rdf:rest*/rdf:first ?m }")
REQUIRED = (PREFIXES + "SELECT ?i ?prop ?n WHERE { ?i rdf:type ?c . ?c rdfs:subClassOf* ?s . "
            "?s rdfs:subClassOf ?r . ?r owl:onProperty ?prop . "
            "?r ?k ?n VALUES ?k { owl:minCardinality owl:cardinality } }")
CLASS_MINIMA = (PREFIXES + "SELECT ?p ?n WHERE { ?c rdfs:subClassOf ?r . ?r owl:onProperty ?p . "
                "?r ?k ?n VALUES ?k { owl:minCardinality owl:cardinality } }")


def groups(g, level):
    items = set()
    for query in listing_queries(level).values():
        items.update(row[0] for row in g.query(query))
    shown = collections.defaultdict(list)
    for x, p, o in g.query(ITEM_STATEMENTS):
        if x in items:
            shown[x].append((p, o))
    restrictions = collections.defaultdict(lambda: collections.defaultdict(list))
    for c, prop, k, v in g.query(RESTRICTIONS):
        if c in items:
            restrictions[c][prop].append((k, v))
    members = collections.defaultdict(list)
    for x, l, m in g.query(LIST_MEMBERS):
        members[(x, l)].append(m)
    required = collections.defaultdict(int)
    for i, prop, n in g.query(REQUIRED):
        if i in items:
            required[(i, prop)] = max(required[(i, prop)], int(n))
    return len(items) + len(shown) + len(restrictions) + len(members) + len(required)


def main():
    path, level = sys.argv[1], int(sys.argv[2])
    cls = URIRef(sys.argv[3]) if len(sys.argv) > 3 else None
    inserts = int(sys.argv[4]) if len(sys.argv) > 4 else 10000
    g = rdflib.Graph()
    start = time.perf_counter()
    g.parse(path, format="nt" if path.endswith(".nt") else "xml")
    print("load %.3f" % ((time.perf_counter() - start) * 1000.0), flush=True)

    start = time.perf_counter()
    groups(g, level)
    print("groups %.3f" % ((time.perf_counter() - start) * 1000.0), flush=True)

    if cls is None:
        return
    thing = "<http://www.w3.org/2002/07/owl#Thing>"
    rdf_type = "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>"
    start = time.perf_counter()
    done = 0
    for i in range(inserts):
        minima = {}
        for p, n in g.query(CLASS_MINIMA, initBindings={"c": cls}):
            minima[p] = max(minima.get(p, 0), int(n))
        instance = "<urn:unnamed-%d>" % (i + 1)
        triples = ["%s %s %s ." % (instance, rdf_type, cls.n3())]
        for p, n in minima.items():
            triples.extend("%s %s %s ." % (instance, p.n3(), thing) for _ in range(min(n, 100)))
        g.update("INSERT DATA { %s }" % " ".join(triples))
        done += 1
        if time.perf_counter() - start > 120.0:
            break
    elapsed = (time.perf_counter() - start) * 1000.0
    print("inserts_run %d" % done, flush=True)
    print("inserts %.3f" % (elapsed * inserts / done), flush=True)


if __name__ == "__main__":
    main()
