import xmlschema
from xmlschema.validators.models import ModelVisitor
from xmlschema.validators import XsdGroup, XsdElement, XsdAnyElement
XSD = 'http://www.w3.org/2001/XMLSchema'
XSI = '{http://www.w3.org/2001/XMLSchema-instance}type'
schemas = {}
docs = {}
def schema_of(path):
    if path not in schemas:
        try:
            schemas[path] = xmlschema.XMLSchema10(path, allow='local')
        except Exception:
            schemas[path] = None
    return schemas[path]
def doc_of(path):
    if path not in docs:
        import xml.etree.ElementTree as ET
        try:
            docs[path] = ET.parse(path).getroot()
        except Exception:
            docs[path] = None
    return docs[path]
def run(group, tags, stop):
    # The content loop of xmlschema's group decoding; True when no error arises.
    model = ModelVisitor(group)
    matched = []
    for tag in tags:
        found = None
        while model.element is not None:
            found = model.element.match(tag, None, group=group, occurs=model.occurs)
            if found is None:
                for _ in model.advance(False):
                    return False, matched
                continue
            for _ in model.advance(True):
                return False, matched
            break
        else:
            return False, matched
        matched.append(found)
    if stop:
        for _ in model.stop():
            return False, matched
    return True, matched
def element_children(e):
    return [c for c in e if isinstance(c.tag, str)]
def content_group(t):
    if t is None or not t.is_complex() or not isinstance(t.content, XsdGroup):
        return None
    return t.content
def type_at(schema, root, path):
    if XSI in root.attrib:
        return None, None
    decl = schema.maps.elements.get(root.tag)
    if decl is None:
        return None, None
    t, e = decl.type, root
    for step in path:
        group = content_group(t)
        kids = element_children(e)
        if group is None or step >= len(kids):
            return None, None
        ok, matched = run(group, [k.tag for k in kids[:step + 1]], False)
        if not ok or len(matched) <= step:
            return None, None
        m, e = matched[step], kids[step]
        if XSI in e.attrib:
            return None, None
        if isinstance(m, XsdAnyElement):
            m = schema.maps.elements.get(e.tag)
            if m is None:
                return None, None
        t = m.type
    return t, e
def blocked(head, member):
    # The model takes a member whose derivation the head blocks; decoding the element refuses it.
    block = head.block or ''
    if 'substitution' in block:
        return True
    for method in ('extension', 'restriction'):
        if method in block and member.type is not head.type and member.type.is_derived(head.type, method):
            return True
    return False
def candidates(schema, group):
    names = set()
    def add(el, head=None):
        if el.name and not el.abstract and (head is None or not blocked(head, el)):
            names.add(el.name)
        for s in schema.maps.substitution_groups.get(el.name, ()):
            add(s, head if head is not None else el)
    for el in group.iter_elements():
        if isinstance(el, XsdAnyElement):
            for name, g in schema.maps.elements.items():
                ns = g.target_namespace
                if ns != XSD and el.is_namespace_allowed(ns) and not g.abstract:
                    names.add(name)
        elif isinstance(el, XsdElement):
            add(el.ref if el.ref is not None else el)
    return sorted(n for n in names if not n.startswith('{' + XSD + '}'))
def show(names):
    return ' '.join(sorted(names))
for line in lines:
    schema_path, instance_path, path, position = line.split('\t')
    schema, root = schema_of(schema_path), doc_of(instance_path)
    out = 'skip'
    if schema is not None and root is not None:
        t, e = type_at(schema, root, [int(s) for s in path.split('/') if s])
        group = content_group(t)
        if group is not None:
          try:
            k = int(position)
            tags = [c.tag for c in element_children(e)]
            cands = candidates(schema, group)
            m0 = [c for c in cands if run(group, tags[:k] + [c], False)[0]]
            m1 = [c for c in cands if run(group, tags[:k] + [c] + tags[k:], False)[0]]
            out = show(m0) + '|' + show(m1)
          except Exception:
            out = 'skip'  # the peer's own failure (occurrence arithmetic on maxOccurs 0)
    print(out)
