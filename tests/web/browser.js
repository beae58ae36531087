// What the browser tests and the browser pacing benchmark share: the built site served from a
// local server, headless Chromium driven by puppeteer-core, and the page's canvas read back.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const puppeteer = require("puppeteer-core");

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".png": "image/png", ".webmanifest": "application/manifest+json" };

// A plain static server of `folder` on a free port of 127.0.0.1 (or on `port`), as any web
// host would serve it; the path of every request goes into `requests` when given.
function serve(folder, port = 0, requests = null) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (requests) requests.push(name);
    const file = path.join(folder, name === "/" ? "index.html" : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      return response.end();
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(port, "127.0.0.1", () => resolve(server)));
}

// Chromium takes the files handed to it (a level uploaded to the page) by names in the locale's
// character set: where no locale is set that is ASCII and a name such as "metsä.vrx" is not
// found at all. Node writes names in UTF-8, so the browser is told that the names are UTF-8.
function browserEnvironment() {
  const env = { ...process.env, LC_CTYPE: "C.UTF-8" };
  delete env.LC_ALL;
  return env;
}

async function launch(moreArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    env: browserEnvironment(),
    // root in CI has no sandbox; sound may start without a gesture, though the page waits for a key
    // A Finnish browser, whose pages speak the programs' own language; the language case asks
    // for another one itself.
    args: ["--no-sandbox", "--disable-dev-shm-usage", "--autoplay-policy=no-user-gesture-required", "--mute-audio",
           "--lang=fi", "--accept-lang=fi", ...moreArgs],
  });
}

// Polls `condition` in the page until it holds; fails with `what` after `seconds`.
async function waitFor(page, what, condition, seconds = 60, ...args) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    // a page being loaded again has no context to evaluate in, and then no program, for a moment
    const value = await page.evaluate(condition, ...args).catch((error) => {
      if (/context was destroyed|Cannot find context|Module is not defined/.test(error.message)) return false;
      throw error;
    });
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// ---- what the page shows

// The canvas as the page shows it: 640 x 480 RGB values, and the colour attributes they are
// (the standard colours come from the page, which has them from the program).
async function readCanvas(page) {
  const { base64, colours } = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = "";
    for (let i = 0; i < data.length; i += 4)
      binary += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return { base64: btoa(binary), colours: Array.from(Module.host.screen.colours) };
  });
  return new Canvas(Buffer.from(base64, "base64"), colours);
}

class Canvas {
  constructor(rgb, colours) {
    this.rgb = rgb;
    this.colours = colours;
  }
  colourAt(x, y) {
    const i = 3 * (y * 640 + x);
    return (this.rgb[i] << 16) | (this.rgb[i + 1] << 8) | this.rgb[i + 2];
  }
  // The attribute whose standard colour the pixel shows, -1 for none.
  at(x, y) {
    return this.colours.indexOf(this.colourAt(x, y));
  }
  // Whether the block at (x, y) shows the tile (rows of attributes) through the default palette.
  hasTile(x, y, tile) {
    return tile.every((row, dy) => [...row].every((a, dx) => this.at(x + dx, y + dy) === a));
  }
  // Pixels that differ from an RGB picture of the same size.
  differences(rgb) {
    let count = 0;
    for (let i = 0; i < this.rgb.length; i += 3)
      if (this.rgb[i] !== rgb[i] || this.rgb[i + 1] !== rgb[i + 1] || this.rgb[i + 2] !== rgb[i + 2]) ++count;
    return count;
  }
}

// Polls the canvas until `condition(canvas)` holds.
async function waitForCanvas(page, what, condition, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const canvas = await readCanvas(page);
    if (condition(canvas)) return canvas;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// The tiles of common/tiles.txt, the one home of the programs' pictures: name -> 20 rows of
// attributes.
function readTiles() {
  const lines = fs.readFileSync(path.join(__dirname, "..", "..", "common", "tiles.txt"), "utf8").split("\n");
  const tiles = {};
  lines.forEach((line, i) => {
    const header = /^tile (\w+):/.exec(line);
    if (header) tiles[header[1]] = lines.slice(i + 1, i + 21).map((row) => Buffer.from([...row].map((c) => c.charCodeAt(0) - 97)));
  });
  return tiles;
}

// The top left pixel of playfield cell (x, y).
const cellPixel = (x, y) => [80 + 20 * x, 20 * y];

// The environment of a program run in `language` (null: as the programs start without a request).
function languageEnvironment(language) {
  const env = { ...process.env };
  delete env.VORPELIX_LANGUAGE;
  if (language !== null) env.VORPELIX_LANGUAGE = language;
  return env;
}

// The headless twin's screens (tests/twin/render_screens): the same program with the same folder
// and keys on the headless backend, its screen at each stop for keys as RGB. `script` holds the
// key names typed at each stop; `language` is the twin's VORPELIX_LANGUAGE (none when null).
function twinScreens(twin, program, folder, script, args = [], language = null) {
  const os = require("os");
  const { execFileSync } = require("child_process");
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "vorpelix-twin-"));
  try {
    const here = path.join(work, "folder"), out = path.join(work, "out");
    fs.mkdirSync(here);
    fs.mkdirSync(out);
    for (const name of fs.readdirSync(folder)) fs.copyFileSync(path.join(folder, name), path.join(here, name));
    fs.writeFileSync(path.join(work, "script"), script.map((keys) => keys.join(" ") + "\n").join(""));
    execFileSync(twin, [program, "--seed", "43200", "--script", path.join(work, "script"), "--out", out, "--", ...args],
                 { cwd: here, stdio: "ignore", env: languageEnvironment(language) });
    const screens = [];
    for (let k = 0; fs.existsSync(path.join(out, `screen-${k}.ppm`)); ++k) screens.push(readPpm(path.join(out, `screen-${k}.ppm`)));
    return screens;
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// A binary PPM (P6) of 640 x 480 as RGB.
function readPpm(file) {
  const data = fs.readFileSync(file);
  const header = data.toString("latin1", 0, 20).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header || header[1] !== "640" || header[2] !== "480") throw new Error(`${file}: not a 640 x 480 picture`);
  return data.subarray(header[0].length);
}

// ---- keys and storage

// Presses a key as a keyboard would: a key event with the character it types, if any.
// `place` (a KeyboardEvent code) is where the key sits; by default its place on a US keyboard.
async function press(page, key, text, place) {
  const session = await page.createCDPSession();
  const named = { Enter: 13, Escape: 27, ArrowUp: 38, ArrowDown: 40, ArrowLeft: 37, ArrowRight: 39, " ": 32 };
  const code = named[key] || key.toUpperCase().charCodeAt(0);
  const typed = text !== undefined ? text : key === "Enter" ? "\r" : key.length === 1 ? key : "";
  // the key's place on a US keyboard, as a real keyboard reports it
  place = place || (/^[a-z]$/i.test(key) ? "Key" + key.toUpperCase() : /^[0-9]$/.test(key) ? "Digit" + key
    : key === " " ? "Space" : key.length > 1 ? key : "");
  const event = { key, code: place, windowsVirtualKeyCode: code };
  await session.send("Input.dispatchKeyEvent", { ...event, type: typed ? "keyDown" : "rawKeyDown", text: typed,
    unmodifiedText: typed });
  await session.send("Input.dispatchKeyEvent", { ...event, type: "keyUp" });
  await session.detach();
}

async function type(page, text) {
  for (const character of text) await press(page, character);
}

// Types a line as the name and file prompts read it: the text, then ENTER.
async function typeLine(page, text) {
  await type(page, text);
  await press(page, "Enter");
}

// A file of the game folder as the browser's storage holds it (IDBFS's database), or null.
async function storedFile(page, name) {
  const bytes = await page.evaluate((key) => new Promise((resolve, reject) => {
    const open = indexedDB.open("/vorpelix");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(key);
      get.onsuccess = () => resolve(get.result && get.result.contents ? Array.from(get.result.contents) : null);
      get.onerror = () => reject(get.error);
    };
  }), "/vorpelix/" + name);
  return bytes && Buffer.from(bytes);
}

// Puts a file into the browser's storage as the programs store it, as another page would.
async function storeFile(page, name, bytes) {
  await page.evaluate((key, contents) => new Promise((resolve, reject) => {
    const open = indexedDB.open("/vorpelix");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const transaction = open.result.transaction("FILE_DATA", "readwrite");
      transaction.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 0o100666,
                                                 contents: new Uint8Array(contents) }, key);
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    };
  }), "/vorpelix/" + name, Array.from(bytes));
}

// ---- the touch screen, through the browser's touch emulation

// A page that shows itself as a phone or a tablet of `width` x `height` CSS pixels does, with a
// touch screen; returns the session that touches it.
async function touchDevice(page, width, height) {
  await page.setViewport({ width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const session = await page.createCDPSession();
  await session.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  return session;
}

// The CSS pixel of the window at screen pixel (x, y) of the canvas.
async function canvasPoint(page, x, y) {
  return page.evaluate((px, py) => {
    const box = document.getElementById("screen").getBoundingClientRect();
    return { x: box.left + ((px + 0.5) * box.width) / 640, y: box.top + ((py + 0.5) * box.height) / 480 };
  }, x, y);
}

async function touchAt(session, type, points) {
  await session.send("Input.dispatchTouchEvent", { type, touchPoints: points.map((p, id) => ({ id, ...p })) });
}

async function tap(session, at) {
  await touchAt(session, "touchStart", [at]);
  await sleep(30);
  await touchAt(session, "touchEnd", []);
}

// A touch at the centre of a page element.
async function tapElement(page, session, selector) {
  const at = await page.$eval(selector, (e) => {
    const box = e.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });
  await tap(session, at);
}

// A finger moved from `from` to `to` in a few steps, then lifted.
async function swipe(session, from, to, steps = 6) {
  await touchAt(session, "touchStart", [from]);
  for (let i = 1; i <= steps; ++i) {
    await sleep(15);
    await touchAt(session, "touchMove", [{ x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps }]);
  }
  await touchAt(session, "touchEnd", []);
}

module.exports = { serve, launch, waitFor, sleep, readCanvas, waitForCanvas, readTiles, cellPixel,
                   twinScreens, languageEnvironment, press, type, typeLine, storedFile, storeFile, touchDevice, canvasPoint, tap,
                   tapElement, swipe };
