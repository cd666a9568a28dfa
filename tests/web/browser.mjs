// What the page tests share: Chromium and Firefox under puppeteer-core, one browser of
// each kind for a whole suite, the failure count, and the page's canvas against zintra-render's frame.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

// The modules npm ci put in the build folder, beside the pinned package files.
const require = createRequire(path.resolve(process.env.ZINTRA_WEB_NODE || ".", "package.json"));
const puppeteer = require("puppeteer-core");

let failures = 0;
// The browser a suite runs in, named in every failure.
let current = "";
export function inBrowser(kind) {
  current = kind ? kind + ": " : "";
}
export function fail(message) {
  failures += 1;
  console.error("FAIL: " + current + message);
}
export function check(what, condition, detail = "") {
  if (!condition) fail(what + (detail ? ": " + detail : ""));
}
export function note(message) {
  console.log(message);
}

export const work = fs.mkdtempSync(path.join(os.tmpdir(), "zintra-web-"));

// The browsers every suite runs in: Debian's Chromium over the DevTools protocol and
// Firefox ESR over WebDriver BiDi, by the same puppeteer-core.
export const browserKinds = ["chromium", "firefox"];

// A browser of a kind; with ratio, its screen has that device-pixel ratio for real
// (not emulated), so that a window of a whole CSS size can have a fractional device
// size, as on a laptop at 125 % or 150 %.
export async function launchBrowser(kind = "chromium", { ratio = 0, fileAccess = true } = {}) {
  if (kind === "firefox") {
    const prefs = { "browser.shell.checkDefaultBrowser": false, "full-screen-api.warning.timeout": 0,
      "full-screen-api.transition-duration.enter": "0 0", "full-screen-api.transition-duration.leave": "0 0",
      "ui.prefersReducedMotion": 1 };
    if (ratio) prefs["layout.css.devPixelsPerPx"] = String(ratio);
    return puppeteer.launch({
      browser: "firefox", protocol: "webDriverBiDi", executablePath: process.env.ZINTRA_FIREFOX || "/usr/bin/firefox-esr",
      headless: true, userDataDir: fs.mkdtempSync(path.join(work, "firefox-")), extraPrefsFirefox: prefs,
      protocolTimeout: 20000, defaultViewport: null,
    });
  }
  const args = ["--headless=new", "--disable-gpu", "--hide-scrollbars", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run", "--mute-audio",
    "--force-color-profile=srgb"];
  if (fileAccess) args.push("--allow-file-access-from-files");
  if (ratio) args.push(`--force-device-scale-factor=${ratio}`);
  // Chromium refuses its sandbox to root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: process.env.ZINTRA_CHROMIUM || "/usr/bin/chromium",
    args, userDataDir: fs.mkdtempSync(path.join(work, "chromium-")), headless: true, protocolTimeout: 20000,
    defaultViewport: null,
  });
}

// A tab whose console errors and uncaught exceptions are counted.
export async function openTab(browser, { width, height, ratio = 1 }) {
  const tab = await browser.newPage();
  tab.problems = [];
  tab.on("console", (m) => { if (m.type() === "error") tab.problems.push("console: " + m.text()); });
  tab.on("pageerror", (e) => tab.problems.push("exception: " + e.message));
  // A ratio of 0 keeps the screen's own.
  await tab.setViewport({ width, height, deviceScaleFactor: ratio });
  return tab;
}

// The window's size in device pixels as the browser itself lays it out: the
// device-pixel box of an element of our own over the whole window.
export async function windowDeviceSize(tab) {
  return tab.evaluate(() => new Promise((resolve) => {
    const probe = document.createElement("div");
    probe.style.cssText = "position:fixed;left:0;top:0;width:100vw;height:100vh;pointer-events:none";
    document.body.append(probe);
    const observer = new ResizeObserver((entries) => {
      const box = entries[0].devicePixelContentBoxSize[0];
      observer.disconnect();
      probe.remove();
      resolve({ width: box.inlineSize, height: box.blockSize });
    });
    observer.observe(probe, { box: "device-pixel-content-box" });
  }));
}

export async function load(tab, url) {
  await tab.goto(url, { waitUntil: "load" });
  await tab.waitForFunction(() => document.body.dataset.ready !== undefined, { timeout: 30000 });
  return tab.evaluate(() => document.body.dataset.ready);
}

export function pageUrl(file, query) {
  return "file://" + file + (query ? "?" + new URLSearchParams(query).toString() : "");
}

// zintra-render's frame as palette indices, read back by zintra-image-dump; an option
// whose value is null is a flag.
export function renderFrame(tools, options) {
  const out = path.join(work, "render.png");
  const args = [];
  for (const [name, value] of Object.entries(options)) args.push("--" + name, ...(value === null ? [] : [String(value)]));
  execFileSync(tools.render, [...args, "--out", out]);
  const dump = execFileSync(tools.dump, [out], { maxBuffer: 1 << 28 });
  const header = dump.subarray(0, dump.indexOf(10)).toString().split(" ");
  const width = Number(header[1]), height = Number(header[2]);
  const start = dump.indexOf(10) + 1;
  return { width, height, palette: dump.subarray(start, start + 768),
    indices: dump.subarray(start + 768, start + 768 + width * height) };
}

// The canvas's pixels against the frame, compared inside the page; answers the canvas
// size, how many pixels differ and the first of them.
export async function compareCanvas(tab, frame, canvasId = "saver") {
  return tab.evaluate((indices64, palette64, width, height, id) => {
    const decode = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    const indices = decode(indices64), palette = decode(palette64);
    const canvas = document.getElementById(id);
    const answer = { width: canvas.width, height: canvas.height, differ: 0, first: null };
    if (canvas.width !== width || canvas.height !== height) return answer;
    const data = canvas.getContext("2d").getImageData(0, 0, width, height).data;
    for (let i = 0; i < width * height; ++i) {
      const p = 3 * indices[i];
      if (data[4 * i] !== palette[p] || data[4 * i + 1] !== palette[p + 1] || data[4 * i + 2] !== palette[p + 2] ||
          data[4 * i + 3] !== 255) {
        if (answer.differ++ === 0) answer.first = { x: i % width, y: Math.floor(i / width),
          canvas: Array.from(data.subarray(4 * i, 4 * i + 4)), frame: Array.from(palette.subarray(p, p + 3)) };
      }
    }
    return answer;
  }, Buffer.from(frame.indices).toString("base64"), Buffer.from(frame.palette).toString("base64"),
  frame.width, frame.height, canvasId);
}

// A folder as a web server gives it, each answer with the headers given (a policy).
export function serve(root, headers = {}) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, "http://x").pathname.replace(/^\/$/, "/index.html");
    const file = path.join(root, path.normalize(name).replace(/^(\.\.[/\\])+/, ""));
    fs.readFile(file, (error, data) => {
      if (error) { response.writeHead(404); response.end(); return; }
      response.writeHead(200, { ...headers, "Content-Type": types[path.extname(file)] || "application/octet-stream" });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

export function finish(name) {
  fs.rmSync(work, { recursive: true, force: true });
  if (failures) {
    console.error(`${name}: ${failures} failure(s)`);
    process.exit(1);
  }
  console.log(`${name}: passed`);
  process.exit(0);
}
