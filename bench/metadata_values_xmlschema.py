# The value checks of qovalidator_editor_queries --metadata --values FILE beside python3-xmlschema's on the
# same values: each line is kind, type namespace, type name, our verdict and the value; built-in types
# are taken from the schema for schemas, others from SCHEMA when given. Prints the agreement and the time.
# Usage: metadata_values_xmlschema.py VALUES [SCHEMA]
import sys, time, xmlschema
path = sys.argv[1]
schema = xmlschema.XMLSchema10(sys.argv[2]) if len(sys.argv) > 2 else None
meta = xmlschema.XMLSchema10.meta_schema
meta.maps.build()
XSD = 'http://www.w3.org/2001/XMLSchema'
def unescape(t):
    return t.replace('\\t', '\t').replace('\\n', '\n').replace('\\r', '\r').replace('\\\\', '\\')
rows = []
with open(path, encoding='utf-8') as f:
    for line in f:
        kind, ns, name, verdict, value = line.rstrip('\n').split('\t')
        rows.append((ns, name, verdict == '1', unescape(value)))
started = time.perf_counter()
agree = differ = skipped = 0
for ns, name, ours, value in rows:
    qname = '{%s}%s' % (ns, name) if ns else name
    maps = meta.maps if ns == XSD else (schema.maps if schema else None)
    t = maps.types.get(qname) if maps and name else None
    if t is None:
        skipped += 1
        continue
    theirs = t.is_valid(value)
    if theirs == ours:
        agree += 1
    else:
        differ += 1
        if differ <= 5:
            print('differs:', qname, repr(value), 'ours', ours, 'xmlschema', theirs)
print('xmlschema checked %d values in %.3f s: agree %d, differ %d, skipped (anonymous or unknown type) %d'
      % (len(rows) - skipped, time.perf_counter() - started, agree, differ, skipped))
