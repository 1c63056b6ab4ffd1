#!/usr/bin/python3
"""The editing benchmark's operations done by python3-rdflib on the same document, by SPARQL query
or Update: each listing per level, the climb from a blank node to its named resource, and each
action with its undo. Prints one line per operation: name and median milliseconds.

    bench/editing_rdflib.py FILE RUNS CLASS PROPERTY [DEEP-ROOT]
"""

import statistics
import sys
import time

import rdflib
from rdflib import URIRef

R = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
S = "http://www.w3.org/2000/01/rdf-schema#"
O = "http://www.w3.org/2002/07/owl#"
PREFIXES = "PREFIX rdf: <%s> PREFIX rdfs: <%s> PREFIX owl: <%s> " % (R, S, O)

CLASS = {1: "rdfs:Class", 2: "rdfs:Class owl:Class owl:Restriction", 3: "owl:Class owl:Restriction"}
PROPERTY = {1: "rdf:Property",
            2: "rdf:Property owl:ObjectProperty owl:DatatypeProperty owl:AnnotationProperty owl:OntologyProperty",
            3: "owl:ObjectProperty owl:DatatypeProperty owl:AnnotationProperty owl:OntologyProperty"}
NOT_INSTANCE = {1: "rdf:Property rdfs:Datatype rdfs:Class",
                2: "rdf:Property rdfs:Datatype rdfs:Class owl:AllDifferent owl:AnnotationProperty owl:Class "
                   "owl:DataRange owl:DatatypeProperty owl:ObjectProperty owl:Ontology owl:OntologyProperty "
                   "owl:Restriction"}
EVERY = "{ ?x ?p ?o } UNION { ?s ?x ?o } UNION { ?s ?p ?x FILTER(!isLiteral(?x)) }"


def typed(types):
    return PREFIXES + "SELECT DISTINCT ?x WHERE { ?x rdf:type ?t VALUES ?t { %s } }" % types


def listing_queries(level):
    ruled = min(level, 3)
    queries = {}
    if level:
        queries["classes"] = typed(CLASS[ruled])
        queries["properties"] = typed(PROPERTY[ruled])
        queries["instances"] = (PREFIXES + "SELECT DISTINCT ?x WHERE { %s FILTER NOT EXISTS { ?x rdf:type ?t "
                                "VALUES ?t { %s } } }" % (EVERY, NOT_INSTANCE[min(level, 2)]))
    else:
        queries["instances"] = "SELECT DISTINCT ?x WHERE { %s }" % EVERY
    if level >= 2:
        queries["ontologies"] = typed("owl:Ontology")
    return queries


def median_ms(runs, work):
    # A slow operation stops repeating once it has taken 20 s: its median is of the runs made.
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append((time.perf_counter() - start) * 1000.0)
        if sum(times) > 20000.0:
            break
    return statistics.median(times)


def main():
    path, runs, cls, prop = sys.argv[1], int(sys.argv[2]), URIRef(sys.argv[3]), URIRef(sys.argv[4])
    deep_root = URIRef(sys.argv[5]) if len(sys.argv) > 5 else None
    g = rdflib.Graph()
    start = time.perf_counter()
    g.parse(path, format="nt" if path.endswith(".nt") else "xml")
    print("load %.3f" % ((time.perf_counter() - start) * 1000.0), flush=True)

    for level in range(5):
        for kind, query in listing_queries(level).items():
            print("list-%s-%d %.3f" % (kind, level, median_ms(runs, lambda: len(list(g.query(query))))),
                  flush=True)

    if deep_root is not None:
        # The blank node ten links below the root, found by walking down (not timed).
        node = g.value(deep_root, URIRef(S + "subClassOf"))
        for _ in range(9):
            node = g.value(node, URIRef(O + "someValuesFrom"))
        climb = "SELECT ?s WHERE { ?s ?p ?o } LIMIT 1"

        def climb_up():
            t = node
            while not isinstance(t, URIRef):
                rows = list(g.query(climb, initBindings={"o": t}))
                if not rows:
                    break
                t = rows[0][0]
            assert t == deep_root, t
        print("problem-target-deep %.3f" % median_ms(runs, climb_up), flush=True)

    c, p = cls.n3(), prop.n3()
    thing = "<%sThing>" % O

    def add():
        g.update("INSERT DATA { %s <%ssubClassOf> %s }" % (c, S, thing))
        g.update("DELETE DATA { %s <%ssubClassOf> %s }" % (c, S, thing))
    print("add-subclassof+undo %.3f" % median_ms(runs, add), flush=True)

    def toggle():
        g.update("INSERT DATA { %s <%stype> <%sFunctionalProperty> }" % (p, R, O))
        g.update("DELETE DATA { %s <%stype> <%sFunctionalProperty> }" % (p, R, O))
    print("toggle-functional+undo %.3f" % median_ms(runs, toggle), flush=True)

    renamed = URIRef(str(cls) + "Renamed").n3()

    def rename(old, new):
        g.update("DELETE { %s ?p ?o } INSERT { %s ?p ?o } WHERE { %s ?p ?o }" % (old, new, old))
        g.update("DELETE { ?s ?p %s } INSERT { ?s ?p %s } WHERE { ?s ?p %s }" % (old, new, old))
        g.update("DELETE { ?s %s ?o } INSERT { ?s %s ?o } WHERE { ?s %s ?o }" % (old, new, old))

    def rename_and_back():
        rename(c, renamed)
        rename(renamed, c)
    print("rename+undo %.3f" % median_ms(runs, rename_and_back), flush=True)

    # The class's own triples and those of the blank nodes below it; undo adds the same triples back.
    below = ("CONSTRUCT { ?x ?p ?o } WHERE { { BIND(%s AS ?x) ?x ?p ?o } UNION "
             "{ %s (!rdf:type)+ ?x FILTER(isBlank(?x)) ?x ?p ?o } }" % (c, c))

    def delete_and_back():
        kept = g.query(PREFIXES + below).graph
        g.update(PREFIXES + "DELETE { ?x ?p ?o } WHERE { { BIND(%s AS ?x) ?x ?p ?o } UNION "
                 "{ %s (!rdf:type)+ ?x FILTER(isBlank(?x)) ?x ?p ?o } }" % (c, c))
        g.update("DELETE WHERE { ?s ?p %s }" % c)
        for triple in kept:
            g.add(triple)
    print("delete+undo %.3f" % median_ms(runs, delete_and_back), flush=True)


if __name__ == "__main__":
    main()
