#!/usr/bin/env python3
"""The document checker on a small tree of its own.

    check-docs-test.py CHECK_DOCS_PY

The clean tree names only what it has and must pass; each case of BROKEN makes one
edit to it and must give exactly its findings and status 1; a program named with
--program that does not answer --help must fail it too.
"""

import os
import shutil
import subprocess
import sys
import tempfile

ZINTRA_HELP = """usage: zintra [options]
  --root           draw on the root window.
  --window-id ID   draw on the window ID.
  --count N        number of pictures, 1 to 20.
  --kinds MASK     bit i is kind i (0 crest, 1 boy, 2 dragon).
  --KIND, --no-KIND  enable or disable one kind, e.g. --dragon, --no-crest.
  --all-kinds      enable all three kinds.
  --fps            show the frame rate.
  --help           show this text.
"""
WAYLAND_HELP = """usage: zintra-wayland [options]
  --count N        number of pictures, 1 to 20.
  --kinds MASK     bit i is kind i (0 crest, 1 boy, 2 dragon).
  --KIND, --no-KIND  enable or disable one kind.
  --help           show this text.
"""
RENDER_HELP = """usage: zintra-render [options]
  --size WxH       client area.
  --count N        number of pictures.
  --fit            keep the canvas's shape.
  --out FILE       write the frame.
  --help           show this text.
"""

CLEAN = {
    "README.md": """# Fixture

`bash tools/test.sh` runs every test; see [HACKING](HACKING.md#build-options).

The engine is `engine/saver.h` (`layOutInstances`, `ChangedShape::mergedBoxes`, `saver.cpp`),
tested by `native.ScreenLayout` and `x11.*`; the seeds are in `tests/fuzz/corpus/<target>`,
the build writes `build/zintra.html`, `tests/x11/zintra-window-check` and the release
`dist/zintra-<version>.zip`.

```sh
cmake --build build --target zintra-render
build/tools/render/zintra-render --size 640x480 --out docs/frame.png
```

## zintra

`zintra --root --count 3 --dragon`; with `--no-crest` the crest stays away, and
`--KIND` names any kind. The options `--window-id` and `--fps` are refused.

## zintra-wayland

Its options are `--count` and `--kinds`.
The X11 ones, `--root` and `--window-id`, are refused.

## Tools

`ZINTRA_SCREEN_SIZE=1023x767` picks another size; `zintra-soak` soaks (HACKING, "Build options").

```sh
cmake -S . -B build -DZINTRA_WEB=OFF
```
""",
    "CMakeLists.txt": "option(ZINTRA_WEB \"the page\" ON)\nadd_executable(zintra-soak soak.cpp)\n",
    "HACKING.md": """# Hacking

## Build options

| Folder | What |
|---|---|
| `tools/` | the renderer (`render/`), its options |
| `engine/` | the contract (`saver.h`) |

| Setting | `zintra` option | `zintra-render` option |
|---|---|---|
| count | `--count N` | `--count N` |
""",
    "tools/render/README.md": """# zintra-render

## Options

| Option | Meaning |
|---|---|
| `--size WxH` | client area |
| `--count N` | pictures |
| `--fit` | the canvas keeps its shape |
| `--out FILE` | the frame (`render_options.cpp`) |
| `--help` | this text |
""",
    "x11/README.md": "# The X11 front end\n\nThe frame rate, with `--fps`, shows in a corner.\n",
    "tools/render/render_options.cpp": "int parseRenderOptions();\n",
    "tools/test.sh": "#!/bin/sh\n: \"${ZINTRA_SCREEN_SIZE:=1024x768}\"\n",
    "engine/saver.h": "enum class ChangedShape { mergedBoxes, exactRegion };\nvoid layOutInstances();\n",
    "engine/saver.cpp": "#include \"engine/saver.h\"\n",
    "tests/fuzz/corpus/settings/seed-1": "1\n",
    "docs/frame.png": "",
    "x11/zintra.6": r""".TH ZINTRA 6
.SH SYNOPSIS
.B zintra
[\-\-root] [\-\-window\-id \fIid\fP] [\-\-count \fIn\fP] [\-\-kinds \fImask\fP]
[\-\-\fIkind\fP] [\-\-no\-\fIkind\fP] [\-\-all\-kinds] [\-\-fps] [\-\-help]
.SH OPTIONS
.TP
.BI \-\-count " n"
The number of pictures.
.TP
.BI \-\-kinds " mask"
Bit \fIi\fP is kind \fIi\fP (0 crest, 1 boy, 2 dragon).
.TP
.BR \-\- \fIkind\fP ", " \-\-no\- \fIkind\fP
For example \fB\-\-dragon\fP.
.TP
.B \-\-fps
Show the frame rate.
.SH FILES
.I /usr/share/xscreensaver/config/zintra.xml
""",
    "x11/zintra.xml": """<screensaver name="zintra">
  <command arg="--root"/>
  <number id="count" arg="--count %"/>
  <boolean id="crest" arg-unset="--no-crest"/>
  <boolean id="boy" arg-set="--boy"/>
  <boolean id="fps" arg-set="--fps"/>
</screensaver>
""",
    "wayland/zintra-wayland.6": r""".TH ZINTRA-WAYLAND 6
.SH OPTIONS
.BI \-\-count " N"
.BI \-\-kinds " MASK"
.BR \-\- \fIKIND\fR ", " \-\-no\- \fIKIND\fR
.BR \-\-help
.PP
The X11 options \fB\-\-root\fR and \fB\-\-window\-id\fR are refused.
""",
}

# (what, file, text, replacement, the findings it must give)
BROKEN = [
    ("a path gone from the tree", "README.md", "`engine/saver.h`", "`engine/monitor_seed.h`",
     ["README.md:5: no such file or folder: engine/monitor_seed.h"]),
    ("a file name found nowhere", "README.md", "`saver.cpp`", "`saver_old.cpp`",
     ["README.md:5: no such file or folder: saver_old.cpp"]),
    ("a folder gone under its row's folder", "HACKING.md", "(`render/`)", "(`rendr/`)",
     ["HACKING.md:7: no such file or folder: rendr/"]),
    ("a build output the build lacks", "README.md", "`tests/x11/zintra-window-check`",
     "`tests/x11/zintra-window-checker`", ["README.md:7: no such file or folder: tests/x11/zintra-window-checker"]),
    ("a folder only an old configure's build folder has", "README.md", "`engine/saver.h`", "`hack/`",
     ["README.md:5: no such file or folder: hack/"]),
    ("a pattern that matches nothing", "README.md", "`tests/fuzz/corpus/<target>`",
     "`tests/fuzzing/corpus/<target>`",
     ["README.md:6: no such file or folder: tests/fuzzing/corpus/<target>"]),
    ("a path in a code block", "README.md", "--out docs/frame.png", "--out pics/frame.png",
     ["README.md:12: no such file or folder: pics/frame.png"]),
    ("a heading gone", "README.md", "HACKING.md#build-options", "HACKING.md#build-choices",
     ["README.md:3: no such heading: HACKING.md#build-choices"]),
    ("an identifier gone", "README.md", "`layOutInstances`", "`layOutMonitors`",
     ["README.md:5: no such identifier: layOutMonitors"]),
    ("a scoped identifier gone", "README.md", "ChangedShape::mergedBoxes", "ChangedShape::fewBoxes",
     ["README.md:5: no such identifier: fewBoxes"]),
    ("a test name gone", "README.md", "`native.ScreenLayout`", "`native.ScreenPlaces`",
     ["README.md:6: no such ctest entry: native.ScreenPlaces"]),
    ("an option of the program on its line", "README.md", "--count 3", "--cont 3",
     ["README.md:17: not in zintra --help: --cont"]),
    ("an option of its section's program", "README.md", "are `--count` and", "are `--fps` and",
     ["README.md:22: not in zintra-wayland --help: --fps"]),
    ("an option of a table column's program", "HACKING.md", "| `--count N` | `--count N` |",
     "| `--count N` | `--counts N` |", ["HACKING.md:12: not in zintra-render --help: --counts"]),
    ("an option of its folder's program", "x11/README.md", "`--fps`", "`--rate`",
     ["x11/README.md:3: not in zintra --help: --rate"]),
    ("an option in the program's own document", "tools/render/README.md", "| `--out FILE` |",
     "| `--output FILE` |", ["tools/render/README.md:10: not in zintra-render --help: --output",
                              "tools/render/README.md:3: lacks zintra-render --help's option: --out"]),
    ("a refused option of no program", "README.md", "`--window-id` and `--fps` are refused",
     "`--window-id` and `--fast` are refused",
     ["README.md:18: an option of none of zintra, zintra-render, zintra-wayland: --fast"]),
    ("a program or target gone", "README.md", "`zintra-soak`", "`zintra-soaker`",
     ["README.md:27: no such program or target: zintra-soaker"]),
    ("a cache variable gone", "README.md", "-DZINTRA_WEB=OFF", "-DZINTRA_WWW=OFF",
     ["README.md:30: no such identifier: ZINTRA_WWW"]),
    ("an environment variable gone", "README.md", "`ZINTRA_SCREEN_SIZE=1023x767`", "`ZINTRA_SCREEN=1023x767`",
     ["README.md:27: no such identifier: ZINTRA_SCREEN"]),
    ("a section named by its title gone", "README.md", '(HACKING, "Build options")', '(HACKING, "Build choices")',
     ["README.md:27: no such heading in HACKING.md: Build choices"]),
    ("a man page's option not in --help", "x11/zintra.6", ".B \\-\\-fps\n", ".B \\-\\-fast\n",
     ["x11/zintra.6:17: not in zintra --help: --fast"]),
    ("a --help option the man page lacks", "x11/zintra.6", "[\\-\\-all\\-kinds] ", "",
     ["x11/zintra.6:6: lacks zintra --help's option: --all-kinds"]),
    ("a --help option the other man page lacks", "wayland/zintra-wayland.6", ".BR \\-\\-help\n", "",
     ["wayland/zintra-wayland.6:2: lacks zintra-wayland --help's option: --help"]),
    ("a settings page option in neither", "x11/zintra.xml", 'arg-set="--boy"', 'arg-set="--boys"',
     ["x11/zintra.xml:5: not in zintra --help: --boys", "x11/zintra.xml:5: not in x11/zintra.6: --boys"]),
]


def write_tree(top, files):
    for rel, text in files.items():
        path = os.path.join(top, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    build = os.path.join(top, "build")
    for rel, text in (("x11/zintra", ZINTRA_HELP), ("wayland/zintra-wayland", WAYLAND_HELP),
                      ("tools/render/zintra-render", RENDER_HELP)):
        path = os.path.join(build, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("#!/bin/sh\ncat <<'EOF'\n" + text + "EOF\n")
        os.chmod(path, 0o755)
    for rel in ("tests/x11/zintra-window-check", "tests/x11/cmake_install.cmake", "hack/cmake_install.cmake"):
        os.makedirs(os.path.dirname(os.path.join(build, rel)), exist_ok=True)
        open(os.path.join(build, rel), "w").close()
    with open(os.path.join(build, "CTestTestfile.cmake"), "w") as f:
        for name in ("native.ScreenLayout.TheScaleFollowsTheDpi", "x11.ending"):
            f.write(f'add_test({name} "true")\n')


def run(checker, top, *more):
    done = subprocess.run([sys.executable, checker, "--root", top, "--build", os.path.join(top, "build"), *more],
                          capture_output=True, text=True, timeout=30)
    return done.returncode, sorted(done.stdout.split("\n")[:-1]), done.stderr


def main():
    checker = os.path.abspath(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        clean = os.path.join(work, "clean")
        write_tree(clean, CLEAN)
        status, found, errors = run(checker, clean)
        if status != 0 or found or "note:" in errors:
            print(f"FAIL: the clean tree gave status {status}:\n" + "\n".join(found) + errors, file=sys.stderr)
            failures += 1
        for what, rel, text, replacement, expected in BROKEN:
            top = os.path.join(work, "case")
            shutil.rmtree(top, ignore_errors=True)
            files = dict(CLEAN)
            if files[rel].count(text) != 1:
                print(f"FAIL: {what}: the fixture has {files[rel].count(text)} of {text!r}", file=sys.stderr)
                failures += 1
                continue
            files[rel] = files[rel].replace(text, replacement)
            write_tree(top, files)
            status, found, errors = run(checker, top)
            if status != 1 or found != sorted(expected):
                print(f"FAIL: {what}: status {status}, wanted 1 and\n  " + "\n  ".join(expected) +
                      "\ngot\n  " + "\n  ".join(found), file=sys.stderr)
                failures += 1
        # A program named on the command line must answer --help.
        mute = os.path.join(work, "mute")
        with open(mute, "w") as f:
            f.write("#!/bin/sh\nexit 2\n")
        os.chmod(mute, 0o755)
        status, found, _errors = run(checker, clean, "--program", "zintra=" + mute)
        if status != 1 or found != [f"{mute}:0: --help gave status 2 and 0 options: zintra"]:
            print(f"FAIL: a mute --program gave status {status}:\n  " + "\n  ".join(found), file=sys.stderr)
            failures += 1
    if failures:
        print(f"docs.checker: {failures} of {len(BROKEN) + 2} cases failed", file=sys.stderr)
        return 1
    print(f"PASS docs.checker: the clean tree passes, each of {len(BROKEN)} stale names is found"
          " and a mute program fails")
    return 0


if __name__ == "__main__":
    sys.exit(main())
