#!/usr/bin/env bash
# Fails on every include of ours that the layer table does not allow, with
# the file and line. The table is docs/internals/layers.md, between its
# "layers:" and "private:" markers; this script reads it, so the page and the
# check never disagree.
#
#   scripts/check-layers.sh [ROOT]     (the project folder by default)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

python3 - "$root" <<'PYTHON'
import pathlib, re, subprocess, sys

root = pathlib.Path(sys.argv[1])
page = (root / "docs/internals/layers.md").read_text(encoding="utf-8")

def table(marker):
    """The rows of the table between <!-- marker: begin --> and its end."""
    block = re.search(rf"<!-- {marker}: begin -->(.*?)<!-- {marker}: end -->", page, re.S)
    if block is None:
        sys.exit(f"docs/internals/layers.md: no '{marker}' table")
    rows = []
    for line in block.group(1).splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 2 or cells[0] in ("folder", "header") or set(cells[0]) <= set("- "):
            continue
        rows.append([re.findall(r"`([^`]+)`", cell) for cell in cells])
    return rows

ALL = "*"
may_include, tests_may_include = {}, {}
for folder, allowed, *extra in table("layers"):
    may_include[folder[0]] = set(allowed)
    tests_may_include[folder[0]] = set(extra[0]) if extra else set()
private_to = {header[0]: set(owners) for header, owners in table("private")}
folders = sorted(may_include, key=len, reverse=True)

def folder_of(path):
    """The table's folder holding `path`: the longest matching prefix."""
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None

def is_test_support(path):
    return "testing" in path.split("/")[:-1]

def is_test(path):
    parts = path.split("/")[:-1]
    return "tests" in parts or "testing" in parts

def allowed_folders(path):
    folder = folder_of(path)
    allowed = may_include[folder] | {folder}
    if is_test(path):
        allowed |= tests_may_include[folder]
    return allowed

def check(path, line_number, included):
    included_folder = folder_of(included)
    if included_folder is None:
        return None
    source_folder = folder_of(path)
    allowed = allowed_folders(path)
    wildcard = ALL in allowed
    if not wildcard and included_folder not in allowed:
        return f"{source_folder} may not include {included_folder}"
    if is_test_support(included) and not (is_test(path) or wildcard):
        return "test support is for tests only"
    owners = private_to.get(included)
    if owners and not any(path == o or path.startswith(o + "/") for o in owners):
        return f"{included} is private to {' '.join(sorted(owners))}"
    return None

files = subprocess.run(["git", "-C", str(root), "ls-files", "--cached", "--others",
                        "--exclude-standard", "*.cpp", "*.h"],
                       check=True, capture_output=True, text=True).stdout.split()
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
faults = 0
for path in files:
    if folder_of(path) is None or not (root / path).is_file():
        continue
    for number, line in enumerate((root / path).read_text(encoding="utf-8",
                                                           errors="replace").splitlines(), 1):
        match = include.match(line)
        if not match:
            continue
        fault = check(path, number, match.group(1))
        if fault:
            print(f"{path}:{number}: #include \"{match.group(1)}\": {fault}")
            faults += 1

if faults:
    print(f"{faults} include(s) against the layer table (docs/internals/layers.md)")
    sys.exit(1)
PYTHON
