// The pointer's cursor in saver mode, as the X server shows it: Chromium in a real
// window on Xvfb, the pointer held still over the page by xdotool, the cursor image read
// through XFixes. Hidden while saver mode runs; back as soon as a key ends it, with no
// move.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { check, fail, finish, load, note, pageUrl, work } from "./browser.mjs";

const require = createRequire(path.resolve(process.env.ZINTRA_WEB_NODE || ".", "package.json"));
const puppeteer = require("puppeteer-core");
const [single, cursorImage] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A free display of our own.
let display = 140;
while (fs.existsSync(`/tmp/.X11-unix/X${display}`) || fs.existsSync(`/tmp/.X${display}-lock`)) display += 1;
const env = { ...process.env, DISPLAY: `:${display}` };
const xvfb = spawn(process.env.ZINTRA_XVFB || "Xvfb", [`:${display}`, "-screen", "0", "800x600x24", "-nolisten", "tcp"], { stdio: "ignore" });
for (let i = 0; i < 100 && !fs.existsSync(`/tmp/.X11-unix/X${display}`); ++i) await sleep(50);
check("Xvfb starts", fs.existsSync(`/tmp/.X11-unix/X${display}`));

const x = (program, ...args) => execFileSync(program === "xdotool" ? process.env.ZINTRA_XDOTOOL || program : program,
  args, { env }).toString().trim();
// How many of the cursor's pixels show (0 for a hidden cursor).
const cursorShown = () => Number(x(cursorImage).split(" ")[1]);
// The shown count once it is not blank (or blank) within a time, or its last value.
async function cursorWithin(ms, wantShown) {
  let shown = cursorShown();
  for (const end = Date.now() + ms; (shown > 0) !== wantShown && Date.now() < end; shown = cursorShown()) await sleep(20);
  return shown;
}

// A kiosk covering the screen: there Chromium loses the cursor every time (in a smaller
// window, only some times).
const args = ["--no-first-run", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
  "--disable-sync", "--mute-audio", "--window-position=0,0", "--window-size=800,600", "--kiosk"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
let browser;
try {
  browser = await puppeteer.launch({ executablePath: process.env.ZINTRA_CHROMIUM || "/usr/bin/chromium",
    headless: false, args, env, userDataDir: fs.mkdtempSync(path.join(work, "chromium-")), protocolTimeout: 20000,
    defaultViewport: null });
  const [tab] = await browser.pages();
  check("page loads", await load(tab, pageUrl(single)) === "1");
  // With no window manager, a click is what gives the page the keyboard.
  x("xdotool", "mousemove", "400", "300");
  x("xdotool", "click", "1");
  await tab.waitForFunction(() => document.hasFocus(), { timeout: 5000 }).catch(() => fail("the page has the keyboard"));
  // The page's own arrow over the canvas before saver mode.
  const before = await cursorWithin(2000, true);
  check("a cursor before saver mode", before > 0, `${before} pixels`);
  // The pointer's first event in saver mode is where its travel counts from; a wiggle
  // of a pixel and back gives it one without ending the run.
  await tab.evaluate(() => window.zintraPage.startSaverMode());
  x("xdotool", "mousemove", "401", "300");
  x("xdotool", "mousemove", "400", "300");
  const during = await cursorWithin(2000, false);
  // The cursor is lost in leaving full screen, so the run must have entered it.
  const { saverMode, fullScreen } = await tab.evaluate(() =>
    ({ saverMode: window.zintraPage.page.saverMode, fullScreen: document.fullscreenElement !== null }));
  check("saver mode runs full screen", saverMode && fullScreen, `saver mode ${saverMode}, full screen ${fullScreen}`);
  check("no cursor in saver mode", during === 0, `${during} pixels`);
  x("xdotool", "key", "a");
  await tab.waitForFunction(() => !window.zintraPage.page.saverMode, { timeout: 5000 }).catch(() => fail("a key ends saver mode"));
  check("the key ended it", await tab.evaluate(() => window.zintraPage.page.lastEnd) === "key");
  const keyAt = Date.now();
  const after = await cursorWithin(1000, true);
  note(`cursor pixels: before ${before}, in saver mode ${during}, after the key ${after} (${Date.now() - keyAt} ms)`);
  check("the cursor back after a key, with the pointer still", after > 0, `${after} pixels`);
  // and it stays once the page's styles are its own again.
  await sleep(300);
  const later = cursorShown();
  check("the cursor still shown 300 ms later", later > 0, `${later} pixels`);
} catch (error) {
  fail(String(error && error.stack || error));
} finally {
  if (browser) await browser.close().catch(() => {});
  xvfb.kill();
}
finish("web.cursor");
