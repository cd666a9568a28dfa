// The page's canvas against zintra-render's frame for the same seed, settings, size and
// ticks: the still of ?frames=N, and the same number of ticks stepped through the
// changed rectangles; the copy in docs/ and a screenshot of the page, which the README
// shows, the same way.
// Usage: node pixels.mjs PAGE.html SITE-DIR ZINTRA-RENDER ZINTRA-IMAGE-DUMP DOCS-PAGE.html SCREENSHOT.png
import fs from "node:fs";
import path from "node:path";
import { browserKinds, check, compareCanvas, fail, finish, launchBrowser, load, note, openTab, pageUrl, renderFrame,
  serve, windowDeviceSize } from "./browser.mjs";

const [pageFile, siteDir, render, dump, docsPage, screenshotFile] = process.argv.slice(2);
const tools = { render, dump };

// Window in CSS pixels and its device-pixel ratio; the page shows what zintra-render
// --fit draws for the device-pixel size at scaleForDpi(ratio x 96): a phone in portrait
// at scale 1, a small window far from 4:3 as the stretched canvas in its shape on black.
const cases = [
  { width: 1920, height: 1080, ratio: 1, seed: 1, count: 20, kinds: "0x1fff", trail: 1, logo: 1, ticks: 120 },
  { width: 801, height: 603, ratio: 1, seed: 7, count: 5, kinds: "0xa5", trail: 0, logo: 1, ticks: 333 },
  { width: 400, height: 300, ratio: 1, seed: 42, count: 3, kinds: "0x1fff", trail: 1, logo: 0, ticks: 50 },
  { width: 700, height: 500, ratio: 2, seed: 3, count: 12, kinds: "0x1fff", trail: 1, logo: 1, ticks: 200 },
  { width: 500, height: 400, ratio: 2, seed: 9, count: 20, kinds: "0x800", trail: 1, logo: 1, ticks: 77 },
  { width: 853, height: 641, ratio: 1.5, seed: 4294967295, count: 8, kinds: "0x1fff", trail: 1, logo: 1, ticks: 64 },
  { width: 667, height: 521, ratio: 3, seed: 0, count: 2, kinds: "0x3", trail: 0, logo: 0, ticks: 500 },
  { width: 390, height: 844, ratio: 3, seed: 5, count: 20, kinds: "0x1fff", trail: 1, logo: 1, ticks: 150 },
  { width: 600, height: 200, ratio: 1, seed: 6, count: 10, kinds: "0x1fff", trail: 1, logo: 1, ticks: 90 },
  { width: 250, height: 400, ratio: 1.5, seed: 8, count: 6, kinds: "0x1fff", trail: 0, logo: 1, ticks: 40 },
];

function expectedFrame(c) {
  const dpi = Math.round(c.ratio * 96);
  const device = c.device || { width: Math.round(c.width * c.ratio), height: Math.round(c.height * c.ratio) };
  const options = { fit: null, size: `${device.width}x${device.height}`,
    scale: dpi < 192 ? 1 : Math.floor(dpi / 96), seed: c.seed, count: c.count, kinds: c.kinds, trail: c.trail,
    logo: c.logo, ticks: c.ticks };
  return { frame: renderFrame(tools, options) };
}

function report(what, answer, frame) {
  check(what + ": canvas size", answer.width === frame.width && answer.height === frame.height,
    `${answer.width}x${answer.height}, the frame ${frame.width}x${frame.height}`);
  check(what + ": pixels", answer.differ === 0, `${answer.differ} differ, first ${JSON.stringify(answer.first)}`);
}

// In each browser: every case of the table, emulated; windows of whole CSS sizes on a
// screen whose ratio is really 1.25 or 1.5, so that their device sizes are not whole
// (as on laptops at 125 % and 150 %), also with a browser that gives no device-pixel
// box; the server's files.
async function suite(kind) {
  const browser = await launchBrowser(kind);
  try {
    for (const c of cases) await checkCase(browser, kind, c);
    const server = await serve(siteDir);
    const c = cases[1];
    const tab = await openTab(browser, c);
    const url = `http://127.0.0.1:${server.address().port}/?seed=${c.seed}&count=${c.count}&kinds=${c.kinds}` +
      `&trail=${c.trail}&logo=${c.logo}&frames=${c.ticks}`;
    check(`${kind}, site files: load`, await load(tab, url) === "1");
    report(`${kind}, site files`, await compareCanvas(tab, expectedFrame(c).frame), expectedFrame(c).frame);
    check(`${kind}, site files: no console error`, tab.problems.length === 0, tab.problems.join("; "));
    server.close();
    await tab.close();
  } finally {
    await browser.close();
  }
  for (const ratio of [1.25, 1.5]) {
    const real = await launchBrowser(kind, { ratio });
    try {
      for (const c of fractionalCases) await checkCase(real, kind, { ...c, ratio, real: true });
    } finally {
      await real.close();
    }
  }
}

// Whole CSS sizes whose device sizes at 1.25 and 1.5 are not whole: 1093x615 is
// 1366.25x768.75 at 1.25, 853x641 1279.5x961.5 at 1.5; a small window; a phone.
const fractionalCases = [
  { width: 1093, height: 615, seed: 21, count: 20, kinds: "0x1fff", trail: 1, logo: 1, ticks: 90 },
  { width: 853, height: 641, seed: 22, count: 9, kinds: "0x1fff", trail: 0, logo: 1, ticks: 60 },
  { width: 321, height: 241, seed: 23, count: 4, kinds: "0x3f", trail: 1, logo: 1, ticks: 40 },
  { width: 391, height: 845, seed: 24, count: 20, kinds: "0x1fff", trail: 1, logo: 0, ticks: 30, noDeviceBox: true },
];

async function checkCase(browser, kind, c) {
  const what = `${kind}, ${c.width}x${c.height} at ratio ${c.ratio}${c.real ? " (the screen's)" : ""}` +
    `${c.noDeviceBox ? " without a device-pixel box" : ""}, seed ${c.seed}, ${c.count} of ${c.kinds}, ` +
    `trail ${c.trail}, logo ${c.logo}, ${c.ticks} ticks`;
  const tab = await openTab(browser, { width: c.width, height: c.height, ratio: c.real ? 0 : c.ratio });
  // Emulated ratios give whole device sizes; at the screen's own ratio, the device
  // size is what the browser lays the window out at.
  const device = c.real ? await windowDeviceSize(tab) :
    { width: Math.round(c.width * c.ratio), height: Math.round(c.height * c.ratio) };
  if (c.noDeviceBox) {
    await tab.evaluateOnNewDocument(() => { delete ResizeObserverEntry.prototype.devicePixelContentBoxSize; });
  }
  const query = { seed: c.seed, count: c.count, kinds: c.kinds, trail: c.trail, logo: c.logo };
  check(what + ": still loads", await load(tab, pageUrl(pageFile, { ...query, frames: c.ticks })) === "1");
  const { frame } = expectedFrame({ ...c, device });
  report(what + ", still", await compareCanvas(tab, frame), frame);
  // The same ticks one by one, each handing the canvas only its changed rectangles,
  // then three a frame as a 20 Hz display has them, the frame showing what all three
  // changed.
  await tab.goto(pageUrl(pageFile, query));
  await tab.waitForFunction(() => document.body.dataset.ready !== undefined);
  for (const perFrame of [1, 3]) {
    await tab.evaluate((ticks, n) => {
      const z = window.zintraPage;
      z.stop();
      z.build();
      z.step(ticks, n);
    }, c.ticks, perFrame);
    report(what + `, stepped ${perFrame} a frame`, await compareCanvas(tab, frame), frame);
  }
  const shown = await tab.evaluate(() => {
    const r = document.getElementById("saver").getBoundingClientRect();
    const box = document.documentElement.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, window: [box.width, box.height],
      rendering: getComputedStyle(document.getElementById("saver")).imageRendering };
  });
  check(what + ": the canvas covers the window", shown.left === 0 && shown.top === 0 &&
    shown.width === shown.window[0] && shown.height === shown.window[1], JSON.stringify(shown));
  if (c.ratio !== Math.floor(c.ratio))
    check(what + ": the browser scales it pixelated", shown.rendering === "pixelated", shown.rendering);
  check(what + ": no console error", tab.problems.length === 0, tab.problems.join("; "));
  await tab.close();
  note("checked " + what);
}

try {
  for (const kind of browserKinds) {
    const before = Date.now();
    await suite(kind);
    note(`${kind}: ${Date.now() - before} ms`);
  }
  // The docs' copy of the page, and a screenshot as any headless tool takes it of a still.
  const browser = await launchBrowser();
  const shot = { width: 960, height: 540, ratio: 1, seed: 11, count: 20, kinds: "0x1fff", trail: 1, logo: 1, ticks: 240 };
  const shotFrame = expectedFrame(shot).frame;
  const shotQuery = { seed: shot.seed, count: shot.count, kinds: shot.kinds, trail: 1, logo: 1, frames: shot.ticks };
  const docs = await openTab(browser, shot);
  check("docs page: loads", await load(docs, pageUrl(docsPage, shotQuery)) === "1");
  report("docs page", await compareCanvas(docs, shotFrame), shotFrame);
  await docs.screenshot({ path: screenshotFile, type: "png" });
  // The screenshot read back in a blank tab, whose policy lets it read a data: picture.
  await docs.goto("about:blank");
  await docs.evaluate(async (png) => {
    const image = new Image();
    image.src = "data:image/png;base64," + png;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.id = "shot";
    canvas.width = image.width;
    canvas.height = image.height;
    canvas.getContext("2d").drawImage(image, 0, 0);
    document.body.append(canvas);
  }, fs.readFileSync(screenshotFile).toString("base64"));
  report("screenshot", await compareCanvas(docs, shotFrame, "shot"), shotFrame);
  await docs.close();
  await browser.close();
} catch (error) {
  fail("the suite stopped: " + (error && error.stack || error));
}
finish("web.pixels");
