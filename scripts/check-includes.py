#!/usr/bin/env python3
"""Fails when the product's include graph has a cycle between units, when the
GUI layer or the system services include the plug-in format's folder, or
when the README's layer table and the layers the build declares differ.

A unit is a header and its source files taken as one: shell/cvest.h with
shell/cvest.cpp, and platform/gui/image_codec.h with each back end's
image_codec.cpp, which includes it first. The frame and its view are the one pair allowed to know
each other, as a parent and its child do.
"""
import os
import re
import subprocess
import sys

PRODUCT = ("platform/", "editor/", "shell/", "runtime/", "gfx/", "effect/", "plugin/")
ALLOWED = {frozenset({"platform/gui/frame", "platform/gui/view"})}
# The samples layer's routine templates, in a header of their own that
# effects include to hand in their sample section directly.
SAME_UNIT = {"runtime/audio_routine": "runtime/samples"}
# platform/vst/ is the one folder that knows VST 2.4; these know no format.
FORMAT_FREE = ("platform/gui/", "platform/os/")
FORMAT = "platform/vst/"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
LAYER = re.compile(r"^\s*mv_layer\((\w+)([^)]*)\)", re.MULTILINE)
TABLE_HEAD = "| library | folders | may use | its headers need |"


def unit_of(path):
    unit = os.path.splitext(path)[0]
    return SAME_UNIT.get(unit, unit)


def header_units(files):
    """Each file's unit: a source file that includes a header of its own name
    first belongs to that header's unit."""
    units = {}
    for path in files:
        units[path] = unit_of(path)
        if path.endswith(".cpp"):
            with open(path, encoding="utf-8") as source:
                first = INCLUDE.search(source.read())
            name = os.path.basename(unit_of(path))
            if first and os.path.basename(unit_of(first.group(1))) == name:
                units[path] = unit_of(first.group(1))
    return units


def product_files():
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, text=True, check=True).stdout.split()
    return [f for f in listed if f.startswith(PRODUCT) and f.endswith((".h", ".cpp"))]


def include_graph(files):
    known = set(files)
    units = header_units(files)
    graph = {}
    for path in files:
        unit = units[path]
        edges = graph.setdefault(unit, set())
        with open(path, encoding="utf-8") as source:
            for included in INCLUDE.findall(source.read()):
                beside = os.path.normpath(os.path.join(os.path.dirname(path), included))
                target = included if included in known else beside if beside in known else None
                if target and unit_of(target) != unit:
                    edges.add(unit_of(target))
    return graph


def strongly_connected(graph):
    """Tarjan's algorithm, iterative: the groups of units that reach each other."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    for root in graph:
        if root in index:
            continue
        work = [(root, iter(sorted(graph[root])))]
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        while work:
            node, edges = work[-1]
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = len(index)
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            else:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    group = set()
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        group.add(member)
                        if member == node:
                            break
                    groups.append(group)
    return groups


def format_includes(graph):
    """The units of the format-free folders that include the format's folder."""
    return sorted(f"{unit} includes {target}" for unit, targets in graph.items()
                  if unit.startswith(FORMAT_FREE) for target in targets if target.startswith(FORMAT))


def declared_layers():
    """Each mv_layer() of the build: its folders, the layers it uses and what
    its headers need."""
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, text=True, check=True).stdout.split()
    layers = {}
    for path in listed:
        if os.path.basename(path) != "CMakeLists.txt":
            continue
        with open(path, encoding="utf-8") as script:
            for name, arguments in LAYER.findall(script.read()):
                fields, key = {"FOLDERS": [], "USES": [], "HEADERS_NEED": []}, None
                for word in arguments.split():
                    if word in fields:
                        key = word
                    else:
                        fields[key].append(word)
                layers[name] = tuple(frozenset(fields[k]) for k in ("FOLDERS", "USES", "HEADERS_NEED"))
    return layers


def tabled_layers():
    """The README's layer table: the names in backquotes of each column."""
    with open("README.md", encoding="utf-8") as readme:
        lines = readme.read().splitlines()
    start = lines.index(TABLE_HEAD) + 2
    layers = {}
    for line in lines[start:]:
        if not line.startswith("|"):
            break
        cells = [re.findall(r"`([^`]+)`", cell) for cell in line.strip("|").split("|")]
        name, columns = cells[0][0], cells[1:4]
        layers[name] = tuple(frozenset(n.rstrip("/") for n in column if "/" in n or n.startswith("mv_"))
                             for column in columns)
    return layers


def table_differences():
    declared, tabled = declared_layers(), tabled_layers()

    def shown(layer):
        if layer is None:
            return "none"
        return "; ".join(f"{column}: {' '.join(sorted(names)) or '-'}"
                         for column, names in zip(("folders", "uses", "headers need"), layer))

    return [f"{name}: build ({shown(declared.get(name))}), README ({shown(tabled.get(name))})"
            for name in sorted(set(declared) | set(tabled)) if declared.get(name) != tabled.get(name)]


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    graph = include_graph(product_files())
    cycles = [g for g in strongly_connected(graph) if len(g) > 1 and frozenset(g) not in ALLOWED]
    for group in cycles:
        print("include cycle between units: " + " ".join(sorted(group)), file=sys.stderr)
    knowing = format_includes(graph)
    for found in knowing:
        print("a format-free folder knows the plug-in format: " + found, file=sys.stderr)
    differences = table_differences()
    for difference in differences:
        print("the README's layer table and the build differ: " + difference, file=sys.stderr)
    if cycles or knowing or differences:
        return 1
    print("no include cycle between units, platform/gui/ and platform/os/ know no plug-in format, "
          "and the README's layer table is what builds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
