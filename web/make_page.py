#!/usr/bin/env python3
"""Assembles the page: one self-contained zintra.html (sheet, script and module inside)
and the same page as separate files for a web server."""
import argparse
import base64
import os


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)


def main():
    parser = argparse.ArgumentParser()
    for name in ("wasm", "html", "css", "js", "single", "site"):
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    html, css, js, wasm = read(a.html), read(a.css), read(a.js), read(a.wasm, "rb")
    for marker in ("<!--STYLE-->", "<!--SCRIPT-->"):
        if html.count(marker) != 1:
            raise SystemExit(f"make_page.py: {a.html} must hold {marker} once")
    # Nothing the page carries may close its own element early.
    if "</style" in css.lower() or "</script" in js.lower():
        raise SystemExit("make_page.py: the sheet or the script holds a closing tag")
    module = base64.b64encode(wasm).decode("ascii")
    single = html.replace("<!--STYLE-->", "<style>\n" + css + "</style>").replace(
        "<!--SCRIPT-->",
        '<script type="application/octet-stream" id="zintra-module">' + module + "</script>\n"
        "<script>\n" + js + "</script>")
    write(a.single, single)
    os.makedirs(a.site, exist_ok=True)
    site = html.replace("<!--STYLE-->", '<link rel="stylesheet" href="zintra.css">').replace(
        "<!--SCRIPT-->", '<script src="zintra.js"></script>')
    write(os.path.join(a.site, "index.html"), site)
    write(os.path.join(a.site, "zintra.css"), css)
    write(os.path.join(a.site, "zintra.js"), js)
    write(os.path.join(a.site, "zintra.wasm"), wasm)


main()
