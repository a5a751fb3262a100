#!/usr/bin/env bash
# Fails on any include of src/ that points up or sideways against the layers in src/layers.txt,
# on an internal header (*_internal.h) included from another folder of src/, and on std::filesystem
# in a folder whose line does not allow it.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PY'
import pathlib, re, sys

src = pathlib.Path("src")
builds_on, may_use_files = {}, set()
for line in (src / "layers.txt").read_text().splitlines():
    line = line.split("#", 1)[0].strip()
    if not line:
        continue
    folder, _, rest = line.partition(":")
    words = rest.split()
    if "files" in words:
        may_use_files.add(folder)
    builds_on[folder] = [w for w in words if w != "files"]

def reach(folder, seen=None):
    seen = set() if seen is None else seen
    for lower in builds_on.get(folder, []):
        if lower not in seen:
            seen.add(lower)
            reach(lower, seen)
    return seen

def layer_of(folder):
    while str(folder) not in builds_on and str(folder) != ".":
        folder = folder.parent
    return str(folder)

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
faults = []
for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp", ".hpp"):
        continue
    folder = layer_of(path.parent.relative_to(src))
    if folder not in builds_on:
        faults.append(f"{path}: no folder of src/layers.txt holds it")
        continue
    allowed = reach(folder) | {folder}
    for number, text in enumerate(path.read_text(errors="replace").splitlines(), 1):
        m = include.match(text)
        if m and "/" in m.group(1):
            target = layer_of(pathlib.PurePosixPath(m.group(1)).parent)
            if (src / m.group(1)).exists() and target not in allowed:
                faults.append(f"{path}:{number}: includes {m.group(1)}, but {folder} does not build on {target}")
            elif m.group(1).endswith("_internal.h") and target != folder:
                faults.append(f"{path}:{number}: includes {m.group(1)}, internal to {target} (and its tests)")
        if "std::filesystem" in text and folder not in may_use_files:
            faults.append(f"{path}:{number}: std::filesystem outside the file layer (platform/files.h)")
for fault in faults:
    print(fault)
if faults:
    print(f"{len(faults)} layer fault(s); the layers are declared in src/layers.txt")
    sys.exit(1)
print("layers: every include points down")
PY
