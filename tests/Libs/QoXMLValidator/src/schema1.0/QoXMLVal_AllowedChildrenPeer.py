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
runs = {}
def run(group, tags, stop):
    # The content loop of xmlschema's group decoding; True when no error arises. A run depends on
    # the group and the tags alone, and the same ones come back for every position, candidate and
    # element of the same content (a book asks some 90,000 runs, 6,000 of them different): each is
    # made once. The groups live as long as their schemas, which stay to the end.
    key = (id(group), tuple(tags), stop)
    if key not in runs:
        runs[key] = visit(group, tags, stop)
    return runs[key]
def visit(group, tags, stop):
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
        # A particle of maxOccurs 0 takes nothing, though the peer's iteration matches it.
        if el.max_occurs == 0:
            continue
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
def expand(schema, items):
    # Names of elements and wildcards as candidates() names them.
    names = set()
    for el in items:
        if isinstance(el, XsdAnyElement):
            for name, g in schema.maps.elements.items():
                if g.target_namespace != XSD and el.is_namespace_allowed(g.target_namespace) and not g.abstract:
                    names.add(name)
        elif isinstance(el, XsdElement):
            el = el.ref if el.ref is not None else el
            if el.name and not el.abstract:
                names.add(el.name)
            for s in schema.maps.substitution_groups.get(el.name, ()):
                if not s.abstract:
                    names.add(s.name)
    return names
def required(schema, group, tags):
    # The elements the validator says are expected when the content stops after tags (the first
    # occurrence error of the visitor's stop), by the group that holds each: a sequence (required
    # unless optional itself), a choice of one particle (the editor may take it as either), a choice
    # of several or an all group (no one of them is required on its own: unflagged by design); and
    # whether the content may stop there.
    model = ModelVisitor(group)
    for tag in tags:
        while model.element is not None:
            if model.element.match(tag, None, group=group, occurs=model.occurs) is None:
                for _ in model.advance(False):
                    return None
                continue
            for _ in model.advance(True):
                return None
            break
    strict, either, unflagged = set(), set(), set()
    complete = True
    for _, _, expected in model.stop():
        complete = False
        for el in expected:
            # A group of one particle inside another group stands for that particle.
            # An optional group on the way makes its particle optional.
            parent = getattr(el, 'parent', None)
            optional = False
            while (isinstance(parent, XsdGroup) and len(parent) == 1 and
                   isinstance(getattr(parent, 'parent', None), XsdGroup)):
                optional = optional or parent.min_occurs == 0
                parent = parent.parent
            names = expand(schema, [el])
            # A named group's particles do not know the reference they stand for: a group of one
            # particle there may stand in a choice too.
            if isinstance(parent, XsdGroup) and len(parent) == 1 and (
                    parent.model == 'choice' or getattr(parent, 'parent', None) is None):
                either.update(names)
            elif isinstance(parent, XsdGroup) and parent.model in ('choice', 'all'):
                unflagged.update(names)
            elif el.min_occurs > 0 and not optional:
                strict.update(names)
        break
    return strict, either, unflagged - strict - either, complete
def free_attributes(t, e):
    # The attribute uses of the type that the element does not carry: "{ns}name" with "!" when
    # required; the wildcard leaves no name.
    out = []
    if t is None or not hasattr(t, 'attributes'):
        return out
    for name, use in t.attributes.items():
        if name is None or name in e.attrib or use.use == 'prohibited':
            continue
        out.append(name + ('!' if use.use == 'required' else ''))
    return sorted(out)
for line in lines:
    fields = line.split('\t')
    attributes = fields[0] == 'A'
    if attributes:
        fields = fields[1:]
    schema_path, instance_path, path, position = fields
    schema, root = schema_of(schema_path), doc_of(instance_path)
    out = 'skip'
    if schema is not None and root is not None:
        t, e = type_at(schema, root, [int(s) for s in path.split('/') if s])
        if attributes:
            out = 'skip' if e is None else ' '.join(free_attributes(t, e))
            print(out)
            continue
        group = content_group(t)
        if group is not None:
          try:
            k = int(position)
            tags = [c.tag for c in element_children(e)]
            cands = candidates(schema, group)
            m0 = [c for c in cands if run(group, tags[:k] + [c], False)[0]]
            m1 = [c for c in cands if run(group, tags[:k] + [c] + tags[k:], False)[0]]
            need = required(schema, group, tags[:k])
            if need is None:
                out = 'skip'
            else:
                strict, either, unflagged, complete = need
                out = '|'.join([show(m0), show(m1), show(c for c in m0 if c in strict),
                                show(c for c in m0 if c in either), show(c for c in m0 if c in unflagged),
                                '1' if complete else '0'])
          except Exception:
            out = 'skip'  # the peer's own failure (occurrence arithmetic on maxOccurs 0)
    print(out)
