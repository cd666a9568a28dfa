// The browser page's figures, as rows of tools/bench.sh (figure, measured, goal, met):
// the module's tick against the native one, the page's whole cost a frame in headless
// Chromium against a present-only page, and the single file's compressed size.
// Usage: node web_page.mjs PAGE.html MODULE.wasm ZINTRA-RENDER
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import zlib from "node:zlib";
import { launchBrowser, openTab, load, pageUrl, work } from "../tests/web/browser.mjs";

const [pageFile, moduleFile, render] = process.argv.slice(2);
const seconds = Number(process.env.ZINTRA_BENCH_SECONDS || 10);
const scene = { width: 1920, height: 1080, count: 20, kinds: 0x1fff, trail: 1, logo: 1, seed: 7 };
const row = (figure, measured, goal, met) => console.log([figure, measured, goal, met ? "yes" : "NO"].join("\t"));
const best = (runs, f) => Math.min(...Array.from({ length: runs }, f));

// Native: zintra-render's time for many ticks less its time for one (creation and the
// PNG, the same in both).
function nativeTickMs(ticks) {
  const time = (n) => {
    const start = process.hrtime.bigint();
    execFileSync(render, ["--size", `${scene.width}x${scene.height}`, "--count", String(scene.count), "--kinds",
      String(scene.kinds), "--trail", "1", "--logo", "1", "--seed", String(scene.seed), "--ticks", String(n),
      "--out", `${work}/bench.png`]);
    return Number(process.hrtime.bigint() - start) / 1e6;
  };
  return best(3, () => (time(ticks + 1) - time(1)) / ticks);
}

// The module in Node's V8, as the page runs it: composition and the changed area only.
async function moduleTickMs(ticks) {
  const module = await WebAssembly.compile(fs.readFileSync(moduleFile));
  const imports = {};
  for (const w of WebAssembly.Module.imports(module)) (imports[w.module] ||= {})[w.name] = () => 52;
  const z = (await WebAssembly.instantiate(module, imports)).exports;
  z.zintraChooseSettings(scene.count, scene.kinds, scene.trail, scene.logo);
  z.zintraOpenSession(1, scene.seed, 0, 0);
  return best(3, () => {
    z.zintraPlace(scene.width, scene.height, 96);
    const start = performance.now();
    z.zintraComposeOnly(ticks);
    return (performance.now() - start) / ticks;
  });
}

// CPU time of the browser and each of its processes, in milliseconds by process id.
function browserCpuMs(rootPid) {
  const ticks = Number(execFileSync("getconf", ["CLK_TCK"]).toString());
  const children = new Map();
  const stats = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const text = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]);
      stats.set(Number(name), (Number(fields[11]) + Number(fields[12])) * 1000 / ticks);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch (e) { /* gone */ }
  }
  const tree = new Map();
  const walk = (pid) => { tree.set(pid, stats.get(pid) || 0); for (const c of children.get(pid) || []) walk(c); };
  walk(rootPid);
  return tree;
}

// What the processes alive at both ends spent in between.
function cpuSpent(before, after) {
  let total = 0;
  for (const [pid, ms] of after) if (before.has(pid)) total += ms - before.get(pid);
  return total;
}

// The page running in real time, either as it is or with its session's clock driving a
// present-only loop that hands the canvas the whole picture each frame a tick is due.
async function pageCostMs(browser, presentOnly) {
  const tab = await openTab(browser, { width: scene.width, height: scene.height });
  const query = { seed: scene.seed, count: scene.count, kinds: `0x${scene.kinds.toString(16)}`, trail: 1, logo: 1 };
  await load(tab, pageUrl(pageFile, query));
  if (presentOnly) {
    await tab.evaluate(() => {
      const z = window.zintraPage;
      z.stop();
      const p = z.page;
      const frame = () => {
        const due = p.zintra.zintraTicksDue(performance.now() * 1000);
        if (due > 0) p.context.putImageData(p.picture, 0, 0);
        p.counters.ticks += due;
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
  }
  await new Promise((r) => setTimeout(r, 1000));
  const pid = browser.process().pid;
  const before = { cpu: browserCpuMs(pid), ticks: (await tab.evaluate(() => window.zintraPage.page.counters.ticks)) };
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const after = { cpu: browserCpuMs(pid), ticks: (await tab.evaluate(() => window.zintraPage.page.counters.ticks)) };
  await tab.close();
  return { ms: cpuSpent(before.cpu, after.cpu) / Math.max(1, after.ticks - before.ticks), ticks: after.ticks - before.ticks };
}

const native = nativeTickMs(2000);
const wasm = await moduleTickMs(2000);
row("web: module tick / native tick, 1920x1080, 20 pictures, trail, logo",
  `${(wasm / native).toFixed(2)}x (${wasm.toFixed(3)} / ${native.toFixed(3)} ms)`, "<= 1.5x", wasm / native <= 1.5);

const browser = await launchBrowser();
try {
  const page = await pageCostMs(browser, false);
  const presentOnly = await pageCostMs(browser, true);
  const ratio = page.ms / presentOnly.ms;
  row("web: page CPU a tick / present-only page, headless Chromium 1920x1080",
    `${ratio.toFixed(2)}x (${page.ms.toFixed(2)} / ${presentOnly.ms.toFixed(2)} ms, ${page.ticks} / ${presentOnly.ticks} ticks)`,
    "<= 0.5x", ratio <= 0.5);
} finally {
  await browser.close();
}
const size = zlib.gzipSync(fs.readFileSync(pageFile), { level: 9 }).length;
row("web: zintra.html compressed (gzip -9)", `${(size / 1024).toFixed(0)} KB (${fs.statSync(pageFile).size} bytes raw)`,
  "<= 400 KB", size <= 400 * 1024);
fs.rmSync(work, { recursive: true, force: true });
