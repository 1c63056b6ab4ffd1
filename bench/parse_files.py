#!/usr/bin/env python3
"""Writes the parse benchmarks' documents: an RDF/XML ontology (ontology.rdf) and a data-oriented
document (orders.xml) of the size given, with --owl an OWL class hierarchy of six tenths of that size
(hierarchy.owl), and with --large a data-oriented one of ten times that size (orders-x10.xml).
Usage: parse_files.py FOLDER SIZE_MB [--owl] [--large]"""
import random
import sys

folder, size = sys.argv[1], int(sys.argv[2]) << 20
large = '--large' in sys.argv[3:]
owl = '--owl' in sys.argv[3:]
rnd = random.Random(7)
words = ('alpha beta gamma delta ontology class property label comment resource literal value '
         'caf\u00e9 na\u00efve \u00e6r\u00f8 stra\u00dfe \u03b1\u03b2\u03b3 \u65e5\u672c').split()


def text(n):
    return ' '.join(rnd.choice(words) for _ in range(n))


def write(name, head, tail, item, limit=size):
    with open(f'{folder}/{name}', 'w', encoding='utf-8', newline='\n') as out:
        out.write(head)
        written, i = 0, 0
        while written < limit:
            chunk = ''.join(item(i + k) for k in range(1000))
            out.write(chunk)
            written += len(chunk.encode('utf-8'))
            i += 1000
        out.write(tail)


# RDF/XML as ontologies are written: descriptions with typed, labelled and related resources.
def rdf_item(i):
    return (f'  <rdf:Description rdf:about="http://example.org/onto#R{i}">\n'
            f'    <rdf:type rdf:resource="http://www.w3.org/2002/07/owl#Class"/>\n'
            f'    <rdfs:label xml:lang="en">{text(3)}</rdfs:label>\n'
            f'    <rdfs:comment>{text(12)} &amp; {text(4)}</rdfs:comment>\n'
            f'    <rdfs:subClassOf rdf:resource="http://example.org/onto#R{i // 7}"/>\n'
            f'    <ex:weight rdf:datatype="http://www.w3.org/2001/XMLSchema#decimal">{i % 997}.5</ex:weight>\n'
            f'  </rdf:Description>\n')


write('ontology.rdf',
      '<?xml version="1.0" encoding="UTF-8"?>\n'
      '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"\n'
      '         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"\n'
      '         xmlns:ex="http://example.org/onto#">\n',
      '</rdf:RDF>\n', rdf_item)


# Data-oriented XML: many small records of short fields and attributes.
def data_item(i):
    return (f'<order id="{i}" status="{rnd.choice(("open", "paid", "sent"))}">'
            f'<customer ref="c{i % 5003}"><name>{text(2)}</name><city>{text(1)}</city></customer>'
            f'<line sku="s{i % 811}" qty="{i % 9 + 1}"><price currency="EUR">{i % 300}.99</price></line>'
            f'<line sku="s{i % 607}" qty="1"><price currency="EUR">{i % 50}.00</price></line>'
            f'<date>2024-{i % 12 + 1:02d}-{i % 28 + 1:02d}</date></order>\n')


write('orders.xml', '<?xml version="1.0" encoding="UTF-8"?>\n<orders>\n', '</orders>\n', data_item)
if large:
    write('orders-x10.xml', '<?xml version="1.0" encoding="UTF-8"?>\n<orders>\n', '</orders>\n', data_item,
          10 * size)

# An OWL class hierarchy as ontology editors write it: typed node elements with a label and a parent.
def owl_item(i):
    return (f'  <owl:Class rdf:about="http://example.org/h#C{i}">\n'
            f'    <rdfs:label xml:lang="en">class {i} {text(2)}</rdfs:label>\n'
            f'    <rdfs:subClassOf rdf:resource="http://example.org/h#C{i // 10}"/>\n'
            f'  </owl:Class>\n')


if owl:
    write('hierarchy.owl',
          '<?xml version="1.0" encoding="UTF-8"?>\n'
          '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"\n'
          '         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"\n'
          '         xmlns:owl="http://www.w3.org/2002/07/owl#">\n'
          '  <owl:Ontology rdf:about="http://example.org/h"/>\n',
          '</rdf:RDF>\n', owl_item, size * 6 // 10)
