#!/usr/bin/env python3
"""Holds the documents to the tree: every name they give must still exist.

    check-docs.py [--root DIR] [--build DIR] [--program NAME=PATH]... [--list]

Reads README.md, HACKING.md, every other Markdown file of the tree (not in a build
folder, node_modules or a dot folder) and the man pages x11/zintra.6 and
wayland/zintra-wayland.6, prints each finding as "DOCUMENT:LINE: what: NAME" and
exits 1 when there is any. --build names a build folder: its zintra, zintra-wayland
and zintra-render answer --help, its ctest list gives the test names and its files
count as build outputs; what it lacks is not checked, and a note on stderr says so.
--program zintra=PATH names a program instead, and it must answer --help.
--list prints every name read, and each option's program, on stderr.

What is read: in Markdown, code spans, fenced and indented code blocks and link
targets; in a man page, every option, and the words in bold or italic.

Paths. A word with a "/" (not "0/1": it needs a letter), or a lone code span that
ends in a source or document extension (EXTENSIONS) or is "name.*", is a path.
With a "/" it must exist relative to the tree's root, to the document's folder, or
to a folder named before it on its line (a table row's folder), or be the tail of a
path in the build folder. Without one it must be a file or folder name anywhere in
the tree, a file name that the sources spell out (what the build makes), or a name
in the build folder; inside a command (a code span of several words, a code block)
such words are not read, since they are mostly the command's outputs. Not checked:
absolute, "~" and "$" paths, URLs and host names, "./" in a command, build/ and
dist/, and a path whose first part is a pattern (zintra-<version>-symbols/...: the
name of what a command makes). A pattern (*, <...>, ..., …, {a,b}, or an upper-case
placeholder word such as N, WxH or KIND) must match at least one path. A link
"FILE#anchor" must name a heading of FILE, and a section named by its title
(HACKING, "The browser front end"; see "Layout") a heading of that document.

Identifiers. A name in a lone code span, or in a call "name(...)", that looks like
code (an underscore between letters or digits, a lower-case letter before an
upper-case one, or "::") must occur as a word in the tree's sources
(SOURCE_EXTENSIONS and CMakeLists.txt); "A::b" needs both words; a Windows name may
be its W or A variant; "iface.request" may be the generated iface_request. A dotted
name whose first part begins a ctest entry's name (native.ScreenLayout, x11.*,
win32.ConfigDialog*.ja) is a test: it must be an entry, an entry's prefix at a dot,
or a pattern matching one. The variable of NAME=value or -DNAME=value (in a span or
a command) is an identifier too, and a lone zintra-NAME (a program or target of
ours) must occur in the sources. Names of other people's code the documents cite
are in FOREIGN.

Options. An option "--name" of zintra, zintra-wayland or zintra-render must be in
that program's --help, where a placeholder such as --no-KIND stands for each kind
--help numbers ("(0 crest, 1 boy, ...)"). Which program: a man page's own;
tools/render/README.md's own outside its code blocks; else the nearest program
named before the option on its line (a command's first word, or one of ours
anywhere); else the program its table column's heading names; else the last one
named in its paragraph or list item; else the one its section heading names; else
its folder's (FOLDER_PROGRAMS: x11/ zintra, wayland/ zintra-wayland). A
foreign program so found (cmake, chromium, a script, a built tool) means the
option is not checked; OTHER_OPTIONS lists the options of helpers and other
programs that the documents name without their command, each with the file that
must still use it; an option with no program at all must be one of ours (checked
only when all three answer --help). In a sentence that says options are refused, an
option need only be one of ours.

Agreement: every option of x11/zintra.xml (arg, arg-set, arg-unset) must be in
zintra --help and in zintra.6; every option a program's --help lists must be in its
man page, and zintra-render's in tools/render/README.md.
"""

import argparse
import json
import os
import re
import subprocess
import sys

EXTENSIONS = {"cpp", "h", "cmake", "sh", "py", "mjs", "js", "json", "md", "xml", "rc",
              "nsi", "svg", "css", "html", "in", "reg", "desktop", "ico", "bmp", "txt", "6"}
SOURCE_EXTENSIONS = {"cpp", "h", "cmake", "sh", "js", "py", "mjs", "xml", "rc", "nsi", "in", "html"}
OUTPUT_ROOTS = ("build/", "dist/")
PROGRAMS = {"zintra": "x11/zintra", "zintra-wayland": "wayland/zintra-wayland",
            "zintra-render": "tools/render/zintra-render"}
MAN_PAGES = {"x11/zintra.6": "zintra", "wayland/zintra-wayland.6": "zintra-wayland"}
DOCUMENT_PROGRAMS = {"tools/render/README.md": "zintra-render"}
# The program a document of its folder means when nothing nearer names one.
FOLDER_PROGRAMS = {"x11": "zintra", "wayland": "zintra-wayland", "tools/render": "zintra-render"}
SETTINGS_PAGE = "x11/zintra.xml"
# Other people's code that the documents cite, with whose it is.
FOREIGN = {
    "x11drv_surface_flush": "Wine's winex11",
    "org_kde_kwin_idle": "KDE's idle protocol, which sway 1.7 offers",
}
# Options of helpers and of other people's programs that a sentence names without
# its command, with the file of the tree that passes or takes each: the option must
# still occur there.
OTHER_OPTIONS = {
    "--window-manager": "tests/x11/window_check_x11.cpp",
    "--primary": "tests/multimonitor/xorg-dummy.sh",
    "--off": "tests/multimonitor/xorg-dummy.sh",
    "--target": "web/CMakeLists.txt",
}
SKIPPED_FOLDERS = {".git", "node_modules", "__pycache__"}
# Words that start a command without being it.
COMMAND_PREFIXES = {"sudo", "exec", "env", "time", "nohup", "then", "do", "!", "$"}


def finding(findings, doc, line, what, name):
    findings.append((doc, line, what, name))


# ---------------------------------------------------------------- the tree

class Tree:
    """What the documents may name: the tree's files and folders, the words and file
    names of its sources, and what the build folder holds."""

    def __init__(self):
        self.paths = set()        # files and folders, relative to the root
        self.names = set()        # their last components
        self.words = set()        # identifier-like words of the sources
        self.source_names = set() # file names the sources spell out (what the build makes)
        self.built = set()        # every tail of every path in the build folder
        self.texts = {}           # the sources' text, for OTHER_OPTIONS


def walk(top, skip):
    for here, subdirs, filenames in os.walk(top):
        rel_here = os.path.relpath(here, top)
        rel_here = "" if rel_here == "." else rel_here + "/"
        subdirs[:] = [d for d in subdirs if not skip(rel_here + d, os.path.join(here, d))]
        for d in subdirs:
            yield rel_here + d, None
        for f in filenames:
            yield rel_here + f, os.path.join(here, f)


def index_tree(root, build):
    tree = Tree()
    build_real = os.path.realpath(build) if build else None

    def skip_in_tree(rel, full):
        name = rel.rsplit("/", 1)[-1]
        return (name in SKIPPED_FOLDERS or ("/" not in rel and name.startswith("build"))
                or os.path.realpath(full) == build_real or os.path.exists(os.path.join(full, "CMakeCache.txt")))

    for rel, full in walk(root, skip_in_tree):
        tree.paths.add(rel)
        name = rel.rsplit("/", 1)[-1]
        tree.names.add(name)
        ext = name.rsplit(".", 1)[-1] if "." in name else ""
        if full and (ext in SOURCE_EXTENSIONS or name == "CMakeLists.txt"):
            try:
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                continue
            tree.words.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", text))
            tree.words.update(re.findall(r"\bzintra(?:-[a-z0-9]+)+", text))
            if rel in OTHER_OPTIONS.values():
                tree.texts[rel] = text
            tree.source_names.update(re.findall(r"[\w.+-]+\.[A-Za-z0-9]+", text))
    if build:
        def skip_in_build(rel, full):
            name = rel.rsplit("/", 1)[-1]
            return (name in SKIPPED_FOLDERS or name == "CMakeFiles" or rel.count("/") > 5
                    or os.path.exists(os.path.join(full, "system.reg")))

        # Not outputs: a source folder's mirror (which an old configure may leave for a
        # folder long gone) and sources, which must be in the tree.
        for rel, full in walk(build, skip_in_build):
            name = rel.rsplit("/", 1)[-1]
            if full is None and os.path.exists(os.path.join(build, rel, "cmake_install.cmake")):
                continue
            if full is not None and name.rsplit(".", 1)[-1] in SOURCE_EXTENSIONS:
                continue
            parts = rel.split("/")
            tree.built.update("/".join(parts[i:]) for i in range(len(parts)))
    return tree


# ---------------------------------------------------------------- programs

# The kinds a --help numbers, "(0 crest, 1 boy (Seron), 2 seven (7), ...)": each kind's
# name, and a character's name written beside it, which the options take as well.
KIND_PAIR = r"\d+\s+[a-z][a-z-]*(?:\s+\([^()]*\))?"
KIND_LIST = re.compile(r"\((" + KIND_PAIR + r"(?:,\s*" + KIND_PAIR + r")+)\)")
KIND_NAMES = re.compile(r"\d+\s+([a-z][a-z-]*)(?:\s+\(([A-Za-z][a-z]+)\))?")
OPTION = re.compile(r"(?<![\w<>-])--(?:[A-Za-z0-9*]|<[^<>]*>)(?:[A-Za-z0-9_*-]|<[^<>]*>)*")


def canonical(option):
    """Placeholders (<kind>, KIND) become <>; the option's own value is cut."""
    option = option.split("=", 1)[0]
    option = re.sub(r"<[^<>]*>", "<>", option)
    option = re.sub(r"(?<=[-<])[A-Z][A-Z]+\b", "<>", option)
    return option.rstrip("-")


def options_of(text):
    """The options a text names, canonical, and the kinds it numbers."""
    listed = {canonical(m.group(0)) for m in OPTION.finditer(text)}
    kinds = set()
    for m in KIND_LIST.finditer(" ".join(text.split())):
        for kind, character in KIND_NAMES.findall(m.group(1)):
            kinds.add(kind)
            if character:
                kinds.add(character.lower())
    return listed, kinds


def expand(listed, kinds):
    out = set(listed)
    for option in listed:
        if "<>" in option:
            for kind in kinds:
                out.add(option.replace("<>", kind))
    return out


def matches(option, known):
    if option in known:
        return True
    if "<>" in option or "*" in option:
        pattern = re.escape(option).replace(re.escape("<>"), "[a-z0-9-]+").replace(r"\*", ".*")
        return any(re.fullmatch(pattern, k) for k in known)
    return False


def load_programs(build, given, notes, findings):
    """Each program's options from its --help. A program given by --program must
    answer; one only looked for in the build folder may be missing."""
    paths = dict(given)
    for name, rel in PROGRAMS.items():
        if name not in paths and build:
            paths[name] = os.path.join(build, rel)
    programs = {}
    for name in PROGRAMS:
        path = paths.get(name)
        if path is None or (name not in given and not os.access(path, os.X_OK)):
            notes.append(f"{name} is not built: its options are not checked")
            continue
        try:
            done = subprocess.run([path, "--help"], capture_output=True, text=True, timeout=10)
            text, status = done.stdout + done.stderr, done.returncode
        except (OSError, subprocess.TimeoutExpired) as e:
            text, status = str(e), -1
        listed, kinds = options_of(text)
        if status != 0 or not listed:
            finding(findings, path, 0, f"--help gave status {status} and {len(listed)} options", name)
            continue
        programs[name] = {"listed": listed, "known": expand(listed, kinds)}
    return programs


def load_ctest_names(build, notes):
    if not build or not os.path.exists(os.path.join(build, "CTestTestfile.cmake")):
        notes.append("no ctest list: test names are not checked")
        return None
    done = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True,
                          text=True, timeout=30)
    if done.returncode != 0:
        notes.append("ctest --show-only failed: test names are not checked")
        return None
    return {t["name"].split(" ", 1)[0] for t in json.loads(done.stdout)["tests"]}


# ---------------------------------------------------------------- reading documents

class Mention:
    """One name a document gives: where, what kind, and for an option its program."""
    __slots__ = ("line", "kind", "text", "program", "refusing", "bases")

    def __init__(self, line, kind, text):
        self.line, self.kind, self.text = line, kind, text
        self.program, self.refusing, self.bases = None, False, []


FOREIGN_PROGRAM = "foreign"
PROGRAM_WORD = re.compile(r"(?<![\w.-])(?:[\w./-]*/)?(zintra-wayland|zintra-render|zintra)(?![\w-]|\.\w)")
COMMAND_SEPARATOR = re.compile(r"(\s*(?:&&|\|\||[|;]|\$\()\s*)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")


def our_program(word):
    m = PROGRAM_WORD.fullmatch(word.strip("'\"`"))
    return m.group(1) if m else None


def command_word(words):
    """The command of a shell command's words; None when it starts with an option."""
    for w in words:
        w = w.strip("'\"`")
        if not w or w in COMMAND_PREFIXES or re.fullmatch(r"[A-Z_][A-Z0-9_]*=.*", w):
            continue
        if w.startswith("-"):
            return None
        if w in ("bash", "sh", "python3") and len(words) > 1:
            continue
        return w
    return None


def add_options(text, column0, line, events, mentions):
    for o in OPTION.finditer(text):
        mention = Mention(line, "option", o.group(0))
        mentions.append(mention)
        events.append((column0 + o.start(), "option", mention))


def read_command(text, column0, line, events, mentions):
    """A shell command line: each command, the options after it and its paths."""
    pos = 0
    for part in COMMAND_SEPARATOR.split(text):
        words = part.split()
        cmd = command_word(words) if words and not COMMAND_SEPARATOR.fullmatch(part) else None
        if cmd:
            events.append((column0 + pos + part.find(cmd), "program", our_program(cmd) or FOREIGN_PROGRAM))
        for m in re.finditer(r"\S+", part):
            word, column = m.group(0), column0 + pos + m.start()
            if our_program(word) and word.strip("'\"`") != cmd:
                events.append((column, "program", our_program(word)))
            add_options(word, column, line, events, mentions)
            mentions.extend(Mention(line, "path", p) for p in path_words(word, True))
            variable = re.match(r"(?:-D)?([A-Za-z_]\w*)=", word.strip("'\"`"))
            if variable:
                mentions.append(Mention(line, "name", variable.group(1)))
        pos += len(part)


def path_words(word, in_command):
    """The path in one word of a command or a span, as a list of none or one."""
    word = word.strip("'\"`()[],;:")
    if "://" in word or word.startswith(("-", "$", "~", "\\")):
        return []
    word = re.sub(r"^[A-Za-z0-9]+:(?=[\w.])", "", word)  # PNG8:docs/x.png
    if "=" in word:
        word = word.split("=", 1)[1]
    if "/" not in word or word.startswith("/") or re.match(r"^[\w-]+\.(com|org|net|io)/", word):
        return []
    if word.startswith("./"):
        if in_command:
            return []  # the command's own folder: a name without a folder
        word = word[2:]
    if not re.search(r"[A-Za-z]", word) or not re.fullmatch(r"[\w.<>*…{},+@\[\]/-]+", word):
        return []
    return [word]


def read_span(text, column0, line, events, mentions):
    """One Markdown code span: a command, an option, a path, a program or a name."""
    text = text.strip()
    if not text:
        return
    if text.startswith("-"):  # an option and its value: `--scale N|auto`
        add_options(text, column0, line, events, mentions)
    elif re.search(r"\s", text) and not re.fullmatch(r"[A-Za-z_][\w:]*\(.*\)", text):
        read_command(text, column0, line, events, mentions)
    elif our_program(text):
        events.append((column0, "program", our_program(text)))
    elif re.fullmatch(r"[A-Za-z_]\w*=\S*", text):  # ZINTRA_SCREEN_SIZE=1023x767
        mentions.append(Mention(line, "name", text.split("=", 1)[0]))
    elif re.fullmatch(r"zintra(?:-[a-z0-9]+)+", text):  # a program or target of ours
        mentions.append(Mention(line, "name", text))
    elif re.fullmatch(r"[A-Za-z_]\w*/_\w+", text):  # layout_shift_x/_y
        mentions.append(Mention(line, "name", text.split("/")[0]))
    elif "/" in text:
        mentions.extend(Mention(line, "path", p) for p in path_words(text, False))
        if text.startswith("build/"):  # a built program: what follows is its
            events.append((column0, "program", FOREIGN_PROGRAM))
    elif re.fullmatch(r"[\w.<>*…{},+-]+", text) and (
            re.search(r"\.([A-Za-z0-9]+)$", text) and text.rsplit(".", 1)[1] in EXTENSIONS
            or re.fullmatch(r"[^.]+\.\*", text)):
        mentions.append(Mention(line, "path", text))
    else:
        mentions.append(Mention(line, "name", text))


def give_programs(events, fallback):
    """Each option takes the nearest program before it on its line, else the fallback's."""
    current = None
    for column, what, value in sorted(events, key=lambda e: e[0]):
        if what == "program":
            current = value
        else:
            value.program = current if current is not None else fallback(column)


def slug(heading):
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = re.sub(r"[^\w\s-]", "", text)
    return re.sub(r"\s", "-", text)


def headings_of(path):
    out = set()
    try:
        with open(path, encoding="utf-8") as f:
            fenced = False
            for raw in f:
                if raw.lstrip().startswith(("```", "~~~")):
                    fenced = not fenced
                elif not fenced and raw.startswith("#"):
                    out.add(slug(raw.lstrip("#")))
    except OSError:
        pass
    return out


def program_named(text):
    m = PROGRAM_WORD.search(text)
    return m.group(1) if m else None


def table_cells(raw):
    """A table row's cells as (first column, text)."""
    cells, column = [], 0
    for part in re.split(r"(?<!\\)\|", raw):
        cells.append((column, part))
        column += len(part) + 1
    return cells[1:-1] if len(cells) > 2 else cells


# A section named by its title: HACKING, "The browser front end"; (see "Layout").
SECTION_REFERENCE = re.compile(r"(?:\b(HACKING|README)(?:\.md)?(?:'s)?,?|\b[Ss]ee) +\"([^\"]+)\"")


def read_markdown(doc, text):
    """The mentions of a Markdown document, each option with its program."""
    mentions = []
    lines = text.split("\n")
    own_program = DOCUMENT_PROGRAMS.get(doc)
    folder_program = FOLDER_PROGRAMS.get(os.path.dirname(doc))
    fenced = indented = False
    section = None           # the program the section's heading names
    paragraph = []           # programs named so far in the paragraph or list item
    header = None            # the programs a table's heading cells name
    continued = None         # the program of a code line that ends in a backslash
    blank_before = True
    for number, raw in enumerate(lines, 1):
        stripped = raw.strip()
        events, found = [], []
        if stripped.startswith(("```", "~~~")):
            fenced, continued = not fenced, None
            continue
        indented = bool(stripped) and raw.startswith("    ") and (indented or blank_before) and \
            not re.match(r"\s*([-*]|\d+\.)\s", lines[number - 2] if number > 1 else "")
        if fenced or indented:
            code = re.sub(r"(^|\s)#.*$", "", raw)
            if continued:
                events.append((-1, "program", continued))
            read_command(code, 0, number, events, found)
            give_programs(events, lambda column: None)
            programs = [v for _c, w, v in sorted(events, key=lambda e: e[0]) if w == "program"]
            continued = (programs[-1] if programs else continued) if code.rstrip().endswith("\\") else None
            mentions.extend(found)
            blank_before = False
            continue
        continued = None
        blank_before = not stripped
        if not stripped:
            paragraph, header = [], None
            continue
        if raw.startswith("#"):
            section, paragraph = program_named(raw), []
            blank_before = True
            continue
        if re.match(r"\s*([-*]|\d+\.)\s", raw):
            paragraph = []
        cells = table_cells(raw) if stripped.startswith("|") else None
        if cells and header is None:
            header = [program_named(c) for _col, c in cells]
        elif cells and re.fullmatch(r"[|:\-\s]+", stripped):
            continue
        for m in SECTION_REFERENCE.finditer(raw):
            mention = Mention(number, "section", m.group(2))
            mention.bases = [(m.group(1) + ".md") if m.group(1) else doc]
            mentions.append(mention)
        mentions.extend(Mention(number, "link", m.group(1)) for m in re.finditer(r"(?<!\\)\]\(([^)\s]+)\)", raw))
        for span in CODE_SPAN.finditer(raw):
            read_span(span.group(2), span.start(2), number, events, found)
        prose = CODE_SPAN.sub(lambda m: " " * len(m.group(0)), raw)
        events.extend((m.start(1), "program", m.group(1)) for m in PROGRAM_WORD.finditer(prose))

        def fallback(column, cells=cells, header=header, paragraph=list(paragraph)):
            if cells and header:
                for i, (first, _text) in enumerate(cells):
                    if first <= column and (i + 1 == len(cells) or column < cells[i + 1][0]):
                        if i < len(header) and header[i]:
                            return header[i]
            return paragraph[-1] if paragraph else section or folder_program

        if own_program:
            for _c, what, value in events:
                if what == "option":
                    value.program = own_program
            events = [e for e in events if e[1] != "option"]
        give_programs(events, fallback)
        paragraph += [v for _c, w, v in sorted(events, key=lambda e: e[0]) if w == "program"]
        folders = []  # a path may be relative to a folder named before it on its line
        for m in found:
            if m.kind == "path":
                m.bases = list(folders)
                if m.text.endswith("/"):
                    folders.append(m.text)
        mentions.extend(found)
    mark_refusals(lines, mentions)
    return mentions


def mark_refusals(lines, mentions):
    """Options in a sentence that says options are refused are the other front end's."""
    text = "\n".join(lines)
    refusing_lines = set()
    start = 0
    for boundary in list(re.finditer(r"(?<=\.)\s+(?=[A-Z(`\d])|\n\s*\n", text)) + [None]:
        end = boundary.start() if boundary else len(text)
        if re.search(r"\brefuse[sd]?\b", text[start:end]):
            first = text.count("\n", 0, start) + 1
            refusing_lines.update(range(first, text.count("\n", 0, end) + 2))
        start = boundary.end() if boundary else end
    for mention in mentions:
        if mention.kind == "option" and mention.line in refusing_lines:
            mention.refusing = True


MAN_FONT = re.compile(r"\\f([BIRP])")


def man_flatten(raw):
    """A man page line as text, italic runs as <...>, and its bold or italic words."""
    line = raw.rstrip("\n")
    m = re.match(r"^\.(B|I|BI|BR|IB|IR|RB|RI|SM|TP|IP|TQ)\b\s*(.*)$", line)
    if m:
        macro, rest = m.group(1), m.group(2)
        args = re.findall(r'"([^"]*)"|(\S+)', rest)
        args = [a or b for a, b in args]
        if macro in ("B", "I"):
            fonts = [macro] * len(args)
            joiner = " "
        elif macro in ("BI", "BR", "IB", "IR", "RB", "RI"):
            fonts = [macro[i % 2] for i in range(len(args))]
            joiner = ""
        else:
            fonts, joiner = ["R"] * len(args), " "
        pieces = [f"\\f{font}{a}\\fP" for font, a in zip(fonts, args)]
        line = joiner.join(pieces)
    elif line.startswith("."):
        return "", []
    line = line.replace("\\-", "-").replace("\\(em", "—").replace("\\(lq", '"').replace("\\(rq", '"')
    line = line.replace("\\(mu", "×").replace("\\e", "\\")
    out, emphasised, font = [], [], "R"
    pos = 0
    for m in MAN_FONT.finditer(line + "\\fR"):
        piece = line[pos:m.start()] if m.start() <= len(line) else line[pos:]
        if piece:
            if font == "I":
                lead = piece[:len(piece) - len(piece.lstrip())]
                out.append(lead + "<" + piece.strip() + ">" if piece.strip() else piece)
            else:
                out.append(piece)
            if font in ("B", "I"):
                emphasised.append(piece.strip())
        font = "R" if m.group(1) == "P" else m.group(1)
        pos = m.end()
    return "".join(out), emphasised


def read_man(doc, text):
    """The mentions of a man page: every option is the page's program's."""
    mentions, flat_lines = [], []
    program = MAN_PAGES[doc]
    for number, raw in enumerate(text.split("\n"), 1):
        flat, emphasised = man_flatten(raw) if not raw.startswith('.\\"') else ("", [])
        flat_lines.append(flat)
        for o in OPTION.finditer(flat):
            mention = Mention(number, "option", o.group(0))
            mention.program = program
            mentions.append(mention)
        for word in emphasised:
            for w in word.split():
                if w.startswith("-") or w.startswith("<"):
                    continue
                if "/" in w:
                    mentions.extend(Mention(number, "path", p) for p in path_words(w, False))
                elif re.search(r"[A-Za-z_]", w):
                    mentions.append(Mention(number, "name", w.strip(".,;:()")))
    mark_refusals(flat_lines, mentions)
    return mentions


# ---------------------------------------------------------------- checks

def path_pattern(path):
    """A regular expression for a path with patterns, or None when it has none."""
    if not re.search(r"[*<>…{}]|\.\.\.|(^|[/._-])([A-Z]{1,}|WxH)([/._-]|$)", path):
        return None
    out = ""
    for token in re.split(r"(<[^<>]*>|\.\.\.|…|\*|\{[^{}]*\}|(?<![A-Za-z])(?:[A-Z]+|WxH)(?![A-Za-z]))", path):
        if not token:
            continue
        if token.startswith("{"):
            out += "(?:" + "|".join(re.escape(t) for t in token[1:-1].split(",")) + ")"
        elif token.startswith("<") or token in ("...", "…", "*") or re.fullmatch(r"[A-Z]+|WxH", token):
            out += "[^/]*"
        else:
            out += re.escape(token)
    return out


def path_exists(text, doc_folder, bases, tree):
    folder = text.endswith("/")
    path = text.rstrip("/").removeprefix("./")
    if not path or path.startswith(OUTPUT_ROOTS) or path in ("build", "dist"):
        return True
    bare = "/" not in path and not folder
    names = tree.names | tree.source_names
    candidates = [os.path.normpath(os.path.join(base, path)).replace(os.sep, "/")
                  for base in ["", doc_folder] + bases]
    if bare and (path in names or path in tree.built):
        return True
    if not bare and (any(c in tree.paths for c in candidates) or path in tree.built):
        return True
    if path_pattern(path) is None:
        return False
    if "/" in path and path_pattern(path.split("/", 1)[0]):
        return True  # zintra-<version>-symbols/...: the name of a file a command makes
    if bare:
        return any(re.fullmatch(path_pattern(path), n) for n in names)
    if any(re.fullmatch(path_pattern(c), f) for c in candidates for f in tree.paths):
        return True
    return any(re.fullmatch(path_pattern(path), f) for f in tree.built)


def looks_like_code(part):
    if part.startswith("zintra-"):
        return True
    return bool(re.search(r"[A-Za-z0-9]_[A-Za-z0-9]|[a-z][A-Z]", part))


def name_known(part, words):
    if part in words or part in FOREIGN:
        return True
    return part + "W" in words or part + "A" in words


def check_name(doc, mention, tree, ctest_names, findings):
    text = mention.text
    if re.fullmatch(r"zintra(?:-[a-z0-9]+)+", text):
        if text not in tree.words and text not in PROGRAMS:
            finding(findings, doc, mention.line, "no such program or target", text)
        return
    if not re.fullmatch(r"[A-Za-z_][\w]*(?:(?:::|\.|->)[\w*{},]+|\[[^\]]*\]|\([^)]*\))*\*?(?:\.\w+)?", text):
        call = re.fullmatch(r"([A-Za-z_]\w*)\((.*)\)", text)
        if not call:
            return
        parts = [call.group(1)] + re.findall(r"[A-Za-z_]\w*", call.group(2))
        for part in parts:
            if looks_like_code(part) and not name_known(part, tree.words):
                finding(findings, doc, mention.line, "no such identifier", part)
        return
    words = tree.words
    first = re.match(r"[A-Za-z_]\w*", text).group(0)
    if ctest_names is not None and "." in text and first in {n.split(".", 1)[0] for n in ctest_names}:
        pattern = path_pattern(text.replace(".", "/"))
        if pattern is None:
            ok = any(n == text or n.startswith(text + ".") for n in ctest_names)
        else:
            regex = pattern.replace("/", r"\.").replace("[^/]*", r"[^.]*")
            ok = any(re.fullmatch(regex + r"(?:\..*)?", n) for n in ctest_names)
        if not ok:
            finding(findings, doc, mention.line, "no such ctest entry", text)
        return
    stripped = re.sub(r"\[[^\]]*\]|\([^)]*\)", "", text)
    parts = re.split(r"::|\.|->", stripped)
    if "::" in stripped:
        checked = [p for p in parts if p]
    else:
        checked = [p for p in parts if looks_like_code(p)]
    if "." in stripped and len(parts) == 2 and "_".join(parts) in words:
        return
    for part in checked:
        if re.fullmatch(r"[A-Za-z_]\w*", part) and not name_known(part, words):
            finding(findings, doc, mention.line, "no such identifier", part)


def check_option(doc, mention, programs, tree, findings):
    option = canonical(mention.text)
    if option in ("--", "-"):
        return
    program = None if mention.refusing else mention.program
    if program == FOREIGN_PROGRAM:
        return
    if option in OTHER_OPTIONS:
        where = OTHER_OPTIONS[option]
        if option not in tree.texts.get(where, ""):
            finding(findings, doc, mention.line, f"not in {where}", option)
        return
    if program and program not in programs:
        return
    if program is None:  # one of ours, and only all of them can tell
        if len(programs) == len(PROGRAMS) and not any(matches(option, p["known"]) for p in programs.values()):
            finding(findings, doc, mention.line, "an option of none of " + ", ".join(sorted(programs)), option)
        return
    if not matches(option, programs[program]["known"]):
        finding(findings, doc, mention.line, f"not in {program} --help", option)


def check_link(doc, mention, root, tree, findings):
    target = mention.text
    if re.match(r"^[a-z]+:", target) or target.startswith("/"):
        return
    path, _, anchor = target.partition("#")
    doc_folder = os.path.dirname(doc)
    if path and not path_exists(path, doc_folder, [], tree):
        finding(findings, doc, mention.line, "no such file", target)
        return
    if anchor:
        rel = os.path.normpath(os.path.join(doc_folder, path)) if path else doc
        if rel.endswith(".md") and anchor not in headings_of(os.path.join(root, rel)):
            finding(findings, doc, mention.line, "no such heading", target)


def check_settings_page(root, programs, man_options, findings):
    path = os.path.join(root, SETTINGS_PAGE)
    if not os.path.exists(path):
        return
    zintra = programs.get("zintra")
    man = man_options.get("zintra")
    with open(path, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            for m in re.finditer(r'\barg(?:-set|-unset)?="([^"]*)"', line):
                for o in OPTION.finditer(m.group(1)):
                    option = canonical(o.group(0))
                    if zintra and not matches(option, zintra["known"]):
                        finding(findings, SETTINGS_PAGE, number, "not in zintra --help", option)
                    if man is not None and not matches(option, man["known"]):
                        finding(findings, SETTINGS_PAGE, number, "not in x11/zintra.6", option)


def check_help_in_man(programs, man_options, findings):
    for doc, program in MAN_PAGES.items():
        if program not in programs or program not in man_options:
            continue
        man = man_options[program]
        for option in sorted(programs[program]["listed"]):
            if not (option in man["listed"] or matches(option, man["known"])):
                finding(findings, doc, man["options_line"], f"lacks {program} --help's option", option)


def check_help_in_reference(root, programs, findings):
    """A program's own document (tools/render/README.md) names every option it has."""
    for doc, program in DOCUMENT_PROGRAMS.items():
        path = os.path.join(root, doc)
        if program not in programs or not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        named = {canonical(m.group(0)) for m in OPTION.finditer(text)}
        heading = re.search(r"^#+ .*\bOptions\b", text, re.M | re.I)
        line = text.count("\n", 0, heading.start()) + 1 if heading else 1
        for option in sorted(programs[program]["listed"]):
            if option not in named:
                finding(findings, doc, line, f"lacks {program} --help's option", option)


def documents(root, tree):
    files = tree.paths
    docs = [d for d in ("README.md", "HACKING.md") if d in files]
    docs += sorted(f for f in files if f.endswith(".md") and f not in docs)
    docs += [m for m in MAN_PAGES if m in files]
    return docs


def main():
    parser = argparse.ArgumentParser(description="Holds the documents to the tree.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))))
    parser.add_argument("--build")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="a program of PROGRAMS, which must answer --help")
    parser.add_argument("--list", action="store_true", help="print every name read, and its program")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    build = os.path.abspath(args.build) if args.build else None
    notes = []
    tree = index_tree(root, build)
    given = {}
    for item in args.program:
        name, _, path = item.partition("=")
        if name not in PROGRAMS or not path:
            parser.error(f"--program {item}: not one of " + ", ".join(PROGRAMS))
        given[name] = path
    findings = []
    programs = load_programs(build, given, notes, findings)
    ctest_names = load_ctest_names(build, notes)
    man_options = {}
    for doc in documents(root, tree):
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            text = f.read()
        if doc in MAN_PAGES:
            mentions = read_man(doc, text)
            listed = {canonical(m.text) for m in mentions if m.kind == "option"}
            flat = " ".join(man_flatten(l)[0] for l in text.split("\n"))
            options_line = next((i for i, l in enumerate(text.split("\n"), 1)
                                 if l.startswith(".SH OPTIONS")), 1)
            man_options[MAN_PAGES[doc]] = {"listed": listed,
                                           "known": expand(listed, options_of(flat)[1]),
                                           "options_line": options_line}
        else:
            mentions = read_markdown(doc, text)
        doc_folder = os.path.dirname(doc)
        for mention in mentions:
            if args.list:
                extra = f" [{mention.program or '-'}{', refusing' if mention.refusing else ''}]" \
                    if mention.kind == "option" else ""
                print(f"{doc}:{mention.line}: {mention.kind}: {mention.text}{extra}", file=sys.stderr)
            if mention.kind == "path" and ctest_names is not None and \
                    re.fullmatch(r"(\w+)\.\*", mention.text) and \
                    mention.text[:-2] in {n.split(".", 1)[0] for n in ctest_names}:
                check_name(doc, mention, tree, ctest_names, findings)  # x11.*: tests
            elif mention.kind == "path":
                if not path_exists(mention.text, doc_folder, mention.bases, tree):
                    finding(findings, doc, mention.line, "no such file or folder", mention.text)
            elif mention.kind == "name":
                check_name(doc, mention, tree, ctest_names, findings)
            elif mention.kind == "option":
                check_option(doc, mention, programs, tree, findings)
            elif mention.kind == "section":
                if slug(mention.text) not in headings_of(os.path.join(root, mention.bases[0])):
                    finding(findings, doc, mention.line, f"no such heading in {mention.bases[0]}", mention.text)
            elif mention.kind == "link":
                check_link(doc, mention, root, tree, findings)
    check_settings_page(root, programs, man_options, findings)
    check_help_in_man(programs, man_options, findings)
    check_help_in_reference(root, programs, findings)
    for note in notes:
        print("note: " + note, file=sys.stderr)
    seen = set()
    for doc, line, what, name in findings:
        if (doc, line, what, name) in seen:
            continue
        seen.add((doc, line, what, name))
        print(f"{doc}:{line}: {what}: {name}")
    if findings:
        print(f"check-docs: {len(seen)} stale name(s) in the documents", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
