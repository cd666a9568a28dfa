// What the page tests share: Debian's Chromium under puppeteer-core, one browser for a
// whole suite, the failure count, and the page's canvas against zintra-render's frame.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

// The modules npm ci put in the build folder, beside the pinned package files.
const require = createRequire(path.resolve(process.env.ZINTRA_WEB_NODE || ".", "package.json"));
const puppeteer = require("puppeteer-core");

let failures = 0;
export function fail(message) {
  failures += 1;
  console.error("FAIL: " + message);
}
export function check(what, condition, detail = "") {
  if (!condition) fail(what + (detail ? ": " + detail : ""));
}
export function note(message) {
  console.log(message);
}

export const work = fs.mkdtempSync(path.join(os.tmpdir(), "zintra-web-"));

export async function launchBrowser() {
  const args = ["--headless=new", "--disable-gpu", "--hide-scrollbars", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run", "--mute-audio",
    "--force-color-profile=srgb", "--allow-file-access-from-files"];
  // Chromium refuses its sandbox to root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: process.env.ZINTRA_CHROMIUM || "/usr/bin/chromium",
    args, userDataDir: path.join(work, "profile"), headless: true, protocolTimeout: 120000,
  });
}

// A tab whose console errors and uncaught exceptions are counted.
export async function openTab(browser, { width, height, ratio = 1 }) {
  const tab = await browser.newPage();
  tab.problems = [];
  tab.on("console", (m) => { if (m.type() === "error") tab.problems.push("console: " + m.text()); });
  tab.on("pageerror", (e) => tab.problems.push("exception: " + e.message));
  await tab.setViewport({ width, height, deviceScaleFactor: ratio });
  return tab;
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

export function finish(name) {
  fs.rmSync(work, { recursive: true, force: true });
  if (failures) {
    console.error(`${name}: ${failures} failure(s)`);
    process.exit(1);
  }
  console.log(`${name}: passed`);
  process.exit(0);
}
