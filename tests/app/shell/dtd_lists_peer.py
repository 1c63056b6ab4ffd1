#!/usr/bin/python3
# What a DTD allows at a caret, as libxml2 reads it through lxml. One question a line on stdin, tab
# separated; one answer a line on stdout, the names sorted and separated by spaces:
#   next <dtd> <element> <children so far, comma separated>   element names that may come next
#   attributes <dtd> <element> <written, comma separated>     attributes not yet written
#   values <dtd> <element> <attribute>                         the attribute's enumerated values
#   entities <dtd>                                             the general entities
#   subset <document>                                          the internal subset's general entities
import sys

from lxml import etree

dtds = {}


def dtd_of(path):
    if path not in dtds:
        dtds[path] = etree.DTD(path)
    return dtds[path]


def element(dtd, name):
    for decl in dtd.iterelements():
        if (decl.prefix + ":" + decl.name if decl.prefix else decl.name) == name:
            return decl
    return None


class Automaton:
    def __init__(self):
        self.empty = {}
        self.named = {}
        self.count = 0

    def state(self):
        self.count += 1
        return self.count - 1

    def link(self, a, b, name=None):
        if name is None:
            self.empty.setdefault(a, []).append(b)
        else:
            self.named.setdefault(a, []).append((name, b))

    def part(self, node):
        a, b = self.state(), self.state()
        if node.type == "element":
            prefix = getattr(node, "prefix", None)
            self.link(a, b, prefix + ":" + node.name if prefix else node.name)
        elif node.type == "pcdata":
            self.link(a, b)
        elif node.type == "seq":
            l, r = self.part(node.left), self.part(node.right)
            self.link(a, l[0])
            self.link(l[1], r[0])
            self.link(r[1], b)
        else:
            for child in (node.left, node.right):
                if child is not None:
                    c = self.part(child)
                    self.link(a, c[0])
                    self.link(c[1], b)
        if node.occur in ("opt", "mult"):
            self.link(a, b)
        if node.occur in ("mult", "plus"):
            self.link(b, a)
        return a, b

    def closure(self, states):
        todo, seen = list(states), set(states)
        while todo:
            for n in self.empty.get(todo.pop(), []):
                if n not in seen:
                    seen.add(n)
                    todo.append(n)
        return seen

    def after(self, start, names):
        states = self.closure({start})
        for name in names:
            states = self.closure({b for s in states for (n, b) in self.named.get(s, []) if n == name})
        return {n for s in states for (n, _) in self.named.get(s, [])}


def next_names(dtd, name, children):
    decl = element(dtd, name)
    if decl is None or decl.type == "empty":
        return set()
    if decl.type == "any":
        return {e.prefix + ":" + e.name if e.prefix else e.name for e in dtd.iterelements()}
    automaton = Automaton()
    start, _ = automaton.part(decl.content)
    return automaton.after(start, children)


def answer(fields):
    kind = fields[0]
    if kind == "next":
        return next_names(dtd_of(fields[1]), fields[2], [c for c in fields[3].split(",") if c])
    if kind == "attributes":
        written = set(fields[3].split(","))
        decl = element(dtd_of(fields[1]), fields[2])
        names = {a.prefix + ":" + a.name if a.prefix else a.name for a in decl.iterattributes()}
        return names - written
    if kind == "values":
        decl = element(dtd_of(fields[1]), fields[2])
        for a in decl.iterattributes():
            if (a.prefix + ":" + a.name if a.prefix else a.name) == fields[3]:
                return set(a.values())
        return set()
    if kind == "entities":
        # The declarations hold parameter entities too: a general one is the one a reference in
        # content finds.
        root = next(dtd_of(fields[1]).iterelements()).name
        names = {e.name for e in dtd_of(fields[1]).iterentities()}
        parser = etree.XMLParser(load_dtd=True, resolve_entities=True, no_network=True, recover=True)
        body = "".join("&%s;" % name for name in sorted(names))
        text = '<!DOCTYPE %s SYSTEM "%s"><%s>%s</%s>' % (root, fields[1], root, body, root)
        etree.fromstring(text.encode(), parser)
        undefined = {m.split("'")[1] for m in (e.message for e in parser.error_log) if "not defined" in m}
        general = names - undefined
        return general
    if kind == "subset":
        parser = etree.XMLParser(load_dtd=False, resolve_entities=False, no_network=True)
        subset = etree.parse(fields[1], parser).docinfo.internalDTD
        return {e.name for e in subset.iterentities()} if subset is not None else set()
    return set()


for line in sys.stdin:
    fields = line.rstrip("\n").split("\t")
    try:
        print(" ".join(sorted(answer(fields))), flush=True)
    except Exception as error:  # the question could not be answered: say so on its line
        print("error: %s" % error, flush=True)
