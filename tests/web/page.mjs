// The page's behaviour in Chromium and Firefox: the tick clock at several display rates, saver mode
// and what ends it, a hidden page, settings from the URL, the panel and localStorage,
// bad and hostile URLs, and the single file's network silence.
// Usage: node page.mjs PAGE.html
import fs from "node:fs";
import path from "node:path";
import { browserKinds, check, fail, finish, inBrowser, launchBrowser, load, note, openTab, pageUrl, serve,
  work } from "./browser.mjs";

const [pageFile] = process.argv.slice(2);
const url = (query) => pageUrl(pageFile, query);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const counters = (tab) => tab.evaluate(() => ({ ...window.zintraPage.page.counters, saver: window.zintraPage.page.saverMode,
  lastEnd: window.zintraPage.page.lastEnd, hidden: document.hidden }));
const settingsOf = (tab) => tab.evaluate(() => window.zintraPage.settings());
const noteOf = (tab) => tab.evaluate(() => {
  const n = document.getElementById("note");
  return { hidden: n.hidden, text: n.textContent, elements: n.children.length };
});
const defaults = { count: 1, kinds: 1, trail: 0, logo: 1 };
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// A display of any rate for one tab: its animation frames and performance.now() come
// from the test, so ten seconds of frames run at once and always alike.
function virtualDisplay() {
  let now = 1000, next = 1, queue = new Map();
  performance.now = () => now;
  window.requestAnimationFrame = (callback) => { queue.set(next, callback); return next++; };
  window.cancelAnimationFrame = (id) => { queue.delete(id); };
  window.virtualDisplay = {
    frame(ms) {
      now += ms;
      const due = queue;
      queue = new Map();
      for (const callback of due.values()) callback(now);
    },
    run(hz, seconds) { for (let i = 0; i < Math.round(hz * seconds); ++i) this.frame(1000 / hz); },
  };
}

// The page ticks 62.5 times a second whatever the display's rate (several ticks in one
// frame of a slow display), and a long gap gives one tick, not the missed ones: on a
// virtual display, then in real time (5 s) with frames at 30 Hz and at the browser's
// own rate.
async function clockRates(browser, kind) {
  for (const hz of [30, 60, 144, 240]) {
    const tab = await openTab(browser, { width: 320, height: 240 });
    await tab.evaluateOnNewDocument(virtualDisplay);
    check(`clock at ${hz} Hz: loads`, await load(tab, url({ seed: 1 })) === "1");
    const r = await tab.evaluate((rate) => {
      const c = window.zintraPage.page.counters;
      window.virtualDisplay.run(rate, 1);
      const before = c.ticks;
      window.virtualDisplay.run(rate, 10);
      const ticks = c.ticks - before;
      const gap = [c.ticks];
      window.virtualDisplay.frame(5000);
      gap.push(c.ticks);
      window.virtualDisplay.frame(1);
      gap.push(c.ticks);
      return { perSecond: ticks / 10, most: c.mostTicksAFrame, afterGap: [gap[1] - gap[0], gap[2] - gap[1]] };
    }, hz);
    check(`clock at ${hz} Hz: ${r.perSecond} ticks a second`, r.perSecond >= 60 && r.perSecond <= 64);
    note(`clock at ${hz} Hz: ${r.perSecond} ticks a second, at most ${r.most} a frame`);
    // As many as the frame's time holds, rounded up: 3 at 30 Hz, 2 at 60, 1 above.
    check(`clock at ${hz} Hz: ticks a frame`, r.most === Math.ceil(1000 / hz / 16), `at most ${r.most}`);
    check(`clock at ${hz} Hz: a 5 s gap gives one tick, not the missed ones`, same(r.afterGap, [1, 0]),
      JSON.stringify(r.afterGap));
    await tab.close();
  }
  // Slow frames in real time once, in Chromium: the accounting is the module's, the
  // same in both.
  for (const hz of kind === "firefox" ? [0] : [30, 0]) {
    const tab = await openTab(browser, { width: 320, height: 240 });
    if (hz) {
      await tab.evaluateOnNewDocument((rate) => {
        window.requestAnimationFrame = (callback) => setTimeout(() => callback(performance.now()), 1000 / rate);
        window.cancelAnimationFrame = (id) => clearTimeout(id);
      }, hz);
    }
    check(`real-time clock: loads`, await load(tab, url({ seed: 1 })) === "1");
    const r = await tab.evaluate(async () => {
      const c = window.zintraPage.page.counters;
      const at = () => ({ time: performance.now(), ticks: c.ticks, frames: c.animationFrames });
      const before = at();
      await new Promise((resolve) => setTimeout(resolve, 5000));
      const after = at();
      const seconds = (after.time - before.time) / 1000;
      return { ticks: (after.ticks - before.ticks) / seconds, frames: (after.frames - before.frames) / seconds };
    });
    const what = `real-time clock, frames ${hz ? "at " + hz + " Hz" : "at the browser's rate"}`;
    // Read between frames, each end may miss the ticks of one frame: 3 at 30 Hz.
    check(`${what}: ${r.ticks.toFixed(1)} ticks a second`, r.ticks >= 60 && r.ticks <= 64,
      `${r.frames.toFixed(1)} frames a second`);
    note(`${what}: ${r.ticks.toFixed(1)} ticks and ${r.frames.toFixed(1)} frames a second`);
    await tab.close();
  }
}

// Saver mode from the URL, ended by each input; a modifier key alone, or a pointer
// moved 4 device pixels (horizontal plus vertical), is not enough.
async function saverEndings(browser, kind) {
  // The window covers the screen, as a kiosk's does, so saver=1 starts at once.
  const tab = await openTab(browser, { width: 800, height: 600 });
  const [width, height] = await tab.evaluate(() => [screen.width, screen.height]);
  await tab.setViewport({ width, height, hasTouch: kind !== "firefox" });
  // A window smaller than the screen waits for the click full screen needs; one that
  // covers it (a kiosk) starts at once.
  const start = async () => {
    check("saver mode: loads", await load(tab, url({ seed: 5, saver: 1 })) === "1");
    const offered = await tab.evaluate(() => !document.getElementById("start").hidden);
    const covers = await tab.evaluate(() => innerWidth >= screen.width && innerHeight >= screen.height);
    check("saver mode: a start button exactly where the window is smaller than the screen", offered === !covers,
      JSON.stringify({ offered, covers }));
    if (offered) {
      await tab.click("#start");
      await tab.evaluate(() => { window.menus = []; });
    }
    await tab.evaluate(() => {
      window.menus = [];
      window.addEventListener("contextmenu", (e) => window.menus.push(e.defaultPrevented));
    });
    const c = await counters(tab);
    check("saver mode: from the URL", c.saver);
    const cursor = await tab.evaluate(() => getComputedStyle(document.getElementById("saver")).cursor);
    check("saver mode: no cursor", cursor === "none", cursor);
    const controls = await tab.evaluate(() => getComputedStyle(document.getElementById("controls")).display);
    check("saver mode: no buttons", controls === "none", controls);
  };
  const moves = (list) => async () => { for (const [x, y] of list) await tab.mouse.move(x, y); };
  const endings = [
    ["key", async () => tab.keyboard.press("a")],
    ["key", async () => { await tab.keyboard.down("Shift"); await tab.keyboard.press("A"); await tab.keyboard.up("Shift"); }],
    ["button", async () => { await tab.mouse.move(300, 300); await tab.mouse.down(); await tab.mouse.up(); }],
    ["button", async () => {
      await tab.mouse.move(300, 300);
      await tab.mouse.down({ button: "right" });
      await tab.mouse.up({ button: "right" });
    }],
    ["scroll", async () => tab.mouse.wheel({ deltaY: 120 })],
    // Headless Firefox cannot synthesise touch.
    ...(kind === "firefox" ? [] : [["touch", async () => tab.touchscreen.tap(200, 200)]]),
    ["pointer moved", moves([[100, 100], [103, 103]])],
    ["pointer moved", moves([[100, 100], [95, 100]])],
    ["pointer moved", moves([[100, 100], [103, 100]]), 2],
    ["pointer moved", moves([[100, 100], [101, 102]]), 2],
  ];
  const atRatio = async (ratio) => tab.setViewport({ width, height, hasTouch: kind !== "firefox",
    deviceScaleFactor: ratio });
  for (const [why, input, ratio = 1] of endings) {
    await atRatio(ratio);
    await start();
    await input();
    await pause(50);
    const c = await counters(tab);
    check(`saver mode ends on ${why} at ratio ${ratio}`, !c.saver && c.lastEnd === why, JSON.stringify(c));
    const menus = await tab.evaluate(() => window.menus);
    check(`saver mode: no context menu on ${why}`, menus.every((prevented) => prevented), JSON.stringify(menus));
  }
  // The right button's release, where the menu comes then.
  await start();
  await tab.mouse.move(300, 300);
  await tab.mouse.down({ button: "right" });
  await tab.mouse.up({ button: "right" });
  await pause(50);
  const menus = await tab.evaluate(() => window.menus);
  check("saver mode: a right click ends it with no context menu", !(await counters(tab)).saver && menus.length > 0 &&
    menus.every((prevented) => prevented), JSON.stringify(menus));
  // A while after, the page's menu is the browser's again.
  await pause(1100);
  await tab.mouse.down({ button: "right" });
  await tab.mouse.up({ button: "right" });
  const later = await tab.evaluate(() => window.menus);
  check("after saver mode: the context menu again", later.length > menus.length && !later[later.length - 1],
    JSON.stringify(later));
  // In a window, saver=1 says what to do and starts on the click.
  await tab.setViewport({ width: 640, height: 480, hasTouch: kind !== "firefox" });
  check("saver=1 in a window: loads", await load(tab, url({ seed: 5, saver: 1 })) === "1");
  const offer = await tab.evaluate(() => ({ hidden: document.getElementById("start").hidden,
    text: document.getElementById("start").textContent, focused: document.activeElement.id,
    saver: window.zintraPage.page.saverMode }));
  check("saver=1 in a window: a start button in words, focused, not yet saver mode",
    !offer.hidden && /start/i.test(offer.text) && offer.focused === "start" && !offer.saver, JSON.stringify(offer));
  await tab.click("#start");
  await tab.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 }).catch(() => {});
  const begun = await tab.evaluate(() => ({ saver: window.zintraPage.page.saverMode, full: document.fullscreenElement !== null,
    hidden: document.getElementById("start").hidden }));
  check("saver=1 in a window: one click starts it full screen", begun.saver && begun.full && begun.hidden,
    JSON.stringify(begun));
  await tab.keyboard.press("a");
  await tab.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 }).catch(() => {});
  check("saver=1 in a window: a key ends it", !(await counters(tab)).saver);
  const stays = [
    ["the moves [[100,100],[102,102]]", moves([[100, 100], [102, 102]])],
    ["the moves [[100,100],[104,100]]", moves([[100, 100], [104, 100]])],
    ["the moves [[100,100],[100,96],[97,99]]", moves([[100, 100], [100, 96], [97, 99]])],
    ["the moves [[100,100],[102,100]]", moves([[100, 100], [102, 100]]), 2],
    ["the moves [[100,100],[101,101],[100,98]]", moves([[100, 100], [101, 101], [100, 98]]), 2],
  ];
  // puppeteer's WebDriver BiDi keys have no CapsLock.
  for (const key of ["Shift", "Control", "Alt", "Meta", ...(kind === "firefox" ? [] : ["CapsLock"])]) stays.push([key + " alone", async () => tab.keyboard.press(key)]);
  for (const [what, input, ratio = 1] of stays) {
    await atRatio(ratio);
    await start();
    await input();
    await pause(50);
    check(`saver mode stays after ${what} at ratio ${ratio}`, (await counters(tab)).saver);
  }
  await atRatio(1);
  // The button goes full screen; leaving full screen ends saver mode.
  check("demo: loads", await load(tab, url({ seed: 5 })) === "1");
  await tab.click("#saver-mode");
  await tab.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 }).catch(() => {});
  let c = await counters(tab);
  const full = await tab.evaluate(() => document.fullscreenElement !== null);
  check("saver button: saver mode in full screen", c.saver && full, JSON.stringify({ ...c, full }));
  await tab.evaluate(() => document.exitFullscreen());
  await pause(200);
  c = await counters(tab);
  check("leaving full screen ends saver mode", !c.saver && c.lastEnd === "left full screen", JSON.stringify(c));
  // The live demo does not end on input and keeps running.
  check("demo: loads", await load(tab, url({ seed: 5 })) === "1");
  const before = await counters(tab);
  await tab.keyboard.press("a");
  await tab.mouse.move(10, 10);
  await tab.mouse.move(400, 400);
  await tab.mouse.down();
  await tab.mouse.up();
  await pause(300);
  const after = await counters(tab);
  check("demo: input ends nothing", after.ended === 0 && after.ticks > before.ticks + 5, JSON.stringify(after));
  check("saver mode: no console error", tab.problems.length === 0, tab.problems.join("; "));
  await tab.close();
}

// Hidden (the window minimised), the page asks for no frame and composes nothing; shown
// again, it goes on.
async function hiddenPage(browser) {
  const tab = await openTab(browser, { width: 640, height: 480 });
  check("visibility: loads", await load(tab, url({ seed: 2, count: 20, trail: 1 })) === "1");
  const session = await tab.target().createCDPSession();
  const { windowId } = await session.send("Browser.getWindowForTarget");
  await pause(300);
  const running = await counters(tab);
  check("visibility: running ticks", running.ticks > 5, JSON.stringify(running));
  await session.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "minimized" } });
  await pause(100);
  const hidden = await counters(tab);
  await pause(700);
  const stillHidden = await counters(tab);
  check("visibility: hidden", hidden.hidden && stillHidden.hidden);
  check("visibility: no tick and no frame while hidden", stillHidden.ticks === hidden.ticks &&
    stillHidden.animationFrames === hidden.animationFrames, JSON.stringify([hidden, stillHidden]));
  await session.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "normal" } });
  await pause(400);
  const shown = await counters(tab);
  check("visibility: resumes", !shown.hidden && shown.ticks > stillHidden.ticks + 5, JSON.stringify(shown));
  // One tick on the first frame back: the time away is not made up.
  check("visibility: the time away is not made up", shown.ticks - stillHidden.ticks <= 40,
    `${shown.ticks - stillHidden.ticks} ticks in 400 ms`);
  await tab.close();
}

// A resize rebuilds the saver for the new window, as a display change does; the canvas
// is always the window's device pixels.
async function resizes(browser) {
  const tab = await openTab(browser, { width: 800, height: 600 });
  check("resize: loads", await load(tab, url({ seed: 8, count: 5 })) === "1");
  for (const [width, height, ratio, canvas] of [[1031, 707, 1, [1031, 707]], [700, 500, 2, [1400, 1000]],
    [300, 200, 1, [300, 200]], [801, 601, 1, [801, 601]]]) {
    const before = (await counters(tab)).builds;
    await tab.setViewport({ width, height, deviceScaleFactor: ratio });
    await tab.waitForFunction((b) => window.zintraPage.page.counters.builds > b, { timeout: 5000 }, before).catch(() => {});
    await pause(100);
    const shown = await tab.evaluate(() => [document.getElementById("saver").width, document.getElementById("saver").height]);
    check(`resize to ${width}x${height} at ${ratio}: rebuilt for it`, same(shown, canvas), JSON.stringify(shown));
  }
  const c = await counters(tab);
  await pause(200);
  check("resize: runs on", (await counters(tab)).ticks > c.ticks + 3);
  check("resize: no console error", tab.problems.length === 0, tab.problems.join("; "));
  await tab.close();
}

// Settings from the URL, good and bad; the panel's rule and its round trip through
// localStorage; a browser without storage; the panel's language.
async function settings(browser) {
  const tab = await openTab(browser, { width: 800, height: 600 });
  const good = [
    [{ count: 20, kinds: "0x1fff", trail: 1, logo: 1 }, { count: 20, kinds: 0x1fff, trail: 1, logo: 1 }],
    [{ count: 7, kinds: "5", trail: 0, logo: 0 }, { count: 7, kinds: 5, trail: 0, logo: 0 }],
    [{ count: 3 }, { count: 3, kinds: 1, trail: 0, logo: 1 }],
    [{ kinds: "0x800" }, { count: 1, kinds: 0x800, trail: 0, logo: 1 }],
  ];
  for (const [query, expected] of good) {
    check(`URL ${JSON.stringify(query)}: loads`, await load(tab, url(query)) === "1");
    const s = await settingsOf(tab);
    check(`URL ${JSON.stringify(query)}: settings`, same(s, expected), JSON.stringify(s));
    check(`URL ${JSON.stringify(query)}: no note`, (await noteOf(tab)).hidden);
  }
  // Each bad value: that field's default, the others as given, and a note naming it.
  const bad = [
    ["count", "0"], ["count", "21"], ["count", "-1"], ["count", "abc"], ["count", "1e1"], ["count", " 5"],
    ["count", ""], ["kinds", "0"], ["kinds", "0x2000"], ["kinds", "0x1000"], ["kinds", "zz"], ["kinds", "-1"],
    ["trail", "2"], ["trail", "yes"], ["logo", "01x"], ["seed", "4294967296"], ["seed", "-3"],
    ["frames", "0"], ["frames", "99999999999"], ["saver", "2"],
  ];
  for (const [name, value] of bad) {
    const query = { count: 4, kinds: "0x3", trail: 1, logo: 0 };
    query[name] = value;
    check(`bad ${name}=${value}: loads`, await load(tab, url(query)) === "1");
    const s = await settingsOf(tab);
    const expected = { count: 4, kinds: 3, trail: 1, logo: 0 };
    if (name in expected) expected[name] = defaults[name];
    check(`bad ${name}=${value}: the default for it`, same(s, expected), JSON.stringify(s));
    const n = await noteOf(tab);
    check(`bad ${name}=${value}: a note names it`, !n.hidden && n.text.includes(name), JSON.stringify(n));
    const c = await counters(tab);
    check(`bad ${name}=${value}: still runs`, c.builds === 1, JSON.stringify(c));
  }

  // A still with a bad value says so too: the picture is not what the link asked for.
  check("bad value in a still: loads", await load(tab, url({ count: "33", frames: 10, seed: 1 })) === "1");
  const stillNote = await noteOf(tab);
  const noteShown = await tab.evaluate(() => getComputedStyle(document.getElementById("note")).display !== "none");
  check("bad value in a still: a visible note", !stillNote.hidden && noteShown && stillNote.text.includes("count"),
    JSON.stringify(stillNote));

  // The panel: the dialog's OK rule, then OK keeps the choice in localStorage.
  check("panel: loads", await load(tab, url({ seed: 1 })) === "1");
  await tab.evaluate(() => localStorage.clear());
  await tab.click("#settings");
  const okDisabled = () => tab.$eval("#ok", (b) => b.disabled);
  const typeCount = async (text) => {
    await tab.$eval("#count", (input) => { input.value = ""; });
    await tab.type("#count", text);
  };
  for (const [text, disabled] of [["0", true], ["21", true], ["", true], ["x", true], ["1", false], ["20", false],
    ["7", false], ["123", false]]) {
    await typeCount(text);
    check(`panel: count "${text}" ${disabled ? "disables" : "enables"} OK`, await okDisabled() === disabled);
  }
  check("panel: the field keeps two characters", await tab.$eval("#count", (i) => i.value) === "12");
  await typeCount("12");
  await tab.click("#kind0");  // Crest off: no kind left
  check("panel: no kind disables OK", await okDisabled() === true);
  await tab.click("#all");
  const allTicked = await tab.$$eval("#kinds input", (boxes) => boxes.every((b) => b.checked));
  check("panel: All ticks every kind", allTicked && await okDisabled() === false);
  await tab.click("#kind4");
  check("panel: clearing a kind clears All", await tab.$eval("#all", (b) => !b.checked));
  await tab.click("#trail");
  await tab.click("#logo");
  await tab.click("#ok");
  const chosen = { count: 12, kinds: 0xfff & ~(1 << 4), trail: 1, logo: 0 };
  check("panel: OK applies", same(await settingsOf(tab), chosen), JSON.stringify(await settingsOf(tab)));
  const stored = await tab.evaluate(() => localStorage.getItem("zintra.settings"));
  check("panel: kept in localStorage", same(JSON.parse(stored || "null"), chosen), stored);
  check("panel: reload keeps it", await load(tab, url({ seed: 1 })) === "1" && same(await settingsOf(tab), chosen));
  await tab.click("#settings");
  const shown = await tab.evaluate(() => ({ count: document.getElementById("count").value,
    kinds: Array.from({ length: 13 }, (_, i) => document.getElementById(i < 12 ? "kind" + i : "all").checked ? 1 : 0)
      .join(""),
    trail: document.getElementById("trail").checked, logo: document.getElementById("logo").checked }));
  check("panel: shows what is kept", same(shown, { count: "12", kinds: "1111011111110", trail: true, logo: false }),
    JSON.stringify(shown));
  check("URL over storage", await load(tab, url({ count: 2 })) === "1" &&
    same(await settingsOf(tab), { count: 2, kinds: 1, trail: 0, logo: 1 }));
  for (const [text, why] of [["{broken", "text that is no record"], ['{"count":99,"kinds":1,"trail":0,"logo":1}',
    "a count out of range"], ["[]", "a list"]]) {
    await tab.evaluate((t) => localStorage.setItem("zintra.settings", t), text);
    check(`stored ${why}: loads`, await load(tab, url({ seed: 1 })) === "1");
    check(`stored ${why}: defaults`, same(await settingsOf(tab), defaults), JSON.stringify(await settingsOf(tab)));
    check(`stored ${why}: a note`, !(await noteOf(tab)).hidden);
  }
  await tab.evaluate(() => localStorage.clear());
  await tab.close();

  // Private mode: every touch of localStorage throws. The page runs, says so, and the
  // panel's OK still applies the settings for as long as the page lives.
  const closed = await openTab(browser, { width: 800, height: 600 });
  await closed.evaluateOnNewDocument(() => {
    Object.defineProperty(window, "localStorage", { get() { throw new DOMException("denied", "SecurityError"); } });
  });
  check("no storage: loads", await load(closed, url({ seed: 1 })) === "1");
  check("no storage: a note", !(await noteOf(closed)).hidden);
  await pause(200);
  check("no storage: runs", (await counters(closed)).ticks > 3);
  await closed.click("#settings");
  await closed.$eval("#count", (input) => { input.value = ""; });
  await closed.type("#count", "9");
  await closed.click("#ok");
  check("no storage: OK applies", (await settingsOf(closed)).count === 9);
  check("no storage: only the expected errors", closed.problems.length === 0, closed.problems.join("; "));
  await closed.close();

  // Japanese for a Japanese browser, English otherwise.
  for (const [languages, trail, lang] of [[["ja-JP", "en"], "残像", "ja"], [["ja"], "残像", "ja"],
    [["en-GB", "ja"], "Trail", "en"], [["fr"], "Trail", "en"]]) {
    const tab2 = await openTab(browser, { width: 800, height: 600 });
    await tab2.evaluateOnNewDocument((list) => {
      Object.defineProperty(navigator, "languages", { get: () => list });
      Object.defineProperty(navigator, "language", { get: () => list[0] });
    }, languages);
    await load(tab2, url({ seed: 1 }));
    const shown = await tab2.evaluate(() => ({ trail: document.getElementById("trail").parentElement.textContent.trim(),
      lang: document.documentElement.lang }));
    check(`language ${languages}: panel`, shown.trail === trail && shown.lang === lang, JSON.stringify(shown));
    await tab2.close();
  }
}

// The settings table as the module holds it, read here from the module itself.
async function moduleTable() {
  const bytes = fs.readFileSync(path.join(path.dirname(pageFile), "site", "zintra.wasm"));
  const module = await WebAssembly.compile(bytes);
  const imports = {};
  for (const wanted of WebAssembly.Module.imports(module)) {
    imports[wanted.module] = imports[wanted.module] || {};
    imports[wanted.module][wanted.name] = () => 52;
  }
  const z = (await WebAssembly.instantiate(module, imports)).exports;
  const text = (row, which) => {
    const length = z.zintraSettingText(row, which);
    return length < 0 ? null : Buffer.from(z.memory.buffer, z.zintraTextBuffer(), length).toString("utf8");
  };
  const rows = [];
  for (let i = 0; i < z.zintraSettingRowCount(); ++i) {
    rows.push({ key: text(i, 0), en: text(i, 1), ja: text(i, 2), groupEn: text(i, 3), groupJa: text(i, 4),
      name: text(i, 5), form: z.zintraSettingNumber(i, 0), lowest: z.zintraSettingNumber(i, 1),
      highest: z.zintraSettingNumber(i, 2), maskBit: z.zintraSettingNumber(i, 4) });
  }
  return { rows, kindCount: z.zintraKindCount(), allBoxBit: z.zintraAllBoxBit() };
}

// The panel against the settings table: its words and access keys in both languages,
// its tab order (the dialog's: the table's rows, column by column, then OK, Cancel), and
// as a dialog: focus in and back, Escape as Cancel, aria-expanded, digits of any input
// method; the address's keys and ranges against the table too.
async function panelDialog(browser, kind) {
  const table = await moduleTable();
  const rows = table.rows.filter((r) => r.form !== 1);
  check("table: the twelve kinds and All's bit", table.kindCount === 12 && table.allBoxBit === 0x1000,
    JSON.stringify([table.kindCount, table.allBoxBit]));
  const plain = (words) => words.replace(/\(&(.)\)|&(.)/, (m, a, b) => a ? `(${a})` : b);
  const keyOf = (words) => { const m = /&(.)/.exec(words); return m ? m[1].toLowerCase() : null; };
  // The dialog's English words, as the Windows dialog shows them.
  check("table: the dialog's English words", same(rows.map((r) => plain(r.en)), ["Pictures (1 to 20)", "Crest", "Seron",
    "7", "BAR", "Bell", "Cherry", "Melon", "Replay", "Volzark", "Mirte", "Tampe", "CHANCE", "All", "Trail", "Logo"]) &&
    same([...new Set(rows.map((r) => r.groupEn))], ["&Number shown", "&Kinds", "&Options"]),
    JSON.stringify(rows.map((r) => [r.en, r.groupEn])));
  const idOf = (r) => r.maskBit >= 0 ? (r.maskBit < table.kindCount ? "kind" + r.maskBit : "all") : r.key;
  for (const language of ["en", "ja"]) {
    const tab = await openTab(browser, { width: 800, height: 600 });
    await tab.evaluateOnNewDocument((list) => {
      Object.defineProperty(navigator, "languages", { get: () => list });
      Object.defineProperty(navigator, "language", { get: () => list[0] });
    }, [language]);
    const what = `panel (${language})`;
    check(`${what}: loads`, await load(tab, url({ seed: 1 })) === "1");
    await tab.evaluate(() => localStorage.clear());
    const canvas = await tab.evaluate(() => ({ role: document.getElementById("saver").getAttribute("role"),
      name: document.getElementById("saver").getAttribute("aria-label") }));
    check(`${what}: the canvas is a named picture`, canvas.role === "img" && /Zintra/.test(canvas.name || ""),
      JSON.stringify(canvas));
    // Opened from the keyboard, focus goes to the count.
    await tab.focus("#settings");
    await tab.keyboard.press("Enter");
    const opened = await tab.evaluate(() => ({ open: document.getElementById("panel").open,
      focused: document.activeElement.id, expanded: document.getElementById("settings").getAttribute("aria-expanded") }));
    check(`${what}: opened from the keyboard, focus in it`, same(opened, { open: true, focused: "count", expanded: "true" }),
      JSON.stringify(opened));
    const shown = await tab.evaluate(() => {
      const groups = Array.from(document.querySelectorAll("#panel legend"), (l) => ({ text: l.textContent,
        key: l.querySelector("u") ? l.querySelector("u").textContent.toLowerCase() : null }));
      const controls = Array.from(document.querySelectorAll("#panel input"), (i) => ({ id: i.id,
        label: (i.closest("label") || { textContent: "" }).textContent.trim(), accessKey: i.accessKey || null,
        group: i.closest("fieldset").querySelector("legend").textContent, x: i.getBoundingClientRect().left }));
      return { groups, controls };
    });
    const groupWords = [...new Set(rows.map((r) => language === "en" ? r.groupEn : r.groupJa))];
    check(`${what}: the groups' words and access keys are the table's`, same(shown.groups,
      groupWords.map((g) => ({ text: plain(g), key: keyOf(g) }))), JSON.stringify(shown.groups));
    const expected = rows.map((r) => ({ id: idOf(r), label: plain(language === "en" ? r.en : r.ja) }));
    check(`${what}: every setting by the table's words, in its order`,
      same(shown.controls.map((c) => ({ id: c.id, label: c.label })), expected), JSON.stringify(shown.controls));
    const firstOfGroup = new Map();
    for (const c of shown.controls) if (!firstOfGroup.has(c.group)) firstOfGroup.set(c.group, c.id);
    const keys = shown.controls.filter((c) => c.accessKey).map((c) => [c.id, c.accessKey]);
    check(`${what}: each group's access key on its first control`, same(keys,
      groupWords.map((g, i) => [[...firstOfGroup.values()][i], keyOf(g)])), JSON.stringify(keys));
    // The kinds in columns of four, "All" in a column of its own.
    const x = Object.fromEntries(shown.controls.map((c) => [c.id, c.x]));
    check(`${what}: kinds in columns of four`, x.kind0 === x.kind3 && x.kind4 === x.kind7 && x.kind8 === x.kind11 &&
      x.kind0 < x.kind4 && x.kind4 < x.kind8 && x.kind8 < x.all, JSON.stringify(x));
    // Tab goes through them in that order, then OK and Cancel.
    const order = ["count"];
    for (let i = 0; i < expected.length + 1; ++i) {
      await tab.keyboard.press("Tab");
      order.push(await tab.evaluate(() => document.activeElement.id));
    }
    check(`${what}: the tab order is the dialog's`, same(order, [...expected.map((e) => e.id), "ok", "cancel"]),
      JSON.stringify(order));
    // Full-width digits, as a Japanese input method commits them, read as digits.
    for (const [typed, count] of [["１２", 12], ["７", 7], ["٥", 5], ["２１", null]]) {
      await tab.evaluate((t) => {
        const input = document.getElementById("count");
        input.value = t;
        input.dispatchEvent(new InputEvent("input", { bubbles: true, data: t, inputType: "insertFromComposition" }));
      }, typed);
      const disabled = await tab.$eval("#ok", (b) => b.disabled);
      check(`${what}: "${typed}" ${count ? "reads as " + count : "disables OK"}`, disabled === (count === null));
    }
    // The "All" rule, the module's.
    await tab.click("#all");
    const allOn = await tab.$$eval("#kinds input", (b) => b.every((i) => i.checked));
    await tab.click("#kind3");
    const allOff = await tab.$eval("#all", (b) => !b.checked);
    await tab.click("#kind3");
    const allBack = await tab.$eval("#all", (b) => b.checked);
    check(`${what}: the All rule`, allOn && allOff && allBack, JSON.stringify([allOn, allOff, allBack]));
    // Escape is Cancel: closed, nothing kept, focus back on "Settings".
    await tab.focus("#count");
    await tab.keyboard.press("Escape");
    await pause(50);
    const closed = await tab.evaluate(() => ({ open: document.getElementById("panel").open,
      focused: document.activeElement.id, expanded: document.getElementById("settings").getAttribute("aria-expanded") }));
    check(`${what}: Escape closes it, focus back`, same(closed, { open: false, focused: "settings", expanded: "false" }),
      JSON.stringify(closed));
    check(`${what}: Escape keeps nothing`, same(await settingsOf(tab), defaults), JSON.stringify(await settingsOf(tab)));
    // Full-width digits through OK.
    await tab.click("#settings");
    await tab.evaluate(() => {
      const input = document.getElementById("count");
      input.value = "１５";
      input.dispatchEvent(new InputEvent("input", { bubbles: true }));
    });
    await tab.click("#ok");
    check(`${what}: OK with "１５" keeps 15`, (await settingsOf(tab)).count === 15);
    await tab.evaluate(() => localStorage.clear());
    await tab.close();
  }
  // On a 320x240 window and a phone every field and button is on screen and takes a
  // click: OK after a new count keeps it.
  for (const [width, height, ratio] of [[320, 240, 1], [390, 844, 3], [240, 320, 1]]) {
    const what = `panel at ${width}x${height}`;
    const small = await openTab(browser, { width, height, ratio });
    check(`${what}: loads`, await load(small, url({ seed: 1 })) === "1");
    await small.click("#settings");
    const out = await small.evaluate(() => Array.from(document.querySelectorAll("#panel input, #panel button"))
      .filter((e) => {
        const r = e.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return r.top < 0 || r.left < 0 || r.bottom > innerHeight || r.right > innerWidth || !(hit === e || e.contains(hit));
      }).map((e) => e.id));
    check(`${what}: every control on screen and reachable`, out.length === 0, JSON.stringify(out));
    await small.click("#count");
    await small.$eval("#count", (input) => { input.value = ""; });
    await small.type("#count", "6");
    await small.click("#ok");
    check(`${what}: OK keeps the count typed`, (await settingsOf(small)).count === 6);
    await small.evaluate(() => localStorage.clear());
    await small.close();
  }
  // The address: each key of the table at its lowest and highest is taken, one past
  // either end gives a note naming it.
  const tab = await openTab(browser, { width: 400, height: 300 });
  for (const key of [...new Set(table.rows.map((r) => r.key))]) {
    const row = table.rows.find((r) => r.key === key && (r.maskBit < 0 || r.form === 1));
    for (const [value, good] of [[row.lowest, true], [row.highest, true], [row.lowest - 1, false],
      [row.highest + 1, false]]) {
      if (value < 0) continue;
      check(`address ${key}=${value}: loads`, await load(tab, url({ [key]: value })) === "1");
      const n = await noteOf(tab);
      const s = await settingsOf(tab);
      check(`address ${key}=${value}: ${good ? "taken" : "a note names it"}`, good ?
        n.hidden && s[key] === value : !n.hidden && n.text.includes(key), JSON.stringify({ n, s }));
    }
  }
  await tab.close();
}

// Notes: each can be closed, none stands over saver mode; storage that is full and
// storage that is blocked each say so.
async function notes(browser) {
  const tab = await openTab(browser, { width: 640, height: 480 });
  check("notes: loads", await load(tab, url({ seed: 1, count: 99, logo: 7 })) === "1");
  let n = await noteOf(tab);
  check("notes: a note for the address", !n.hidden && n.text.includes("count") && n.text.includes("logo"), JSON.stringify(n));
  await tab.evaluate(() => window.zintraPage.startSaverMode());
  const over = await tab.evaluate(() => getComputedStyle(document.getElementById("note")).display);
  check("notes: none over saver mode", over === "none", over);
  await tab.keyboard.press("a");
  await tab.click("#note .close");
  n = await noteOf(tab);
  check("notes: closed", n.hidden, JSON.stringify(n));
  await tab.close();
  for (const [why, error, words] of [["full", "QuotaExceededError", /full/], ["blocked", "SecurityError", /blocked/]]) {
    const t = await openTab(browser, { width: 640, height: 480 });
    await t.evaluateOnNewDocument((name) => {
      Storage.prototype.setItem = function () { throw new DOMException("refused", name); };
    }, error);
    check(`storage ${why}: loads`, await load(t, url({ seed: 1 })) === "1");
    await t.click("#settings");
    await t.click("#ok");
    const said = await noteOf(t);
    check(`storage ${why}: says so`, !said.hidden && words.test(said.text) && !/private/.test(said.text), said.text);
    await t.close();
  }
}

// Every failure in words: a script a host's policy refuses, a module it refuses, a file
// cut short, a module that is no module, the server's files from a folder, a canvas the
// browser refuses; and a long still that says how far it is.
async function failures(browser, kind) {
  const site = path.join(path.dirname(pageFile), "site");
  const folder = fs.mkdtempSync(path.join(work, "failures-"));
  const single = fs.readFileSync(pageFile, "utf8");
  const moduleAt = single.indexOf('id="zintra-module">') + 40000;
  fs.writeFileSync(path.join(folder, "cut.html"), single.slice(0, moduleAt));
  // The module's first bytes, its magic number, overwritten.
  const magicAt = single.indexOf('id="zintra-module">') + 'id="zintra-module">'.length;
  fs.writeFileSync(path.join(folder, "broken.html"), single.slice(0, magicAt) + "AAAA" + single.slice(magicAt + 4));
  fs.copyFileSync(pageFile, path.join(folder, "zintra.html"));
  for (const name of fs.readdirSync(site)) fs.copyFileSync(path.join(site, name), path.join(folder, name));
  const strict = await serve(folder, { "Content-Security-Policy": "default-src 'self'" });
  const served = (name) => `http://127.0.0.1:${strict.address().port}/${name}`;
  const shows = async (tab, pattern) => tab.evaluate((source) => {
    const text = document.body.innerText;
    return { seen: new RegExp(source).test(text), text: text.slice(0, 300) };
  }, pattern.source);
  const cases = [
    ["the single file under default-src 'self'", served("zintra.html"), /did not run the page's script/, 2500],
    ["the server's files under default-src 'self'", served("index.html"), /module could not be loaded/, 0],
    ["a file cut short", "file://" + path.join(folder, "cut.html"), /did not run the page's script/, 2500],
    ["a module that is no module", "file://" + path.join(folder, "broken.html"), /module could not be loaded/, 0],
    ["the server's files from a folder", "file://" + path.join(folder, "index.html"), /open zintra\.html/, 0],
  ];
  // Chromium as it comes reads no neighbour of a page from a folder; the suites' own
  // Chromium is let to.
  const plain = kind === "chromium" ? await launchBrowser(kind, { fileAccess: false }) : browser;
  for (const [what, address, words, wait] of cases) {
    const tab = await openTab(what.includes("from a folder") ? plain : browser, { width: 640, height: 480 });
    await tab.goto(address, { waitUntil: "load" });
    await pause(wait || 300);
    const state = await tab.evaluate(() => document.body.dataset.ready || "");
    const shown = await shows(tab, words);
    // From a folder the server's files may run (a browser that lets them read their
    // neighbours); where they cannot, the page says what to open instead.
    const ran = what.includes("from a folder") && state === "1";
    check(`${what}: says so in words`, ran || (shown.seen && state !== "1" && shown.text.trim() !== ""),
      JSON.stringify({ state, ...shown }));
    note(`${what}: ${ran ? "runs" : JSON.stringify(shown.text.slice(0, 120))}`);
    await tab.close();
  }
  if (plain !== browser) await plain.close();
  strict.close();
  // A canvas past the browser's limit draws nothing: the page says so, and takes no
  // memory for a picture.
  const refused = await openTab(browser, { width: 640, height: 480 });
  await refused.evaluateOnNewDocument(() => {
    CanvasRenderingContext2D.prototype.getImageData = function (x, y, w, h) { return new ImageData(w, h); };
  });
  check("a refused canvas: stops", await load(refused, url({ seed: 1 })) === "error");
  const said = await noteOf(refused);
  const picture = await refused.evaluate(() => window.zintraPage.page.zintra.zintraPictureWidth());
  check("a refused canvas: says so, with the size", !said.hidden && said.text.includes("640 × 480") && picture === 0,
    JSON.stringify({ said, picture }));
  await refused.close();
  // The longest still says how far it is while it is made, and the page answers (in
  // Chromium: the slices are the script's, the same in both).
  if (kind === "firefox") return;
  const still = await openTab(browser, { width: 320, height: 240 });
  await still.goto(url({ seed: 1, count: 20, kinds: "0x1fff", trail: 1, frames: 60000 }), { waitUntil: "load" });
  const seen = [];
  const began = Date.now();
  while (Date.now() - began < 60000) {
    const state = await still.evaluate(() => ({ ready: document.body.dataset.ready || "",
      progress: document.getElementById("progress").hidden ? "" : document.getElementById("progress").textContent }));
    if (state.progress) seen.push(state.progress);
    if (state.ready) break;
    await pause(100);
  }
  const c = await counters(still);
  check("a 60000-tick still: done", (await still.evaluate(() => document.body.dataset.ready)) === "1" && c.ticks === 60000,
    JSON.stringify(c));
  check("a 60000-tick still: says how far it is", seen.length >= 2 && seen[0] !== seen[seen.length - 1] &&
    /of 60000/.test(seen[0]), JSON.stringify(seen.slice(0, 3)));
  note(`a 60000-tick still: ${Date.now() - began} ms, ${seen.length} progress reads, first ${JSON.stringify(seen[0])}`);
  await still.close();
}

// Hostile URLs: no exception, no console error, no dialog, nothing added to the page.
async function hostileUrls(browser, kind) {
  const tab = await openTab(browser, { width: 320, height: 240 });
  let dialogs = 0;
  tab.on("dialog", async (d) => { dialogs += 1; await d.dismiss(); });
  const cases = [
    "count=<script>alert(1)</script>", "kinds=%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E", "seed=NaN",
    "frames=Infinity", "count=99999999999999999999999", "kinds=0x", "trail=1e999", "logo=%E2%80%AE1",
    "saver=javascript:alert(1)", "count=%00", "count=1&count=2", "__proto__=1&constructor=2",
    "frames=-0", "seed=0x10", "kinds=0x0000000000001fff", `count=${"9".repeat(5000)}`,
    "count=%F0%9F%98%80", "%%%=%%%", "frames=1&seed=1&kinds=\"'><svg/onload=alert(1)>",
  ];
  // And a seeded run of random strings from the characters that break parsers.
  const alphabet = ["0", "1", "x", "X", "-", "+", ".", "e", " ", "%20", "%00", "<", ">", "\"", "'", "&", "=", "#",
    "\\", "%FF", "ä", "9999999999", "NaN", "null", "undefined", "{}", "0x1fff"];
  const names = ["count", "kinds", "trail", "logo", "seed", "frames", "saver"];
  let state = 12345;
  const random = (n) => { state = (state * 1103515245 + 12345) >>> 0; return (state >>> 8) % n; };
  // The seeded run in one browser: the parsing is the module's.
  for (let i = 0; i < (kind === "firefox" ? 0 : 30); ++i) {
    const parts = [];
    for (let p = 0; p < 1 + random(4); ++p) {
      let value = "";
      for (let k = 0; k < 1 + random(6); ++k) value += alphabet[random(alphabet.length)];
      parts.push(names[random(names.length)] + "=" + value);
    }
    cases.push(parts.join("&"));
  }
  for (const query of cases) {
    tab.problems = [];
    const ready = await load(tab, "file://" + pageFile + "?" + query);
    const page = await tab.evaluate(() => ({
      scripts: document.scripts.length, images: document.images.length, svg: document.querySelectorAll("svg").length,
      elements: document.getElementsByTagName("*").length,
      note: document.querySelectorAll("#note *:not(.note):not(.note > span):not(.note > .close)").length,
      builds: window.zintraPage.page.counters.builds,
    }));
    check(`hostile "${query.slice(0, 60)}": runs`, ready === "1" && page.builds === 1, JSON.stringify(page));
    check(`hostile "${query.slice(0, 60)}": nothing injected`, page.scripts === 2 && page.images === 0 &&
      page.svg === 0 && page.note === 0, JSON.stringify(page));
    check(`hostile "${query.slice(0, 60)}": no console error`, tab.problems.length === 0, tab.problems.join("; "));
  }
  check("hostile URLs: no dialog", dialogs === 0);
  const elementsSeen = await tab.evaluate(() => document.getElementsByTagName("*").length);
  note(`hostile URLs: ${cases.length} run, ${elementsSeen} elements in the page`);
  await tab.close();
}

// The single file from file:// asks for nothing beyond itself, running, with the panel
// open and in saver mode.
async function networkSilence(browser) {
  const tab = await openTab(browser, { width: 1024, height: 768 });
  const session = await tab.target().createCDPSession();
  const requests = [];
  session.on("Network.requestWillBeSent", (e) => requests.push(e.request.url));
  await session.send("Network.enable");
  const address = url({ seed: 3, count: 20, kinds: "0x1fff", trail: 1 });
  check("network: loads from file://", await load(tab, address) === "1");
  await tab.click("#settings");
  await pause(500);
  await tab.click("#saver-mode");
  await pause(300);
  const c = await counters(tab);
  check("network: runs", c.ticks > 10, JSON.stringify(c));
  const others = requests.filter((r) => r.split("?")[0] !== "file://" + pageFile);
  check("network: no request beyond the page", requests.length >= 1 && others.length === 0, JSON.stringify(requests));
  note(`network: ${requests.length} request(s), ${others.length} beyond the page itself`);
  await tab.close();
}

// The DevTools protocol's window states and network log are Chromium's alone.
const suites = [["clock", clockRates], ["saver mode", saverEndings], ["hidden page", hiddenPage, "chromium"],
  ["resize", resizes], ["settings", settings], ["panel", panelDialog], ["notes", notes],
  ["failures", failures], ["hostile URLs", hostileUrls], ["network", networkSilence, "chromium"]];
for (const kind of browserKinds) {
  inBrowser(kind);
  const browser = await launchBrowser(kind);
  try {
    for (const [name, suite, only] of suites) {
      if (only && only !== kind) continue;
      const before = Date.now();
      await suite(browser, kind);
      note(`${kind}, ${name}: ${Date.now() - before} ms`);
    }
  } catch (error) {
    fail("the suite stopped: " + (error && error.stack || error));
  } finally {
    await browser.close();
  }
}
inBrowser("");
finish("web.page");
