#!/usr/bin/env python3
"""scripts/check-floors refuses what the floor table forbids and lets the rest pass,
on small trees made beside the real floor table."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = sys.argv[1]
CHECK = os.path.join(ROOT, "scripts", "check-floors")

# (file, what it includes, whether the checker must refuse it)
CASES = [
    ("devlink/codec.cpp", "platform/kernel/kernel.h", True),   # the wire over the kernel
    ("display/graph.cpp", "app/life_cycle.h", True),           # the roof from below
    ("acquisition/run.cpp", "emulator/module.h", True),        # a program file, the emulator
    ("storage/file.cpp", "panels/synchro.h", True),            # sideways on floor 7
    ("analysis/spectrum.cpp", "platform/ui/ui.h", True),       # computation that draws
    ("app/main.cpp", "tests/support/temp_dir.h", True),        # a test helper in the program
    ("cli/main.cpp", "state/shared_state.h", True),            # the CLI into the program
    ("analysis/spectrum_view.cpp", "platform/ui/ui.h", False),
    ("state/lights.cpp", "state/shared_state.h", False),
    ("driver/channel.cpp", "module/qarn.h", False),
    ("emulator/module.cpp", "devlink/module_facts.h", False),
    ("app/main.cpp", "<vector>", False),
]


def run(tree):
    return subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)


def main():
    failures = []
    for path, included, refused in CASES:
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, "docs"))
            shutil.copy(os.path.join(ROOT, "docs", "layout.md"), os.path.join(tree, "docs"))
            os.makedirs(os.path.join(tree, "tests", "support"))
            os.makedirs(os.path.join(tree, os.path.dirname(path)), exist_ok=True)
            line = f"#include {included}" if included.startswith("<") else f'#include "{included}"'
            with open(os.path.join(tree, path), "w") as f:
                f.write(line + "\n")
            result = run(tree)
            if refused and (result.returncode != 1 or path not in result.stdout):
                failures.append(f"{path} including {included} was not refused: {result.stdout}")
            if not refused and result.returncode != 0:
                failures.append(f"{path} including {included} was refused: {result.stdout}")
    # The real tree passes.
    result = run(ROOT)
    if result.returncode != 0:
        failures.append("the project itself: " + result.stdout)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
