#!/usr/bin/env python3
"""Checks that dependencies between the libraries point one way.

Every source under src/ and tools/ belongs to one part (a library, or a
command-line tool) by the first pattern of the table below that matches its
path. Each `#include "dir/..."` names a header of a part too. A part may
include its own headers and those of the parts it uses, and of what those
use in turn; nothing else. A part may only use parts listed above it, so the
table reads bottom up and has no cycles: base and platform at the bottom, the
engines above them, the windows above the engines, the program on top.

Parts marked "no Qt" must not include a Qt header (`#include <Q...>`).

Prints every include that breaks the table and exits 1; exits 0 when none does.
Usage: check_layers.py [ROOT]   (ROOT defaults to the repository holding this
script)
"""

import fnmatch
import pathlib
import re
import sys

# part, the paths it holds (first match wins), the parts it uses, Qt allowed
LAYERS = [
    # the platform seam (Qt-free) and the printer blocks a setting stores
    ("platform", ["src/platform/host.*", "src/platform/program_start.*", "src/platform/devmode.h",
                  "src/platform/font_info.h"], [], False),
    # the engine's error numbers, named once for the engine and the catalog
    ("isam_errors", ["src/isam/errors.h"], [], False),
    ("base", ["src/base/*"], ["platform", "isam_errors"], False),
    # the seam's Qt implementation and the printer object
    ("platform_qt", ["src/platform/qt_*", "src/platform/instance_lock.*"], ["base"], True),
    ("printing", ["src/platform/printing/*"], ["platform_qt"], True),
    # engines
    ("isam", ["src/isam/*"], ["base"], False),
    ("packing", ["src/packing/*"], ["base"], False),
    ("config_core", ["src/config/konfig.*", "src/config/ememory.*", "src/config/records.h",
                     "src/config/maker.h"],
     ["base"], False),
    ("labels_core", ["src/labels/label_file.*"], ["isam", "config_core"], False),
    ("giro_core", ["src/giro/giro_file.*"], ["isam", "config_core"], False),
    # the repair rebuilds the label and giro registers too
    ("registers_core", ["src/registers/pack_files.*", "src/registers/repair.*"],
     ["isam", "packing", "config_core", "labels_core", "giro_core"], False),
    # the registers to and from spreadsheet files
    ("exchange", ["src/exchange/*"], ["registers_core", "labels_core", "giro_core"], False),
    # windows
    ("config", ["src/config/*"], ["config_core", "printing"], True),
    # the frame's main window opens the settings dialog
    ("shell", ["src/shell/*"], ["config_core", "platform_qt", "config"], True),
    ("report", ["src/report/*"], ["config", "shell"], True),
    ("regform", ["src/regform/*"], ["isam", "report"], True),
    ("labels", ["src/labels/*"], ["labels_core", "regform"], True),
    ("giro", ["src/giro/*"], ["giro_core", "labels"], True),
    ("registers", ["src/registers/*"], ["registers_core", "exchange", "labels", "giro"], True),
    # programs
    ("app", ["src/app/*"], ["registers"], True),
    ("tool_isam", ["tools/isam/*"], ["exchange"], False),
    ("tool_pack", ["tools/pack/*"], ["exchange"], True),
    ("tool_print", ["tools/print/*"], ["registers"], True),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+/[^"]+)"')
QT_INCLUDE = re.compile(r"^\s*#\s*include\s*<Q")


def part_of(path):
    for name, patterns, _, _ in LAYERS:
        if any(fnmatch.fnmatchcase(path, p) for p in patterns):
            return name
    return None


def reachable():
    """Each part with every part it may include, its own included."""
    order = [name for name, _, _, _ in LAYERS]
    uses = {}
    for i, (name, _, used, _) in enumerate(LAYERS):
        for u in used:
            if u not in order[:i]:
                sys.exit(f"check_layers: {name} uses {u}, which is not listed above it")
        uses[name] = {name}.union(*(uses[u] for u in used))
    return uses


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else __file__).resolve()
    if len(sys.argv) <= 1:
        root = root.parent.parent
    uses = reachable()
    qt_allowed = {name: qt for name, _, _, qt in LAYERS}
    faults = []
    for top in ("src", "tools"):
        for f in sorted((root / top).rglob("*")):
            if f.suffix not in (".h", ".cpp"):
                continue
            rel = f.relative_to(root).as_posix()
            part = part_of(rel)
            if part is None:
                faults.append(f"{rel}: belongs to no part of the table")
                continue
            for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
                if QT_INCLUDE.match(line) and not qt_allowed[part]:
                    faults.append(f"{rel}:{n}: {part} includes Qt: {line.strip()}")
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = part_of("src/" + m.group(1))
                if target is None:
                    faults.append(f"{rel}:{n}: {m.group(1)} belongs to no part of the table")
                elif target not in uses[part]:
                    faults.append(f"{rel}:{n}: {part} may not use {target} ({m.group(1)})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
