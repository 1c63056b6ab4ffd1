#!/usr/bin/env bash
# Hostile schemas and instances, each run in a process of its own: a schema compiled alone with
# qoschema_compile ours (every component checked, every content automaton built), or an instance
# validated with qovalidator_load --schema through its xsi hints (its schemas loaded, every element
# assessed, identity constraints checked). Each must end, accepted or refused with a record, within a
# second in bounded memory (1 GB here), and leave its files as they were. Prints per case the best wall
# time and the peak resident memory of the runs, the exit status, the first line the run printed and
# whether the case's folder is unchanged afterwards, marks the cases past either bound, and ends with a
# summary line. The texts are those of the hostile-schema, schema-hint, composition, identity-constraint
# and instance-validation tests, so that the verdicts here can be set beside theirs.
# Usage: bench/schema_hostile_compare.sh [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qo_install_packages

runs="${1:-3}"
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_BENCH=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qoschema_compile qovalidator_load >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Each case a folder of its own; the list "cases" gives per line its name, the tool and the file run.
/usr/bin/python3 - "$work" <<'PY'
import os
import sys

folder = sys.argv[1]
listing = []
xsi = "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'"


def schema(body, attributes="xmlns:t='urn:t' targetNamespace='urn:t'"):
    return f"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' {attributes}>{body}</xs:schema>"


def case(name, tool, run, files):
    os.makedirs(f"{folder}/{name}")
    for path, text in files.items():
        with open(f"{folder}/{name}/{path}", 'w', encoding='utf-8') as out:
            out.write(text)
    listing.append(f"{name} {tool} {name}/{run}")


# The shared declarations and model builders of the hostile-schema tests.
declarations = ("<xs:element name='a'/><xs:element name='b'/><xs:element name='c'/>"
                "<xs:element name='h'/><xs:element name='m' substitutionGroup='t:h'/>"
                "<xs:element name='n' substitutionGroup='t:h'/>"
                "<xs:element name='k' abstract='true'/><xs:element name='j' substitutionGroup='t:k'/>")


def typed(content, extra=''):
    return declarations + extra + f"<xs:complexType name='T'>{content}</xs:complexType><xs:element name='r' type='t:T'/>"


def names(count, occurs=''):
    return "".join(f"<xs:element name='e{i}'{occurs}/>" for i in range(count))


def exponential(choices):
    return ("<xs:sequence><xs:choice minOccurs='0' maxOccurs='unbounded'><xs:element ref='t:a'/>"
            "<xs:element ref='t:b'/></xs:choice><xs:element ref='t:a'/>"
            + "<xs:choice><xs:element ref='t:a'/><xs:element ref='t:b'/></xs:choice>" * choices + "</xs:sequence>")


def nested_choices(depth):
    return ("<xs:sequence>" + "".join(f"<xs:choice><xs:element name='e{i}'/>" for i in range(depth))
            + "<xs:element name='last'/>" + "</xs:choice>" * depth + "</xs:sequence>")


def group_chain(prefix, links, occurs=''):
    return "".join(f"<xs:group name='{prefix}{i}'><xs:sequence>"
                   + (f"<xs:group ref='t:{prefix}{i + 1}'{occurs}/>" if i + 1 < links else "<xs:element ref='t:a'/>")
                   + "</xs:sequence></xs:group>" for i in range(links))


def extension_chain(links, end, own=lambda i: ''):
    return "".join(f"<xs:complexType name='c{i}'><xs:complexContent><xs:extension base='"
                   + (f"t:c{i + 1}" if i + 1 < links else end) + f"'>{own(i)}</xs:extension></xs:complexContent>"
                   "</xs:complexType>" for i in range(links))


def head_with_members(head, prefix, members):
    return f"<xs:element name='{head}'/>" + "".join(
        f"<xs:element name='{prefix}{i}' substitutionGroup='t:{head}'/>" for i in range(members))


head_choice = typed("<xs:choice maxOccurs='unbounded'><xs:element ref='t:big'/><xs:element ref='t:a'/></xs:choice>",
                    head_with_members('big', 's', 100000))

# Schemas compiled alone.
compiled = {
    'ranges-100000-3-deep': typed("<xs:sequence maxOccurs='100000'><xs:sequence maxOccurs='100000'>"
                                  "<xs:element ref='t:a' maxOccurs='100000'/></xs:sequence></xs:sequence>"),
    'choice-of-50000-repeated': typed("<xs:choice maxOccurs='unbounded'>" + names(50000) + "</xs:choice>"),
    'sequence-of-100000': typed("<xs:sequence>" + names(100000) + "</xs:sequence>"),
    'exponential-family-30': typed(exponential(30)),
    # The scanner reads content at most 1,500 levels deep (1,498 choices are refused); the schema,
    # the type and the sequence take three of them.
    'choices-1497-deep': typed(nested_choices(1497)),
    'group-refs-10000': typed("<xs:group ref='t:g0'/>", group_chain('g', 10000)),
    'ranged-group-refs-10000': typed("<xs:group ref='t:g0'/>", group_chain('g', 10000, " maxOccurs='2'")),
    'extensions-10000': extension_chain(10000, 'xs:anyType') + "<xs:element name='r' type='t:c0'/>",
    'extensions-attrs-10000': (extension_chain(10000, 'xs:anyType', lambda i: f"<xs:attribute name='a{i}'/>")
                               + "<xs:element name='r' type='t:c0'/>"),
    'extension-circle-10000': extension_chain(10000, 't:c0') + "<xs:element name='r' type='xs:int'/>",
    'head-100000-members': head_choice,
}
for name, body in compiled.items():
    case(name, 'compile', 'schema.xsd', {'schema.xsd': schema(body)})

# Instances validated through their hints.
t = "xmlns:t='urn:t' targetNamespace='urn:t'"


def hinted(root, children='', location='main.xsd', extra=''):
    return f"<{root} xmlns='urn:t' {xsi}{extra} xsi:schemaLocation='urn:t {location}'>{children}</{root}>"


case('include-a-b-a', 'hints', 'i.xml', {
    'main.xsd': schema("<xs:include schemaLocation='b.xsd'/><xs:element name='a'/>", t),
    'b.xsd': schema("<xs:include schemaLocation='main.xsd'/><xs:element name='b'/>", t),
    'i.xml': hinted('b')})
case('import-a-b-a', 'hints', 'i.xml', {
    'main.xsd': schema("<xs:import namespace='urn:b' schemaLocation='b.xsd'/><xs:element name='a'/>", t),
    'b.xsd': schema("<xs:import namespace='urn:t' schemaLocation='main.xsd'/><xs:element name='b'/>",
                    "targetNamespace='urn:b'"),
    'i.xml': hinted('a')})
case('redefine-a-b-a', 'hints', 'i.xml', {
    'main.xsd': schema("<xs:redefine schemaLocation='b.xsd'/><xs:element name='a'/>", t),
    'b.xsd': schema("<xs:redefine schemaLocation='main.xsd'/><xs:element name='b'/>", t),
    'i.xml': hinted('b')})
case('include-self', 'hints', 'i.xml', {
    'main.xsd': schema("<xs:include schemaLocation='main.xsd'/><xs:element name='a'/>", t),
    'i.xml': hinted('a')})
ring = {}
for i in range(1000):
    following = 'main.xsd' if i + 1 == 1000 else f"r{i + 1}.xsd"
    ring['main.xsd' if i == 0 else f"r{i}.xsd"] = schema(
        f"<xs:include schemaLocation='{following}'/><xs:element name='e{i}'/>", t)
ring['i.xml'] = hinted('e999')
case('include-ring-1000', 'hints', 'i.xml', ring)
case('hint-names-a-dtd', 'hints', 'i.xml', {
    'decls.dtd': "<!ELEMENT r EMPTY>",
    'i.xml': f"<r {xsi} xsi:noNamespaceSchemaLocation='decls.dtd'/>"})
case('hint-names-no-file', 'hints', 'i.xml', {'i.xml': f"<r {xsi} xsi:noNamespaceSchemaLocation='none.xsd'/>"})
case('include-names-no-file', 'hints', 'i.xml', {
    'main.xsd': schema("<xs:include schemaLocation='nowhere/none.xsd'/><xs:element name='a'/>", t),
    'i.xml': hinted('a')})

qualified = t + " elementFormDefault='qualified'"
recursive = ("<xs:complexType name='N'><xs:sequence><xs:element name='n' type='t:N' minOccurs='0'/>"
             "</xs:sequence></xs:complexType><xs:element name='r' type='t:N'/>")
case('instance-10000-deep', 'hints', 'i.xml', {
    'main.xsd': schema(recursive, qualified),
    'i.xml': hinted('r', "<n>" * 10000 + "</n>" * 10000)})
case('siblings-1000000', 'hints', 'i.xml', {
    'main.xsd': schema("<xs:element name='r'><xs:complexType><xs:sequence><xs:element name='e' maxOccurs='100000'/>"
                       "</xs:sequence></xs:complexType></xs:element>", qualified),
    'i.xml': hinted('r', "<e/>" * 1000000)})
# r holds items keyed by a defaulted attribute and an int; the millionth item repeats the first key.
items = ("<xs:element name='r'><xs:complexType><xs:sequence>"
         "<xs:element name='item' minOccurs='0' maxOccurs='unbounded'><xs:complexType><xs:sequence>"
         "<xs:element name='v' type='xs:string' minOccurs='0' maxOccurs='2'/></xs:sequence>"
         "<xs:attribute name='id' type='xs:int'/><xs:attribute name='d' type='xs:string' default='dflt'/>"
         "</xs:complexType></xs:element>"
         "<xs:element name='ref' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
         "<xs:attribute name='to' type='xs:int'/></xs:complexType></xs:element>"
         "</xs:sequence></xs:complexType>"
         "<xs:key name='k'><xs:selector xpath='t:item'/><xs:field xpath='@d'/><xs:field xpath='@id'/></xs:key>"
         "</xs:element>")
case('keys-1000000', 'hints', 'i.xml', {
    'main.xsd': schema(items, qualified),
    'i.xml': hinted('r', "".join(f"<item id='{i}'/>" for i in range(999999)) + "<item id='0'/>",
                    extra=" xmlns:t='urn:t'")})
# Each n the scope of the key and the keyref: the innermost key value passes up through every scope.
scopes = ("<xs:element name='r'><xs:complexType><xs:sequence><xs:element ref='t:n'/></xs:sequence>"
          "</xs:complexType></xs:element>"
          "<xs:element name='n'><xs:complexType><xs:sequence>"
          "<xs:element ref='t:n' minOccurs='0'/>"
          "<xs:element name='leaf' minOccurs='0'><xs:complexType><xs:attribute name='id'/></xs:complexType>"
          "</xs:element>"
          "<xs:element name='ref' minOccurs='0'><xs:complexType><xs:attribute name='to'/></xs:complexType>"
          "</xs:element>"
          "</xs:sequence></xs:complexType>"
          "<xs:key name='k'><xs:selector xpath='.//t:leaf'/><xs:field xpath='@id'/></xs:key>"
          "<xs:keyref name='kr' refer='t:k'><xs:selector xpath='t:ref'/><xs:field xpath='@to'/></xs:keyref>"
          "</xs:element>")
case('keyref-scopes-1000', 'hints', 'i.xml', {
    'main.xsd': schema(scopes, qualified),
    'i.xml': hinted('r', "<n>" * 1000 + "<leaf id='x'/><ref to='x'/>" + "</n>" * 1000, extra=" xmlns:t='urn:t'")})
case('hinted-head-100000-members', 'hints', 'i.xml', {
    'main.xsd': schema(head_choice),
    'i.xml': hinted('r', "<s99999/><a/><big/>")})

with open(f"{folder}/cases", 'w', encoding='utf-8') as out:
    out.write("\n".join(listing) + "\n")
PY

source "$(dirname "${BASH_SOURCE[0]}")/measure.sh"

limit_s=1
limit_kb=$((1024 * 1024))
# A run past this many seconds is stopped and counted as timed out.
stop_s=600

sums() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
bytes() { find "$1" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }'; }

printf '%-27s %9s %8s %9s %4s %-7s %-13s  %s\n' case bytes "best s" "peak MB" exit files over "the run says"
total=0
missed=()
while read -r name tool file; do
    dir="$work/$name"
    if [[ "$tool" == compile ]]; then
        cmd=("$build/bench/qoschema_compile" ours "$work/$file")
    else
        cmd=("$build/bench/qovalidator_load" --schema "$work/$file")
    fi
    before="$(sums "$dir")"
    best="" peak=0 status=0
    for _ in $(seq "$runs"); do
        status=0
        timeout "$stop_s" /usr/bin/time -f '%e %M' -o "$work/time" "${cmd[@]}" >"$work/out" 2>"$work/err" ||
            status=$?
        if ((status == 124)); then
            best="$stop_s"
            break
        fi
        read -r elapsed kb < <(tail -n 1 "$work/time")
        if [[ -z "$best" ]] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best="$elapsed"
        fi
        ((kb > peak)) && peak="$kb"
    done
    files=same
    [[ "$(sums "$dir")" == "$before" ]] || files=CHANGED
    over=""
    ((status == 124)) && over="TIMED-OUT"
    # A signal (a crash) ends a run without a record.
    ((status > 128)) && over="CRASH"
    awk -v a="$best" -v b="$limit_s" 'BEGIN { exit !(a > b) }' && over="${over:+$over,}TIME"
    ((peak > limit_kb)) && over="${over:+$over,}MEMORY"
    [[ "$files" == same ]] || over="${over:+$over,}FILES"
    says="$(head -n 1 "$work/err")"
    [[ -n "$says" ]] || says="$(head -n 1 "$work/out")"
    says="${says#"$work/"}"
    printf '%-27s %9s %8s %9s %4s %-7s %-13s  %s\n' "$name" "$(bytes "$dir")" "$best" "$(mb "$peak")" \
        "$status" "$files" "${over:--}" "$(cut -c1-80 <<<"${says:-(nothing)}")"
    total=$((total + 1))
    [[ -z "$over" ]] || missed+=("$name")
done <"$work/cases"
if ((${#missed[@]} == 0)); then
    echo "Target (each case within ${limit_s} s and $((limit_kb / 1024)) MB, its files unchanged): all $total cases meet it."
else
    echo "Target (each case within ${limit_s} s and $((limit_kb / 1024)) MB, its files unchanged): $((total - ${#missed[@]})) of $total cases meet it; missed by ${missed[*]}."
fi
