// The page's side of the saver: loads the module, sizes the canvas, drives the
// module's session on animation frames, reports input and visibility to it, and runs
// saver mode and the settings panel.
"use strict";
(() => {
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
      ok: "OK", cancel: "Cancel", settings: "Settings", picture: "The Zintra screen saver", saverMode: "Saver mode", start: "Click to start the saver full screen",
      badUrl: "Some values in the address were not understood and the defaults are shown instead: ",
      badStored: "The stored settings were not valid; the defaults are shown.",
      storageBlocked: "This browser does not let the page keep its settings (storage is switched off or blocked); " +
        "they last until the page closes.",
      storageFull: "The browser's storage for this page is full, so the settings were not kept; they last until " +
        "the page closes.",
      close: "Close",
      noMemory: "The saver could not get the memory it needs for this window.",
      noModule: "The saver's module could not be loaded, so nothing can be shown: ",
      failed: "The saver stopped on an error: ",
      siteFromFile: "Opened from a folder, this browser does not let the page read zintra.wasm beside it: open " +
        "zintra.html (one folder up in the release) instead, or serve this folder from a web server.",
      noCanvas: "This browser will not make a canvas of {size} pixels, the window's size in device pixels; a " +
        "smaller window or a lower zoom shows the saver.",
      still: "Composing the still: {done} of {all} ticks",
    },
    ja: {
      ok: "OK", cancel: "キャンセル", settings: "設定", picture: "Zintra スクリーンセーバー", saverMode: "スクリーンセーバー", start: "クリックするとスクリーンセーバーを全画面で開始します",
      badUrl: "アドレスの値の一部が読めなかったため、既定値で表示しています: ",
      badStored: "保存された設定が正しくないため、既定値で表示しています。",
      storageBlocked: "このブラウザーではページが設定を保存できません(ストレージが無効かブロックされています)。" +
        "ページを閉じるまで有効です。",
      storageFull: "このページのブラウザーのストレージがいっぱいのため、設定を保存できませんでした。ページを閉じるまで有効です。",
      close: "閉じる",
      noMemory: "このウィンドウに必要なメモリーを確保できませんでした。",
      noModule: "スクリーンセーバーのモジュールを読み込めなかったため、何も表示できません: ",
      failed: "スクリーンセーバーがエラーで停止しました: ",
      siteFromFile: "フォルダーから開いたため、このブラウザーでは隣の zintra.wasm を読めません。リリースの一つ上の" +
        "フォルダーにある zintra.html を開くか、このフォルダーをウェブサーバーで公開してください。",
      noCanvas: "このブラウザーは {size} ピクセル(ウィンドウのデバイスピクセル)のキャンバスを作りません。" +
        "ウィンドウを小さくするか、ズームを下げると表示されます。",
      still: "静止画を作成中: {done} / {all} ティック",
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
    generation: 0,       // counts the builds, so that a still's slices know when they are stale
    stillDone: null,     // a promise of the last build's still (true once it shows)
    saverMode: false,
    endedAt: -Infinity,  // performance.now() when saver mode last ended
    fullScreenEntered: false,
    text: texts.en,
    language: "en",
    table: null,         // the settings table's rows, from the module
    notes: [],           // the notes' texts, shown until closed
    storage: "",         // why the settings could not be kept: "blocked" or "full"
    counters: { ticks: 0, rects: 0, builds: 0, animationFrames: 0, ended: 0, mostTicksAFrame: 0 },
    lastEnd: "",
    // The panel's fields, found once.
    panel: { kinds: [], all: null, count: null, flags: [], ok: null, opener: null },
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
      page.storage = "blocked";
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
      // Firefox before 99 named it NS_ERROR_DOM_QUOTA_REACHED.
      page.storage = e && (e.name === "QuotaExceededError" || e.name === "NS_ERROR_DOM_QUOTA_REACHED") ? "full" :
        "blocked";
      return false;
    }
  }

  // The module's settings table: every setting's address key, words, range and place.
  const forms = { number: 0, kindMask: 1, flag: 2 };
  function readTable() {
    const z = page.zintra;
    const text = (row, which) => {
      const length = z.zintraSettingText(row, which);
      return length < 0 ? null :
        new TextDecoder().decode(new Uint8Array(z.memory.buffer, z.zintraTextBuffer(), length));
    };
    const rows = [];
    for (let i = 0; i < z.zintraSettingRowCount(); ++i) {
      rows.push({ key: text(i, 0), label: { en: text(i, 1), ja: text(i, 2) }, group: { en: text(i, 3), ja: text(i, 4) },
        name: text(i, 5), form: z.zintraSettingNumber(i, 0), lowest: z.zintraSettingNumber(i, 1),
        highest: z.zintraSettingNumber(i, 2), defaultValue: z.zintraSettingNumber(i, 3),
        maskBit: z.zintraSettingNumber(i, 4) });
    }
    return rows;
  }

  // The URL's options, under the hack's names; each bad one is left at its default and
  // named in the note.
  function readAddress() {
    const z = page.zintra;
    const query = new URLSearchParams(window.location.search);
    const bad = [];
    let given = false;
    // One reader a key of the table: a number or a flag in its range, the kind mask as
    // the hack reads it (hex too, at least one kind).
    const readers = {};
    for (const row of page.table) {
      if (row.form === forms.kindMask) readers[row.key] = (v) => parseWith(z.zintraParseKinds, v);
      else if (row.maskBit < 0) {
        readers[row.key] = (v) => {
          const n = parseWith(z.zintraParseNumber, v, row.highest);
          return n === null || n < row.lowest ? null : n;
        };
      }
    }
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
    if (bad.length) addNote(page.text.badUrl + bad.join(", "));
    return { settings: given ? chosenSettings() : null, seed: "seed" in read ? read.seed : null,
      frames: read.frames || 0, saver: read.saver === 1 };
  }

  function loadSettings(fromAddress) {
    if (fromAddress) return chooseSettings(fromAddress);
    const stored = readStorage();
    if (stored === undefined) {
      addNote(storageWords());
    } else if (stored !== null) {
      const ok = stored && typeof stored === "object" &&
        chooseSettings({ count: Number(stored.count), kinds: Number(stored.kinds), trail: Number(stored.trail),
          logo: Number(stored.logo) });
      if (!ok) {
        page.zintra.zintraDefaultSettings();
        addNote(page.text.badStored);
      }
      return;
    }
    page.zintra.zintraDefaultSettings();
  }

  function storageWords() {
    return page.storage === "full" ? page.text.storageFull : page.text.storageBlocked;
  }

  // Each note once, with its own close button; none stands over saver mode (the sheet).
  function addNote(text) {
    if (!page.notes.includes(text)) page.notes.push(text);
    showNotes();
  }

  function showNotes() {
    const list = document.getElementById("note");
    list.replaceChildren();
    for (const text of page.notes) {
      const item = document.createElement("div");
      item.className = "note";
      const words = document.createElement("span");
      words.textContent = text;
      const close = document.createElement("button");
      close.type = "button";
      close.className = "close";
      close.textContent = "\u00d7";
      close.setAttribute("aria-label", page.text.close);
      close.addEventListener("click", () => {
        page.notes = page.notes.filter((t) => t !== text);
        showNotes();
      });
      item.append(words, close);
      list.append(item);
    }
    list.hidden = page.notes.length === 0;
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
  // Whether the canvas really has width by height pixels: past its limit (Chromium's is
  // 2^28 pixels) a browser keeps the size but draws nothing.
  function canvasTakes(width, height) {
    try {
      page.canvas.width = width;
      page.canvas.height = height;
      page.context.fillStyle = "#fff";
      page.context.fillRect(width - 1, height - 1, 1, 1);
      const pixel = page.context.getImageData(width - 1, height - 1, 1, 1).data;
      return pixel[0] === 255 && pixel[3] === 255;
    } catch (e) {
      return false;
    }
  }

  function build() {
    const z = page.zintra;
    const ratio = window.devicePixelRatio || 1;
    const { width, height } = deviceSize();
    const dpi = Math.round(ratio * z.zintraClassicDpi());
    page.dpi = dpi;
    page.counters.builds += 1;
    page.generation += 1;
    // Before the module takes memory for a picture the canvas could not show.
    if (!canvasTakes(width, height)) {
      z.zintraPlace(0, 0, dpi);
      page.canvas.width = page.canvas.height = 1;
      addNote(page.text.noCanvas.replace("{size}", `${width} × ${height}`));
      page.stillDone = Promise.resolve(false);
      return false;
    }
    if (!z.zintraPlace(width, height, dpi)) {
      addNote(page.text.noMemory);
      page.stillDone = Promise.resolve(false);
      return false;
    }
    pictureView();
    page.stillDone = composeStill(page.generation);
    return true;
  }

  // A still's ticks a slice at a time, saying how far it is, then its picture; a newer
  // build stops an older one's.
  async function composeStill(generation) {
    const z = page.zintra;
    const progress = document.getElementById("progress");
    let left = z.zintraComposeStill(0);
    const all = left;
    while (left > 0) {
      const until = performance.now() + 50;
      while (left > 0 && performance.now() < until) left = z.zintraComposeStill(250);
      if (left === 0) break;
      progress.textContent = page.text.still.replace("{done}", String(all - left)).replace("{all}", String(all));
      progress.hidden = false;
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (generation !== page.generation) return false;
    }
    progress.hidden = true;
    page.counters.ticks += all;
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
    // A new ratio in a CSS box of the same size (the window moved to another screen)
    // changes no CSS box: where no device box is observed, only this tells.
    const watchRatio = () => {
      window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener("change", () => {
        resized();
        watchRatio();
      }, { once: true });
    };
    watchRatio();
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
    closePanel();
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

  // Chromium leaves full screen with the hidden cursor still on its window, and shows
  // the page's own only on the next move or on a change of cursor style a couple of
  // frames later (one frame is too soon): so the style changes then, and back.
  function showCursorAgain() {
    const afterFrames = (count, then) => window.requestAnimationFrame(() => (count > 1 ? afterFrames(count - 1, then) : then()));
    afterFrames(2, () => {
      document.body.classList.add("waking");
      afterFrames(2, () => document.body.classList.remove("waking"));
    });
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
      else if (page.fullScreenEntered) {
        endSaverMode("left full screen");
        showCursorAgain();
      }
    });
  }

  // The settings panel follows the dialog: its words, access keys and order come from
  // the settings table; OK only while the count field reads 1 to 20 and a kind is
  // chosen; "All" sets every kind, clearing a kind clears "All" (the module's rules).
  const panel = page.panel;

  // Digits of any script, full-width ones from a Japanese input method among them, as
  // the ASCII digits the dialog's field reads.
  function plainDigits(text) {
    return String(text).replace(/\p{Nd}/gu, (digit) => {
      const code = digit.codePointAt(0);
      let before = 0;
      while (/\p{Nd}/u.test(String.fromCodePoint(code - before - 1))) before += 1;
      return String(before % 10);
    });
  }

  function panelCount() {
    return parseWith(page.zintra.zintraCountField, plainDigits(panel.count.value));
  }

  function panelMask() {
    let mask = panel.all.checked ? page.zintra.zintraAllBoxBit() : 0;
    panel.kinds.forEach((box, i) => { if (box.checked) mask |= 1 << i; });
    return mask >>> 0;
  }

  function showMask(mask) {
    panel.kinds.forEach((box, i) => { box.checked = (mask >>> i & 1) === 1; });
    panel.all.checked = (mask & page.zintra.zintraAllBoxBit()) !== 0;
  }

  function applyOkRule() {
    const length = writeText(plainDigits(panel.count.value));
    panel.ok.disabled = length < 0 || page.zintra.zintraChoicesCanBeSaved(length, panelMask()) !== 1;
  }

  function fillPanel() {
    const s = chosenSettings();
    panel.count.value = String(s.count);
    showMask(s.kinds);
    for (const flag of panel.flags) flag.box.checked = s[flag.key] === 1;
    applyOkRule();
  }

  function panelSettings() {
    const s = { count: panelCount(), kinds: panelMask() };
    for (const flag of panel.flags) s[flag.key] = flag.box.checked ? 1 : 0;
    return s;
  }

  // A dialog's words with their access key: "&Kinds" or "キャラクター(&C)" shows the key
  // underlined, and answers it.
  function wordsWithKey(words) {
    const at = words.indexOf("&");
    const span = document.createElement("span");
    if (at < 0 || at + 1 >= words.length) {
      span.textContent = words;
      return { span, key: null };
    }
    const key = document.createElement("u");
    key.textContent = words[at + 1];
    span.append(words.slice(0, at), key, words.slice(at + 2));
    return { span, key: words[at + 1].toLowerCase() };
  }

  function openPanel() {
    const dialog = document.getElementById("panel");
    if (dialog.open) return;
    fillPanel();
    panel.opener = document.activeElement;
    dialog.showModal();
    panel.count.focus();
    panel.count.select();
    document.getElementById("settings").setAttribute("aria-expanded", "true");
  }

  function closePanel() {
    const dialog = document.getElementById("panel");
    if (dialog.open) dialog.close();
  }

  function makePanel() {
    const words = (w) => w[page.language] || w.en;
    const fields = document.getElementById("fields");
    const groups = new Map();
    // The table's rows in its order, each in its group's box, as the dialog has them.
    const groupFor = (row) => {
      const name = words(row.group);
      if (!groups.has(name)) {
        const set = document.createElement("fieldset");
        const legend = document.createElement("legend");
        const shown = wordsWithKey(name);
        legend.append(shown.span);
        set.append(legend);
        fields.append(set);
        groups.set(name, { set, key: shown.key, first: null, kinds: null });
      }
      return groups.get(name);
    };
    const box = (id, label) => {
      const wrap = document.createElement("label");
      const input = document.createElement("input");
      input.type = "checkbox";
      input.id = id;
      wrap.append(input, " ", wordsWithKey(label).span);
      return [wrap, input];
    };
    const kindCount = page.zintra.zintraKindCount();
    for (const row of page.table) {
      if (row.form === forms.kindMask) continue;
      const group = groupFor(row);
      let control;
      if (row.form === forms.number) {
        const wrap = document.createElement("label");
        control = document.createElement("input");
        control.id = row.key;
        control.maxLength = 2;
        control.inputMode = "numeric";
        control.autocomplete = "off";
        wrap.append(wordsWithKey(words(row.label)).span, " ", control);
        group.set.append(wrap);
        panel.count = control;
        control.addEventListener("input", applyOkRule);
      } else if (row.maskBit >= 0) {
        // Kinds in columns of four, read column by column as the dialog's tab order
        // goes; "All" at the foot of a column of its own.
        if (!group.kinds) {
          group.kinds = document.createElement("div");
          group.kinds.id = "kinds";
          group.set.append(group.kinds);
        }
        const all = row.maskBit === kindCount;
        if (all) while (group.kinds.children.length % 4 !== 3) group.kinds.append(document.createElement("span"));
        const [wrap, input] = box(all ? "all" : "kind" + row.maskBit, words(row.label));
        group.kinds.append(wrap);
        control = input;
        if (all) {
          panel.all = input;
          input.addEventListener("change", () => {
            showMask(page.zintra.zintraChooseAllKinds(panelMask(), input.checked ? 1 : 0));
            applyOkRule();
          });
        } else {
          panel.kinds[row.maskBit] = input;
          input.addEventListener("change", () => {
            showMask(page.zintra.zintraChooseKind(panelMask(), row.maskBit, input.checked ? 1 : 0));
            applyOkRule();
          });
        }
      } else {
        const [wrap, input] = box(row.key, words(row.label));
        group.set.append(wrap);
        panel.flags.push({ key: row.key, box: input });
        control = input;
      }
      if (!group.first) {
        group.first = control;
        if (group.key) control.accessKey = group.key;
      }
    }
    panel.ok = document.getElementById("ok");
    const dialog = document.getElementById("panel");
    dialog.setAttribute("aria-label", page.text.settings);
    document.getElementById("panel-form").addEventListener("submit", (event) => {
      event.preventDefault();
      const s = panelSettings();
      if (s.count === null || !chooseSettings(s)) return;
      if (!writeStorage(chosenSettings())) addNote(storageWords());
      closePanel();
      build();
    });
    // Escape is Cancel, as in the dialog; either way focus goes back to "Settings".
    dialog.addEventListener("close", () => {
      document.getElementById("settings").setAttribute("aria-expanded", "false");
      const back = panel.opener && panel.opener.isConnected ? panel.opener : document.getElementById("settings");
      back.focus();
    });
    document.getElementById("cancel").addEventListener("click", closePanel);
    const settingsButton = document.getElementById("settings");
    settingsButton.setAttribute("aria-expanded", "false");
    settingsButton.setAttribute("aria-controls", "panel");
    settingsButton.addEventListener("click", openPanel);
    document.getElementById("saver-mode").addEventListener("click", startSaverMode);
    document.getElementById("start").addEventListener("click", startSaverMode);
  }

  function chooseLanguage() {
    const languages = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
    const first = String(languages[0] || "en").toLowerCase();
    page.language = first.startsWith("ja") ? "ja" : "en";
    page.text = texts[page.language];
    document.documentElement.lang = page.language;
    for (const element of document.querySelectorAll("[data-text]")) {
      element.textContent = page.text[element.getAttribute("data-text")];
    }
    document.getElementById("saver").setAttribute("aria-label", page.text.picture);
  }

  async function moduleBytes() {
    const inline = document.getElementById("zintra-module");
    if (inline) {
      const text = atob(inline.textContent.trim());
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      return bytes;
    }
    let response;
    try {
      response = await fetch("zintra.wasm");
    } catch (e) {
      // A page from file:// may not read its neighbours (Chromium, Firefox).
      if (window.location.protocol === "file:") throw new Error(page.text.siteFromFile);
      throw e;
    }
    if (!response.ok) throw new Error(`zintra.wasm: ${response.status} ${response.statusText}`);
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
    // The script runs: the words for a page whose script could not are not needed.
    const fallback = document.getElementById("fallback");
    if (fallback) fallback.remove();
    chooseLanguage();
    try {
      page.zintra = await loadModule();
    } catch (error) {
      const message = String(error && error.message || error);
      throw new Error(message === page.text.siteFromFile ? message : page.text.noModule + message);
    }
    page.canvas = document.getElementById("saver");
    page.context = page.canvas.getContext("2d", { alpha: false });
    page.table = readTable();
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
    if (!build() || !await page.stillDone) {
      document.body.dataset.ready = "error";
      return;
    }
    document.getElementById("controls").hidden = false;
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
    const message = String(error && error.message || error);
    addNote(message.startsWith(page.text.noModule) || message === page.text.siteFromFile ? message :
      page.text.failed + message);
  });
})();
