#!/usr/bin/python3
# What an XML Schema allows at a caret, as python3-xmlschema reads it. One question a line on stdin,
# tab separated; one answer a line on stdout, the names sorted and separated by spaces. Names are
# written with the prefixes the document binds ("p=uri" pairs, comma separated; "=uri" the default):
#   next <xsd> <bindings> <open elements, space separated> <children so far, space separated>
#   attributes <xsd> <bindings> <open elements> <written, space separated>
#   values <xsd> <bindings> <open elements> <attribute>
import sys

import xmlschema
from xmlschema.validators import XsdGroup
from xmlschema.validators.models import ModelVisitor

schemas = {}


def schema_of(path):
    if path not in schemas:
        schemas[path] = xmlschema.XMLSchema(path)
    return schemas[path]


def bindings_of(text):
    prefixes = {}
    for pair in [p for p in text.split(",") if p]:
        prefix, uri = pair.split("=", 1)
        prefixes[prefix] = uri
    return prefixes


def expanded(name, prefixes):
    prefix, _, local = name.rpartition(":")
    uri = prefixes.get(prefix, "")
    return "{%s}%s" % (uri, local) if uri else local


def written(qname, prefixes):
    uri, local = (qname[1:].split("}", 1)) if qname.startswith("{") else ("", qname)
    for prefix, bound in prefixes.items():
        if bound == uri:
            return prefix + ":" + local if prefix else local
    return local


def declarations(group):
    """The element declarations of a content model with the members of their substitution groups."""
    out = []
    for e in group.iter_elements():
        if hasattr(e, "maps"):
            out.append(e)
            out.extend(e.maps.substitution_groups.get(e.name or "", ()))
    return out


def element_at(schema, chain):
    decl = schema.elements.get(chain[0].split("}")[-1]) if chain else None
    if decl is None:
        decl = schema.maps.elements.get(chain[0])
    for name in chain[1:]:
        content = getattr(decl.type, "content", None)
        if not isinstance(content, XsdGroup):
            return None
        decl = next((d for d in declarations(content) if d.name == name), None)
        if decl is None:
            return None
    return decl


def accepts(group, names):
    visitor = ModelVisitor(group)
    for name in names:
        while visitor.element is not None:
            if visitor.element.is_matching(name, group=group):
                for _ in visitor.advance(True):
                    return False
                break
            for _ in visitor.advance(False):
                return False
        else:
            return False
    return True


def answer(fields):
    kind, schema, prefixes = fields[0], schema_of(fields[1]), bindings_of(fields[2])
    chain = [expanded(n, prefixes) for n in fields[3].split(" ") if n]
    decl = element_at(schema, chain)
    if decl is None:
        return set()
    if kind == "next":
        content = getattr(decl.type, "content", None)
        if not isinstance(content, XsdGroup):
            return set()
        before = [expanded(n, prefixes) for n in fields[4].split(" ") if n]
        candidates = {d.name for d in declarations(content) if not d.abstract}
        return {written(c, prefixes) for c in candidates if accepts(content, before + [c])}
    if kind == "attributes":
        present = {n for n in fields[4].split(" ") if n}
        names = {written(a, prefixes) for a in decl.type.attributes if a is not None}
        return names - present
    if kind == "values":
        for name, attribute in decl.type.attributes.items():
            if name is not None and written(name, prefixes) == fields[4]:
                if attribute.fixed is not None:
                    return {attribute.fixed}
                return set(attribute.type.enumeration or [])
        return set()
    return set()


for line in sys.stdin:
    fields = line.rstrip("\n").split("\t")
    try:
        print(" ".join(sorted(answer(fields), key=str.lower)), flush=True)
    except Exception as error:  # the question could not be answered: say so on its line
        print("error: %s" % error, flush=True)
