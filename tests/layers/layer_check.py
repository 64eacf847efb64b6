#!/usr/bin/env python3
"""Fails on an include under src/ that leaves its folder with ../ or reaches a layer its own may
not see, or, inside the engine, a part of the session that its own may not see. The include
roots keep most of the first from compiling; this also catches what a root cannot: ../, a header
reached through the including file's own folder, a root that holds more than it should, and the
engine's folders, which share one root.

Usage: layer_check.py SRC_DIR
"""
import os
import re
import sys

# What each layer may include, itself among it. The protocol header is the one part of the
# automation folder that pondlyctl may see.
SEES = {
    "model": {"model"},
    "engine": {"engine", "model"},
    "popover": {"popover", "engine", "model"},
    "shell": {"shell", "automation", "protocol", "popover", "engine", "model", "l10n"},
    "automation": {"automation", "protocol", "engine", "model"},
    "protocol": {"protocol"},
    "l10n": {"l10n"},
    "ctl": {"ctl", "protocol", "model", "l10n"},
}
# The parts of the engine (its folders) and what each may include, itself among it: "base" is
# the engine's own folder (the outside world's interfaces, the pool helper), "session" the root
# that makes and wires the parts. What the saves and the sync folder get of the day, they get
# through the session as plain values, never the day's own headers.
ENGINE_SEES = {
    "base": {"base"},
    "handoff": {"handoff", "base"},
    "persist": {"persist", "handoff", "base"},
    "history": {"history", "persist", "base"},
    "bank": {"bank", "base"},
    "login": {"login", "base"},
    "day": {"day", "bank", "history", "handoff", "persist", "base"},
    "sync": {"sync", "history", "persist", "base"},
    "reminder": {"reminder", "day", "base"},
}
ENGINE_SEES["session"] = set(ENGINE_SEES) | {"session"}
# The folders of src/ that an include path may start with (each is an include root's name).
ROOTS = {"model", "engine", "popover", "shell", "l10n", "ctl"}
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".c", ".inl", ".ipp")

INCLUDE = re.compile(r"^\s*#\s*include(?:_next)?\b\s*(.*)$")
SPELLED = re.compile(r'^(?:"([^"]+)"|<([^>]+)>)')


def layer_of(path):
    """The layer of a path relative to src/, or None when no layer holds it."""
    if path.startswith("shell/automation/AutomationProtocol."):
        return "protocol"
    if path.startswith("shell/automation/"):
        return "automation"
    top = path.split("/", 1)[0]
    return top if top in ROOTS and "/" in path else None


def part_of(path):
    """The engine part of a path relative to src/ (in the engine layer), or None for a folder of
    the engine that is no part."""
    rest = path.split("/")[1:]
    if len(rest) == 1:
        return "session" if rest[0].startswith("Session.") else "base"
    return rest[0] if rest[0] in ENGINE_SEES else None


def directives(text):
    """(line number, what follows #include) for each include, continued lines joined."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        start, line = i + 1, lines[i]
        while line.endswith("\\") and i + 1 < len(lines):
            i += 1
            line = line[:-1] + lines[i]
        i += 1
        m = INCLUDE.match(line)
        if m:
            yield start, m.group(1).strip()


def target_of(src, source, quoted, name):
    """The path relative to src/ that an include names, or None for one from outside src/."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
        if os.path.isfile(os.path.join(src, beside)):
            return beside.replace(os.sep, "/")
    if name.split("/", 1)[0] in ROOTS:
        return name
    return None


def check(src):
    faults = []
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith(SOURCES):
                continue
            source = os.path.relpath(os.path.join(folder, file), src).replace(os.sep, "/")
            layer = layer_of(source)
            if layer is None:
                faults.append(f"{source}: in no layer; give its folder one in {os.path.basename(__file__)}")
                continue
            part = part_of(source) if layer == "engine" else None
            if layer == "engine" and part is None:
                faults.append(f"{source}: in no part of the engine; give its folder one in {os.path.basename(__file__)}")
                continue
            with open(os.path.join(src, source), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for number, rest in directives(text):
                where = f"{source}:{number}"
                m = SPELLED.match(rest)
                if not m:
                    faults.append(f"{where}: #include {rest}: not a \"path\" or <path>, so no check can see its layer")
                    continue
                quoted = m.group(1) is not None
                name = m.group(1) or m.group(2)
                if ".." in name.replace("\\", "/").split("/"):
                    faults.append(f"{where}: #include {rest}: leaves its folder with ../; name the header by its layer")
                    continue
                target = target_of(src, source, quoted, name)
                if target is None:
                    continue
                seen = layer_of(target)
                if seen not in SEES[layer]:
                    allowed = ", ".join(sorted(SEES[layer]))
                    faults.append(f"{where}: #include {rest}: {seen or 'no'} layer, but {layer} may include only {allowed}")
                elif part is not None and seen == "engine" and part_of(target) not in ENGINE_SEES[part]:
                    allowed = ", ".join(sorted(ENGINE_SEES[part]))
                    faults.append(f"{where}: #include {rest}: engine part {part_of(target) or 'none'}, but {part} may include only {allowed}")
    return faults


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit(__doc__.strip())
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
