// The page's side of the saver: loads the module, sizes the canvas, drives the
// module's session on animation frames, reports input and visibility to it, and runs
// saver mode and the settings panel.
"use strict";
(() => {
  const kindCount = 12;
  const allBoxBit = 1 << kindCount;
  const storageKey = "zintra.settings";
  // A still composes at most this many ticks, about a quarter of an hour of saver time.
  const stillLimit = 60000;
  // The module's names for the user's input.
  const input = { key: 0, modifierKey: 1, button: 2, scroll: 3, touch: 4, pointerAt: 5 };
  // event.key of a key that only modifies others: pressed alone, it does not end a run.
  const modifierKeys = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper", "CapsLock",
    "NumLock", "ScrollLock", "Fn", "FnLock", "Symbol", "SymbolLock"]);

  const texts = {
    en: {
      countGroup: "Number shown", countLabel: "Characters (1 to 20)", kindsGroup: "Characters",
      optionsGroup: "Options", trail: "Trail", logo: "Logo", all: "All", ok: "OK", cancel: "Cancel",
      settings: "Settings", saverMode: "Saver mode", start: "Click to start the saver full screen",
      kinds: ["Crest", "Seron", "7", "BAR", "Bell", "Cherry", "Melon", "Replay", "Volzark", "Mirte", "Tampe", "CHANCE"],
      badUrl: "Some values in the address were not understood and the defaults are shown instead: ",
      badStored: "The stored settings were not valid; the defaults are shown.",
      noStorage: "Settings cannot be kept in this browser (private mode?); they last until the page closes.",
      noMemory: "The saver could not get the memory it needs for this window.",
    },
    ja: {
      countGroup: "出現する数", countLabel: "キャラクターの数(1 から 20)", kindsGroup: "キャラクター",
      optionsGroup: "オプション", trail: "残像", logo: "Zintraロゴ", all: "全て", ok: "OK", cancel: "キャンセル",
      settings: "設定", saverMode: "スクリーンセーバー", start: "クリックするとスクリーンセーバーを全画面で開始します",
      kinds: ["紋章", "セロン", "７", "BAR", "ベル", "チェリー", "スイカ", "リプレイ", "ボルザーク", "ミルテ", "タンペ", "CHANCE"],
      badUrl: "アドレスの値の一部が読めなかったため、既定値で表示しています: ",
      badStored: "保存された設定が正しくないため、既定値で表示しています。",
      noStorage: "このブラウザーでは設定を保存できません(プライベートモード?)。ページを閉じるまで有効です。",
      noMemory: "このウィンドウに必要なメモリーを確保できませんでした。",
    },
  };

  // Everything the page changes, in one place.
  const page = {
    zintra: null,        // the module's exports
    canvas: null,
    context: null,
    picture: null,       // ImageData over the module's picture
    rects: null,         // Int32Array over the module's shown rectangles
    pictureBuffer: null, // the memory buffer both views see; it changes when memory grows
    still: 0,            // ticks of a still, 0 when running
    running: false,      // animation frames drive the session (not stopped by a test)
    frameRequest: 0,
    resizePending: false, // a rebuild waits for the next animation frame
    box: null,           // the canvas's CSS box and device-pixel box, as last observed
    deviceBox: null,
    dpi: 0,              // the DPI the instance was made for
    saverMode: false,
    endedAt: -Infinity,  // performance.now() when saver mode last ended
    fullScreenEntered: false,
    text: texts.en,
    notes: [],
    counters: { ticks: 0, rects: 0, builds: 0, animationFrames: 0, ended: 0, mostTicksAFrame: 0 },
    lastEnd: "",
    // The panel's fields, found once.
    panel: { kinds: [], all: null, count: null, trail: null, logo: null, ok: null },
  };

  // The session's clock: performance.now() in microseconds.
  const nowUs = () => performance.now() * 1000;

  function writeText(value) {
    const bytes = new TextEncoder().encode(String(value));
    const limit = page.zintra.zintraTextLimit();
    if (bytes.length > limit) return -1;
    new Uint8Array(page.zintra.memory.buffer, page.zintra.zintraTextBuffer(), limit).set(bytes);
    return bytes.length;
  }

  // Calls a parse function of the module with the text and the slot for its answer.
  function parseWith(parse, value, ...extra) {
    const length = writeText(value);
    const slot = page.zintra.zintraAnswerSlot();
    if (length < 0 || !parse(length, ...extra, slot)) return null;
    return new Uint32Array(page.zintra.memory.buffer, slot, 1)[0];
  }

  function chosenSettings() {
    const z = page.zintra;
    return { count: z.zintraSettingCount(), kinds: z.zintraSettingKinds(), trail: z.zintraSettingTrail(),
      logo: z.zintraSettingLogo() };
  }

  function chooseSettings(s) {
    return page.zintra.zintraChooseSettings(s.count | 0, s.kinds >>> 0, s.trail >>> 0, s.logo >>> 0) === 1;
  }

  // The stored record, null when there is none, undefined when the browser keeps none
  // (private mode, storage switched off); text that is no record reads as {}.
  function readStorage() {
    let stored;
    try {
      stored = window.localStorage.getItem(storageKey);
    } catch (e) {
      return undefined;
    }
    if (stored === null) return null;
    try {
      return JSON.parse(stored);
    } catch (e) {
      return {};
    }
  }

  function writeStorage(s) {
    try {
      window.localStorage.setItem(storageKey, JSON.stringify(s));
      return true;
    } catch (e) {
      return false;
    }
  }

  // The URL's options, under the hack's names; each bad one is left at its default and
  // named in the note.
  function readAddress() {
    const z = page.zintra;
    const query = new URLSearchParams(window.location.search);
    const bad = [];
    let given = false;
    const readers = {
      count: (v) => parseWith(z.zintraParseCount, v),
      kinds: (v) => parseWith(z.zintraParseKinds, v),
      trail: (v) => parseWith(z.zintraParseNumber, v, 1),
      logo: (v) => parseWith(z.zintraParseNumber, v, 1),
    };
    z.zintraDefaultSettings();
    const settings = chosenSettings();
    for (const name of Object.keys(readers)) {
      if (!query.has(name)) continue;
      given = true;
      const value = readers[name](query.get(name));
      if (value === null) bad.push(name);
      else settings[name] = value;
    }
    if (given && !chooseSettings(settings)) {
      // A mask with no kind: the dialog's rule gives the default selection.
      if (!bad.includes("kinds")) bad.push("kinds");
    }
    const numbers = { seed: 0xFFFFFFFF, frames: stillLimit, saver: 1 };
    const read = {};
    for (const name of Object.keys(numbers)) {
      if (!query.has(name)) continue;
      const value = parseWith(z.zintraParseNumber, query.get(name), numbers[name]);
      if (value === null || (name === "frames" && value < 1)) bad.push(name);
      else read[name] = value;
    }
    if (bad.length) page.notes.push(page.text.badUrl + bad.join(", "));
    return { settings: given ? chosenSettings() : null, seed: "seed" in read ? read.seed : null,
      frames: read.frames || 0, saver: read.saver === 1 };
  }

  function loadSettings(fromAddress) {
    if (fromAddress) return chooseSettings(fromAddress);
    const stored = readStorage();
    if (stored === undefined) {
      page.notes.push(page.text.noStorage);
    } else if (stored !== null) {
      const ok = stored && typeof stored === "object" &&
        chooseSettings({ count: Number(stored.count), kinds: Number(stored.kinds), trail: Number(stored.trail),
          logo: Number(stored.logo) });
      if (!ok) {
        page.zintra.zintraDefaultSettings();
        page.notes.push(page.text.badStored);
      }
      return;
    }
    page.zintra.zintraDefaultSettings();
  }

  function showNotes() {
    const note = document.getElementById("note");
    note.textContent = page.notes.join(" ");
    note.hidden = page.notes.length === 0;
  }

  function pictureView() {
    const z = page.zintra;
    const width = z.zintraPictureWidth(), height = z.zintraPictureHeight();
    page.pictureBuffer = z.memory.buffer;
    page.picture = new ImageData(new Uint8ClampedArray(z.memory.buffer, z.zintraPicture(), width * height * 4),
      width, height);
    // Open-ended: a tick reads only the rectangles it reports.
    page.rects = new Int32Array(z.memory.buffer, z.zintraShownRects());
  }

  // Puts the rectangles the module just converted on the canvas.
  function present(count) {
    if (count <= 0) return;
    if (page.pictureBuffer !== page.zintra.memory.buffer) pictureView();
    const rects = page.rects;
    for (let i = 0; i < count; ++i) {
      const w = rects[4 * i + 2], h = rects[4 * i + 3];
      if (w > 0 && h > 0) page.context.putImageData(page.picture, 0, 0, rects[4 * i], rects[4 * i + 1], w, h);
    }
    page.counters.rects += count;
  }

  // A new instance for the window as it is now: its device pixels, and the DPI the
  // ratio stands for, so the engine's scale and fit rules decide the blocks. The
  // canvas is that picture, one canvas pixel a device pixel; a still is composed here.
  function build() {
    const z = page.zintra;
    const ratio = window.devicePixelRatio || 1;
    const { width, height } = deviceSize();
    const dpi = Math.round(ratio * z.zintraClassicDpi());
    page.dpi = dpi;
    page.counters.builds += 1;
    if (!z.zintraPlace(width, height, dpi)) {
      page.notes.push(page.text.noMemory);
      showNotes();
      return false;
    }
    page.canvas.width = z.zintraPictureWidth();
    page.canvas.height = z.zintraPictureHeight();
    pictureView();
    page.counters.ticks += page.still;
    present(z.zintraShowChanges());
    wake();
    return true;
  }

  // Every tick the session says is due, each composed, and what they changed on the
  // canvas once. Asks for the next frame while the session composes.
  function animationFrame() {
    page.frameRequest = 0;
    if (!page.running) return;
    const z = page.zintra;
    page.counters.animationFrames += 1;
    const due = z.zintraTicksDue(nowUs());
    for (let i = 0; i < due; ++i) z.zintraComposeTick();
    page.counters.ticks += due;
    page.counters.mostTicksAFrame = Math.max(page.counters.mostTicksAFrame, due);
    present(z.zintraShowChanges());
    wake();
  }

  // A frame is asked for unless the session composes nothing (hidden, or a still that
  // has its ticks): then only an event wakes the page.
  function wake() {
    if (!page.running || page.frameRequest || page.zintra.zintraWakeUs(nowUs()) < 0) return;
    page.frameRequest = window.requestAnimationFrame(animationFrame);
  }

  function run() {
    page.running = true;
    wake();
  }

  // Hidden, the session rests and the page asks for no frame at all; shown again, it
  // puts the whole picture on the canvas and goes on without the ticks it missed.
  function visibilityChanged() {
    if (page.zintra.zintraNoteUnseen(document.hidden ? 1 : 0)) present(page.zintra.zintraShowChanges());
    if (document.hidden && page.frameRequest) {
      window.cancelAnimationFrame(page.frameRequest);
      page.frameRequest = 0;
    }
    wake();
  }

  // The window's device pixels: the canvas's device-pixel box where the browser gives
  // it, else its CSS box (not innerWidth, which is rounded) times the ratio, to the
  // nearest pixel, which is what the browser's own snapping of the box gives. A device
  // box that disagrees with that by a pixel or more is not believed: Chromium's device
  // emulation reports the CSS size there.
  function deviceSize() {
    const ratio = window.devicePixelRatio || 1;
    const box = page.box || page.canvas.getBoundingClientRect();
    const near = { width: Math.max(1, Math.round(box.width * ratio)), height: Math.max(1, Math.round(box.height * ratio)) };
    const device = page.deviceBox;
    if (device && Math.abs(device.width - box.width * ratio) < 1 && Math.abs(device.height - box.height * ratio) < 1) {
      return { width: Math.max(1, device.width), height: Math.max(1, device.height) };
    }
    return near;
  }

  // The canvas's boxes as the browser lays them out: every change of size or ratio
  // comes here, and the saver is rebuilt for it on the next frame.
  function observeCanvas() {
    let first;
    const observed = new Promise((resolve) => { first = resolve; });
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      page.box = { width: entry.contentRect.width, height: entry.contentRect.height };
      const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      page.deviceBox = device ? { width: device.inlineSize, height: device.blockSize } : null;
      if (first) {
        first();
        first = null;
        return;
      }
      const size = deviceSize();
      if (size.width !== page.canvas.width || size.height !== page.canvas.height ||
          Math.round(window.devicePixelRatio * page.zintra.zintraClassicDpi()) !== page.dpi) resized();
    });
    try {
      observer.observe(page.canvas, { box: "device-pixel-content-box" });
    } catch (e) {
      observer.observe(page.canvas);
    }
    return observed;
  }

  function resized() {
    if (page.resizePending) return;
    page.resizePending = true;
    window.requestAnimationFrame(() => {
      page.resizePending = false;
      build();
    });
  }

  // Saver mode: full screen without a cursor, ended by the first input as the Windows
  // saver's window is.
  // Whether the window already covers the screen (a kiosk), so that saver mode needs
  // no full screen of its own.
  function coversScreen() {
    return window.matchMedia("(display-mode: fullscreen)").matches ||
      (window.innerWidth >= window.screen.width && window.innerHeight >= window.screen.height);
  }

  // Full screen needs a click, which an address cannot give: saver=1 in a window waits
  // for one, on a button that says so.
  function offerStart() {
    const start = document.getElementById("start");
    start.hidden = false;
    start.focus();
  }

  function startSaverMode() {
    document.getElementById("start").hidden = true;
    page.saverMode = true;
    page.zintra.zintraBeginEnding();
    page.fullScreenEntered = false;
    document.body.classList.add("saver");
    document.getElementById("panel").hidden = true;
    const root = document.documentElement;
    // Asked without a click, the browser refuses and complains in the console.
    const allowed = !navigator.userActivation || navigator.userActivation.isActive;
    if (root.requestFullscreen && !document.fullscreenElement && allowed) {
      root.requestFullscreen().then(() => { page.fullScreenEntered = true; }, () => {});
    }
  }

  function endSaverMode(why) {
    if (!page.saverMode) return;
    page.saverMode = false;
    page.endedAt = performance.now();
    page.lastEnd = why;
    page.counters.ended += 1;
    document.body.classList.remove("saver");
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  }

  // What the user did, told to the session in saver mode; why names the ending.
  function noteInput(kind, why, x = 0, y = 0) {
    if (page.saverMode && page.zintra.zintraNoteUserInput(kind, x, y)) endSaverMode(why);
  }

  // Every pointer event tells where the pointer is, in device pixels of the screen;
  // the first one seen is where its travel counts from.
  function pointerAt(event) {
    const ratio = window.devicePixelRatio || 1;
    noteInput(input.pointerAt, "pointer moved", event.screenX * ratio, event.screenY * ratio);
  }

  function listenForEnding() {
    const options = { capture: true, passive: true };
    window.addEventListener("keydown", (e) => {
      if (modifierKeys.has(e.key)) noteInput(input.modifierKey, "modifier key");
      else noteInput(input.key, "key");
    }, options);
    window.addEventListener("pointerdown", (e) => {
      pointerAt(e);
      if (e.pointerType === "touch") noteInput(input.touch, "touch");
      else noteInput(input.button, "button");
    }, options);
    window.addEventListener("touchstart", () => noteInput(input.touch, "touch"), options);
    window.addEventListener("wheel", () => noteInput(input.scroll, "scroll"), options);
    for (const name of ["pointerover", "pointermove", "pointerup"]) window.addEventListener(name, pointerAt, options);
    // The button that ends the run opens no menu: in saver mode, and for a moment after
    // (the menu comes with the button's release on some systems).
    window.addEventListener("contextmenu", (e) => {
      if (page.saverMode || performance.now() - page.endedAt < 1000) e.preventDefault();
    }, { capture: true });
    document.addEventListener("fullscreenchange", () => {
      if (document.fullscreenElement) page.fullScreenEntered = true;
      else if (page.fullScreenEntered) endSaverMode("left full screen");
    });
  }

  // The settings panel follows the dialog: OK only while the count field reads 1 to 20
  // and a kind is chosen; "All" sets every kind, clearing a kind clears "All".
  const panel = page.panel;

  function panelCount() {
    return parseWith(page.zintra.zintraCountField, panel.count.value);
  }

  function applyOkRule() {
    panel.ok.disabled = panelCount() === null || !panel.kinds.some((box) => box.checked);
  }

  function fillPanel() {
    const s = chosenSettings();
    panel.count.value = String(s.count);
    panel.kinds.forEach((box, i) => { box.checked = (s.kinds >>> i & 1) === 1; });
    panel.all.checked = (s.kinds & allBoxBit) !== 0;
    panel.trail.checked = s.trail === 1;
    panel.logo.checked = s.logo === 1;
    applyOkRule();
  }

  function panelSettings() {
    let kinds = panel.all.checked ? allBoxBit : 0;
    panel.kinds.forEach((box, i) => { if (box.checked) kinds |= 1 << i; });
    return { count: panelCount(), kinds, trail: panel.trail.checked ? 1 : 0, logo: panel.logo.checked ? 1 : 0 };
  }

  function makePanel() {
    const box = (id, label) => {
      const wrap = document.createElement("label");
      const input = document.createElement("input");
      input.type = "checkbox";
      input.id = id;
      wrap.append(input, " ", label);
      return [wrap, input];
    };
    const kinds = document.getElementById("kinds");
    // Three columns of four, as the dialog has them, "All" beside the last row.
    const cells = [];
    page.text.kinds.forEach((name, i) => {
      const [wrap, input] = box("kind" + i, name);
      input.addEventListener("change", () => {
        if (!input.checked) panel.all.checked = false;
        else if (panel.kinds.every((k) => k.checked)) panel.all.checked = true;
        applyOkRule();
      });
      panel.kinds[i] = input;
      cells[(i % 4) * 4 + Math.floor(i / 4)] = wrap;
    });
    const [allWrap, all] = box("all", page.text.all);
    all.addEventListener("change", () => {
      panel.kinds.forEach((k) => { k.checked = all.checked; });
      applyOkRule();
    });
    panel.all = all;
    cells[15] = allWrap;
    for (let i = 0; i < 16; ++i) kinds.append(cells[i] || document.createElement("span"));
    panel.count = document.getElementById("count");
    panel.trail = document.getElementById("trail");
    panel.logo = document.getElementById("logo");
    panel.ok = document.getElementById("ok");
    panel.count.addEventListener("input", applyOkRule);
    const form = document.getElementById("panel");
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      const s = panelSettings();
      if (s.count === null || !chooseSettings(s)) return;
      if (!writeStorage(chosenSettings()) && !page.notes.includes(page.text.noStorage)) {
        page.notes.push(page.text.noStorage);
        showNotes();
      }
      form.hidden = true;
      build();
    });
    document.getElementById("cancel").addEventListener("click", () => { form.hidden = true; });
    document.getElementById("settings").addEventListener("click", () => {
      form.hidden = !form.hidden;
      if (!form.hidden) fillPanel();
    });
    document.getElementById("saver-mode").addEventListener("click", startSaverMode);
    document.getElementById("start").addEventListener("click", startSaverMode);
  }

  function chooseLanguage() {
    const languages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
    const first = String(languages[0] || "en").toLowerCase();
    page.text = first.startsWith("ja") ? texts.ja : texts.en;
    document.documentElement.lang = first.startsWith("ja") ? "ja" : "en";
    for (const element of document.querySelectorAll("[data-text]")) {
      element.textContent = page.text[element.getAttribute("data-text")];
    }
  }

  async function moduleBytes() {
    const inline = document.getElementById("zintra-module");
    if (inline) {
      const text = atob(inline.textContent.trim());
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      return bytes;
    }
    const response = await fetch("zintra.wasm");
    return new Uint8Array(await response.arrayBuffer());
  }

  // The module asks for a few system calls that only its error paths reach: each one
  // answers "not supported".
  async function loadModule() {
    const module = await WebAssembly.compile(await moduleBytes());
    const imports = {};
    for (const wanted of WebAssembly.Module.imports(module)) {
      imports[wanted.module] = imports[wanted.module] || {};
      imports[wanted.module][wanted.name] = () => 52;
    }
    const instance = await WebAssembly.instantiate(module, imports);
    return instance.exports;
  }

  async function start() {
    chooseLanguage();
    page.zintra = await loadModule();
    page.canvas = document.getElementById("saver");
    page.context = page.canvas.getContext("2d", { alpha: false });
    const address = readAddress();
    page.still = address.frames;
    loadSettings(address.settings);
    if (!page.zintra.zintraOpenSession(address.seed !== null ? 1 : 0, address.seed || 0, Date.now(), page.still)) {
      throw new Error(page.text.noMemory);
    }
    document.body.classList.toggle("still", page.still > 0);
    makePanel();
    showNotes();
    listenForEnding();
    document.addEventListener("visibilitychange", visibilityChanged);
    await observeCanvas();
    page.zintra.zintraNoteUnseen(document.hidden ? 1 : 0);
    page.running = true;
    if (!build()) return;
    if (address.saver && coversScreen()) startSaverMode();
    else if (address.saver) offerStart();
    document.body.dataset.ready = "1";
  }

  // Steps by count through the same path as the clock's ticks, perFrame of them put on
  // the canvas together, for tests that must show what the changed rectangles build up.
  function step(ticks, perFrame = 1) {
    for (let done = 0; done < ticks;) {
      const n = Math.min(perFrame, ticks - done);
      for (let i = 0; i < n; ++i) page.zintra.zintraComposeTick();
      present(page.zintra.zintraShowChanges());
      page.counters.ticks += n;
      done += n;
    }
  }

  function stop() {
    page.running = false;
    if (page.frameRequest) window.cancelAnimationFrame(page.frameRequest);
    page.frameRequest = 0;
  }

  // What the tests read and drive: the counters, saver mode, stepping.
  window.zintraPage = {
    page, startSaverMode, step, stop, build,
    settings: () => chosenSettings(),
  };
  start().catch((error) => {
    document.body.dataset.ready = "error";
    page.notes.push(String(error && error.message || error));
    showNotes();
  });
})();
