// The browser version in headless Chromium: the pages served from a local server, keys pressed
// as a keyboard would, the canvas read pixel by pixel, the game folder read from the browser's
// storage, and the notes from the record the page keeps.
//
//   node web_test.js --site build-web/site --twin build/render_screens [--native build/vorpelix]
//                    [--screenshots DIR] CASE
// Cases: game (title, a round in which both worms die, two names, the table after a reload),
// sound, editor (a level saved in the editor and played in the game, whose ticks wake the page
// at most once a display frame), gamepad, help (the help
// text and the end of the program), phone (one player against the computer by touch), tablet
// (two players swiping on their halves, names typed into the page's field), touch-editor (a
// level painted by taps, saved and played), layout (the picture's size in windows of phones,
// tablets and desktops, the page's help), tabs (pages sharing the storage), address (a malformed
// one), failures (the page's messages when it cannot load), install (the manifest, the icons,
// offline play, an update taken), share (a level by a link and as a file), language (the pages'
// and the programs' language, chosen or the browser's), seed (the first visit's seeding beside
// another page's save). Exit status 0 when the case passes, 77 (skipped, saying why) when the
// browser, puppeteer-core or the site is missing.
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const zlib = require("zlib");

const options = { site: null, twin: null, native: null, screenshots: null, case: null };
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (["--site", "--twin", "--native", "--screenshots"].includes(a)) options[a.slice(2)] = path.resolve(process.argv[++i]);
  else options.case = a;
}
// What the tests need beside the build: a browser, the driver from npm and the built site.
function skipped(why) {
  console.log(`skipped: ${why}`);
  process.exit(77);
}
const browserPath = process.env.CHROMIUM || "/usr/bin/chromium";
if (!fs.existsSync(browserPath)) skipped(`no browser at ${browserPath}`);
try {
  require.resolve("puppeteer-core");
} catch {
  skipped("puppeteer-core is not installed (npm ci in tests/web; ./check does it)");
}
const siteFiles = ["index.html", "vorpelix.wasm", "vorpedit.wasm"];
if (!options.site || !siteFiles.every((f) => fs.existsSync(path.join(options.site, f))))
  skipped(`the browser version is not built in ${options.site} (./web --build; ./check does it)`);
const web = require("./browser.js");
const { waitFor, waitForCanvas, readCanvas, press, typeLine, storedFile, cellPixel, sleep, touchDevice,
        canvasPoint, tap, tapElement, swipe } = web;

const tiles = web.readTiles();
const source = path.join(__dirname, "..", "..");

function check(condition, message) {
  if (!condition) throw new Error(`check failed: ${message}`);
}
function log(message) {
  console.log(`[${new Date().toISOString().slice(11, 19)}] ${message}`);
}

// A game folder as the desktop's first use makes it (tools/seed-game-folder), in a new folder.
function seededFolder() {
  const folder = fs.mkdtempSync(path.join(require("os").tmpdir(), "vorpelix-folder-"));
  execFileSync(path.join(source, "tools", "seed-game-folder"), [path.join(source, "levels")],
               { env: { ...process.env, VORPELIX_HOME: folder }, stdio: "ignore" });
  return folder;
}

// Waits until the canvas shows the twin's screen; fails saying how many pixels differ.
async function waitForScreen(page, what, expected, seconds = 20) {
  try {
    return await waitForCanvas(page, what, (c) => c.differences(expected) === 0, seconds);
  } catch (error) {
    throw new Error(`${what}: ${(await readCanvas(page)).differences(expected)} pixels differ from the headless twin's`);
  }
}

const headAt = (canvas, [x, y], ...names) => names.some((n) => canvas.hasTile(...cellPixel(x, y), tiles[n]));
const magentaStart = [3, 3], cyanStart = [20, 20];

async function waitForKeyWait(page, what, seconds = 60) {
  await waitFor(page, what, () => Module.host.waitingForKey, seconds);
}

// Both worms' dead heads in the round end's results. The page puts a picture on the canvas at
// the next display frame, so the program may wait for a key a moment before it shows.
async function waitForRoundEndPicture(page, what) {
  return waitForCanvas(page, what, (c) => c.hasTile(100, 60, tiles.tileDeadHead) &&
                       c.hasTile(100, 140, tiles.tileDeadHead), 10);
}

// The page as a player sees it, for the README (with --screenshots).
async function shot(page, name) {
  if (options.screenshots) await page.screenshot({ path: path.join(options.screenshots, name) });
}

async function open(context, address) {
  const page = await context.newPage();
  page.on("pageerror", (error) => log(`page error: ${error.message}`));
  await page.setViewport(options.screenshots ? { width: 960, height: 560 } : { width: 700, height: 400 });
  await page.goto(address);
  return page;
}

// From the title to a round in which both worms go off the playfield: the magenta worm up from
// (3, 3), the cyan worm down from (20, 20). The magenta worm is steered as on a French keyboard,
// whose key at the place of W types "z": the place steers, not the letter.
async function playUntilBothDie(page, frenchKeyboard = false) {
  await waitForKeyWait(page, "the title picture");
  await press(page, "Enter");
  await waitForCanvas(page, "both worms on their start cells", (c) =>
    headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight") &&
    headAt(c, cyanStart, "tileCyanHeadLeft", "tileCyanHeadRight"));
  await page.evaluate(() => { document.body.style.minHeight = "300vh"; }); // a page that could scroll
  if (frenchKeyboard) {
    // AltGr with the key at the place of D first: no steering key, or the worm would turn right
    await page.evaluate(() => window.dispatchEvent(new KeyboardEvent("keydown",
      { key: "d", code: "KeyD", modifierAltGraph: true, bubbles: true, cancelable: true })));
    await press(page, "z", undefined, "KeyW");
  } else await press(page, "w");
  await press(page, "ArrowDown");
  await press(page, " ");
  check(await page.evaluate(() => window.scrollY) === 0, "the arrow keys and SPACE do not scroll the page");
  await page.evaluate(() => { document.body.style.minHeight = ""; });
  if (frenchKeyboard) {
    const moved = await waitForCanvas(page, "the magenta worm on its way", (c) =>
      !headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight"));
    check([0, 1, 2].some((y) => headAt(moved, [3, y], "tileMagentaHeadLeft", "tileMagentaHeadRight", "tileDeadHead")),
          "the key at the place of W steers the magenta worm up, and AltGr+D did not steer it");
  }
}

// A table of five entries with 0 points, which totals of 0 enter.
const zeroTable = Buffer.from(" 3             0            ei kukaan\r\n".repeat(5), "latin1");

async function gameCase(browser, origin) {
  const context = await browser.createBrowserContext();
  let page = await open(context, `${origin}/`);

  // First visit: the folder seeded as on the desktop, the title picture as the twin draws it.
  await waitForKeyWait(page, "the title picture");
  const folder = seededFolder();
  const [expectedTitle] = web.twinScreens(options.twin, "vorpelix", folder, [["enter"]]);
  fs.rmSync(folder, { recursive: true });
  const title = await waitForScreen(page, "the title picture", expectedTitle);
  check(title.at(0, 0) === 8, "the title's grey background");
  await shot(page, "web-title.png");
  const seeded = fs.readdirSync(path.join(source, "levels")).filter((n) => n.endsWith(".vrx"));
  for (const name of seeded) {
    const shipped = fs.readFileSync(path.join(source, "levels", name));
    check((await storedFile(page, name) || Buffer.alloc(0)).equals(shipped), `${name} seeded into the storage`);
  }
  check((await storedFile(page, "vorpelix.scr")).equals(Buffer.from(" 0             0 \r\n")), "scores of 0 and 0 seeded");
  const seededTable = (await storedFile(page, "vorpelix.top")).toString("latin1");
  check(seededTable.split("\r\n").length === 6 && seededTable.includes("Mato Matikainen"), "the table of five entries seeded");

  // A table that totals of 0 enter, put into the storage; the seeding on the next visit keeps it.
  await web.storeFile(page, "vorpelix.top", zeroTable);
  await page.goto(`${origin}/?/K:avoin`);
  await playUntilBothDie(page, true);

  await waitForKeyWait(page, "the first name prompt", 60);
  await waitForRoundEndPicture(page, "dead heads at (100, 60) and (100, 140) on the round end");
  await shot(page, "web-round-end.png");
  await typeLine(page, "Pätkä");
  await waitForKeyWait(page, "the second name prompt");
  await typeLine(page, "Lierola");
  await waitForKeyWait(page, "ENTER or ESC at the round end");
  const table = (await storedFile(page, "vorpelix.top")).toString("latin1");
  log(`the table: ${JSON.stringify(table)}`);
  check(table.split("\r\n").length === 6, "five entries in the table");
  check(/^ 1 +\d+ +P\x84tk\x84$/m.test(table.replace(/\r/g, "")), "the magenta worm's entry, in code page 437");
  check(/^ 2 +\d+ +Lierola$/m.test(table.replace(/\r/g, "")), "the cyan worm's entry");

  // ESC ends the game; the page says so and offers to start again.
  await press(page, "Escape");
  await waitFor(page, "the end of the program", () => Module.host.ended);
  check(await page.evaluate(() => !document.getElementById("ended").hidden &&
        document.getElementById("ended-text").textContent === "vorpelix päättyi."), "the page says that the game ended");
  await shot(page, "web-ended.png");

  // After a reload the table is still in the storage, and the game starts again.
  await page.evaluate(() => document.getElementById("restart").click());
  await waitForKeyWait(page, "the title picture after starting again");
  check((await storedFile(page, "vorpelix.top")).toString("latin1") === table, "the table kept over a reload");
  check((await storedFile(page, "vorpelix.scr")).equals(Buffer.from(" 0             0 \r\n")), "ESC reset the running scores");
  await context.close();
}

// The death effect and the round-end tune at tempo 255: notes (or "p", a rest) with their
// length in 64ths when not one.
const sixtyFourth = 60 / 255 / 16;
const semitones = { c: 0, "c#": 1, d: 2, "d#": 3, e: 4, f: 5, "f#": 6, g: 7, "g#": 8, a: 9, "a#": 10, b: 11 };
const pitch = (note) => 440 * 2 ** (Number(note.slice(-1)) - 3 + (semitones[note.slice(0, -1)] - 9) / 12);
const death = "c1 d1 c#1 g#0 g0 d0 c#0 p:4 c0 p c#0".split(" ");
const meals = ["c4 a4 g4", "g4 d4 e4", "e3 d3 c3", "g3 a3 e3"].map((effect) => effect.split(" ")); // foods 1-4
const tune = "d3 b2 g2 e2 b2 g2 e2 c2 g2 e2 c2 a1 e2 c2 a1 f#1 c2 a1 f#1 d1 a1 f#1 d1 b0 f#1 d1 b0 g0 d1".split(" ");

function matchNotes(notes, expected, from) {
  for (let i = 0; i < expected.length; ++i) {
    const [name, length] = expected[i].split(":");
    const note = notes[from + i], frequency = name === "p" ? 0 : pitch(name);
    const seconds = sixtyFourth * Number(length || 1);
    if (!note || Math.abs(note.frequency - frequency) > 0.01 || Math.abs(note.seconds - seconds) > 1e-6) return false;
  }
  return true;
}

async function soundCase(browser, origin) {
  for (const silent of [false, true]) {
    const context = await browser.createBrowserContext();
    const page = await open(context, `${origin}/?/K:avoin${silent ? "%20/A" : ""}`);
    await playUntilBothDie(page);
    await waitForKeyWait(page, "ENTER or ESC at the round end", 60); // the table's 10 points are not reached
    const { notes, audio } = await page.evaluate(() => ({ notes: Module.host.notes, audio: Module.host.audioState() }));
    if (silent) {
      check(notes.length === 0, `no notes with /A, got ${notes.length}`);
    } else {
      // One death effect per tick in which a worm died, then the tune. A worm whose way the food
      // happened to lie on eats it on the way: that food's effect may come before or between.
      let at = 0, deaths = 0;
      for (;;) {
        if (matchNotes(notes, death, at)) at += death.length, ++deaths;
        else if (meals.some((meal) => matchNotes(notes, meal, at))) at += 3;
        else break;
      }
      check(deaths > 0 && deaths <= 2, `the death effect first: ${JSON.stringify(notes.slice(0, 3))}`);
      check(matchNotes(notes, tune, at) && notes.length === at + tune.length, "then the round-end tune, and nothing else");
      check(notes.every((n, i) => i === 0 || Math.abs(n.start - notes[i - 1].start - notes[i - 1].seconds) < 1e-9 || n.start > notes[i - 1].start),
            "notes in order, each after the one before");
      check(audio === "running", `Web Audio running after the first key press: ${audio}`);
      check(notes.filter((n) => n.frequency > 0).every((n) => n.sounded), "every note scheduled on the square wave");
      // The same voice rendered offline: sound through every note, silence in the rests.
      const samples = await page.evaluate(() => Module.host.renderNotes(0));
      const rms = (from, to) => {
        let sum = 0;
        for (let i = Math.round(from * 48000); i < Math.round(to * 48000); ++i) sum += samples[i] * samples[i];
        return Math.sqrt(sum / Math.max(1, Math.round(to * 48000) - Math.round(from * 48000)));
      };
      const edge = 0.002; // beyond the fades
      for (const n of notes) {
        const from = n.start - notes[0].start;
        const level = rms(from + edge, from + n.seconds - edge);
        if (n.frequency > 0) check(level > 0.1, `a ${n.frequency.toFixed(1)} Hz note sounds (RMS ${level.toFixed(3)})`);
        else check(level < 0.001, `a rest is silent (RMS ${level.toFixed(4)})`);
      }
    }
    await context.close();
  }
}

// The level of the editor case: a block wall at (0, 0) and food 1 at (1, 0), the rest floor.
const levelRows = ["#1" + ".".repeat(22), ...Array(23).fill(".".repeat(24))];
const levelBytes = Buffer.from(levelRows.map((r) => r + "\r\n").join("") + '"Testikentt\x84"\r\n', "latin1");

async function editorCase(browser, origin) {
  const context = await browser.createBrowserContext();
  const editor = await open(context, `${origin}/vorpedit.html`);
  await waitForKeyWait(editor, "the editor's first key");
  const folder = fs.mkdtempSync(path.join(require("os").tmpdir(), "vorpelix-editor-"));
  const [empty, painted] = web.twinScreens(options.twin, "vorpedit", folder, [["5", "right", "1", "down"], ["esc"], ["5"]]);
  fs.rmSync(folder, { recursive: true });
  await waitForScreen(editor, "an empty level", empty);
  await press(editor, "5");
  await press(editor, "ArrowRight");
  await press(editor, "1");
  await press(editor, "ArrowDown"); // the cursor off the painted cells
  await waitForScreen(editor, "a block wall and food 1 painted", painted);
  await shot(editor, "web-editor.png");
  await press(editor, "Escape");
  await press(editor, "1");
  await waitForKeyWait(editor, "the file name prompt");
  await typeLine(editor, "uusikentta");
  await typeLine(editor, "Testikenttä");
  let saved = null;
  for (const end = Date.now() + 20000; !saved && Date.now() < end; await sleep(100))
    saved = await storedFile(editor, "uusikent.vrx");
  check(saved, "uusikent.vrx in the storage");
  check(saved.equals(levelBytes), `uusikent.vrx as painted: ${JSON.stringify(saved.toString("latin1"))}`);

  // The game page, with the editor's page still open, plays the new level.
  const game = await open(context, `${origin}/?/K:uusikent`);
  await waitForKeyWait(game, "the title picture");
  await press(game, "Enter");
  await waitForCanvas(game, "the round on the editor's level", (c) =>
    c.hasTile(...cellPixel(0, 0), tiles.tileBlockWall) && c.hasTile(...cellPixel(1, 0), tiles.tileFood1) &&
    headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight"));
  await shot(game, "web-play.png");
  // While the worms wait on their start cells, the ticks go on at 100 % (9 ms) and the page wakes
  // for them at most once a display frame (16.7 ms): far fewer wakes than ticks.
  const counts = () => game.evaluate(() => [Module.host.paceWakes, Module.host.runs.length]);
  const [wakesBefore, runsBefore] = await counts();
  await waitFor(game, "two hundred ticks", (runs) => Module.host.runs.length >= runs, 20, runsBefore + 200);
  const [wakesAfter, runsAfter] = await counts();
  const ratio = (wakesAfter - wakesBefore) / (runsAfter - runsBefore);
  check(ratio > 0 && ratio < 0.7, `wakes for the pace per tick: ${ratio.toFixed(2)}`);
  await context.close();
}

// Gamepads, as the browser reports them (a stand-in for navigator.getGamepads): two pads
// connected while the title waits, whose A held ends the title once the page has found them,
// pad 0's d-pad steers the magenta worm, pad 1's stick the cyan one, Back is ESC.
async function gamepadCase(browser, origin) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    const pad = (index) => ({ index, connected: true, mapping: "standard", axes: [0, 0, 0, 0],
                              buttons: Array.from({ length: 17 }, () => ({ pressed: false })) });
    window.testPads = [];
    window.connectPads = () => { window.testPads = [pad(0), pad(1)]; };
    navigator.getGamepads = () => window.testPads;
  });
  await page.goto(`${origin}/?/K:avoin`);
  const button = (pad, b, pressed) => page.evaluate((p, i, down) => { window.testPads[p].buttons[i].pressed = down; }, pad, b, pressed);
  const tap = async (pad, b) => { await button(pad, b, true); await sleep(100); await button(pad, b, false); await sleep(50); };
  await waitForKeyWait(page, "the title picture");
  await sleep(1000); // the page has looked for pads and found none
  await page.evaluate(() => window.connectPads());
  await button(0, 0, true); // A, held until the page finds the pad: it looks every few seconds
  await waitForCanvas(page, "both worms on their start cells", (c) =>
    headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight"), 10);
  await button(0, 0, false);
  await tap(0, 12); // d-pad up
  await page.evaluate(() => { window.testPads[1].axes[1] = 0.9; }); // the left stick down
  await waitForKeyWait(page, "ENTER or ESC at the round end", 60);
  await waitForRoundEndPicture(page, "both worms steered off the playfield by the pads");
  await tap(1, 8); // Back
  await waitFor(page, "the end of the game", () => Module.host.ended);
  await context.close();
}

// A command line the game does not know: the help text, as the desktop program prints it, and
// the end of the program.
async function helpCase(browser, origin) {
  const context = await browser.createBrowserContext();
  const page = await open(context, `${origin}/?/X`);
  await waitFor(page, "the end of the program", () => Module.host.ended);
  const shown = await page.evaluate(() => document.getElementById("console").textContent);
  if (options.native) {
    const printed = execFileSync(options.native, ["/X"], { encoding: "utf8" });
    check(shown === printed, `the help text as the desktop prints it: ${JSON.stringify(shown)}`);
  }
  check(shown.length > 0, "a help text");
  check(await page.evaluate(() => !document.getElementById("ended").hidden), "the page says the game ended");
  await context.close();
}

// The pages' language: the browser's (English here) for the pages' own texts until the player
// chooses, the program staying Finnish; then the chosen one for page and program alike, on both
// pages and over a reload.
async function languageCase(browser, origin) {
  const context = await browser.createBrowserContext();
  const englishBrowser = async (address) => {
    const page = await context.newPage();
    page.on("pageerror", (error) => log(`page error: ${error.message}`));
    await page.evaluateOnNewDocument(() =>
      Object.defineProperty(navigator, "languages", { get: () => ["en-GB", "en"] }));
    await page.setViewport({ width: 900, height: 500 });
    await page.goto(address);
    return page;
  };
  const shown = (page) => page.evaluate(() => ({
    lang: document.documentElement.lang,
    heading: document.querySelector("#help h2").textContent,
    fullscreen: document.getElementById("fullscreen").textContent,
    ended: document.getElementById("ended-text").textContent,
    console: document.getElementById("console").textContent,
    choice: [...document.querySelectorAll("#language button")]
      .map((b) => `${b.textContent}${b.getAttribute("aria-pressed") === "true" ? "*" : ""}`).join(" "),
  }));
  const helpText = (language) => options.native
    ? execFileSync(options.native, ["/X"], { encoding: "utf8", env: web.languageEnvironment(language) })
    : null;
  const choose = (page, name) => Promise.all([page.waitForNavigation(), page.evaluate((n) =>
    [...document.querySelectorAll("#language button")].find((b) => b.textContent === n).click(), name)]);

  const game = await englishBrowser(`${origin}/?/X`);
  await waitFor(game, "the end of the program", () => Module.host.ended);
  let seen = await shown(game);
  log(`before a choice: ${JSON.stringify({ ...seen, console: seen.console.slice(0, 40) })}`);
  check(seen.lang === "en" && seen.heading === "How to play" && seen.fullscreen === "full screen",
        "the page's own texts follow the browser's language");
  check(seen.ended === "vorpelix ended.", `the end in English: ${seen.ended}`);
  check(seen.choice === "suomi English", `both languages offered, none chosen: ${seen.choice}`);
  check(seen.console.includes("\nKomentorivi: VORPELIX [/K:nimi]"), "the program's help stays Finnish");
  if (options.native) check(seen.console === helpText(null), "the Finnish help as the desktop prints it");

  await choose(game, "English");
  await waitFor(game, "the end of the program in English", () => Module.host.ended);
  seen = await shown(game);
  check(seen.choice === "suomi English*", `English chosen: ${seen.choice}`);
  check(seen.console.includes("\nCommand line: VORPELIX [/K:name]"), `the program's help in English: ${seen.console}`);
  if (options.native) check(seen.console === helpText("en"), "the English help as the desktop prints it");

  // The editor's page remembers the choice, and its program speaks English: its menu as the
  // twin shows it in English.
  const editor = await englishBrowser(`${origin}/vorpedit.html`);
  await waitForKeyWait(editor, "the editor's first key");
  seen = await shown(editor);
  check(seen.heading === "Level editor" && seen.choice === "suomi English*", `the editor's page: ${JSON.stringify(seen)}`);
  const folder = fs.mkdtempSync(path.join(require("os").tmpdir(), "vorpelix-language-"));
  const [, menu] = web.twinScreens(options.twin, "vorpedit", folder, [["esc"], ["5"]], [], "en");
  fs.rmSync(folder, { recursive: true });
  await press(editor, "Escape");
  await waitForScreen(editor, "the editor's menu in English", menu);
  await shot(editor, "web-editor-english.png");

  // Back to Finnish, on both pages.
  await choose(editor, "suomi");
  seen = await shown(editor);
  check(seen.lang === "fi" && seen.heading === "Kenttäeditori" && seen.choice === "suomi* English",
        `Finnish chosen: ${JSON.stringify(seen)}`);
  await game.reload();
  await waitFor(game, "the end of the program in Finnish", () => Module.host.ended);
  seen = await shown(game);
  check(seen.heading === "Näin pelaat" && seen.console.includes("\nKomentorivi:"), "the game's page in Finnish again");
  await context.close();
}

// The entries of a stored table, from the top: "kind score name".
async function storedEntries(page) {
  const table = (await storedFile(page, "vorpelix.top")).toString("latin1");
  return table.split("\r\n").filter((line) => line).map((line) => line.trim().split(/ +/).join(" "));
}

// Pages of one browser share one storage: an editor's page and three game pages open at once.
// No page puts back its old copy of a file that another page wrote since, and two games whose
// round ends overlap keep each other's table entries; the later one writes only once the
// earlier has let go of the table's lock.
async function tabsCase(browser, origin) {
  const context = await browser.createBrowserContext();
  const first = await open(context, `${origin}/`);
  await waitForKeyWait(first, "the title picture on the first visit");
  await web.storeFile(first, "vorpelix.top", zeroTable);
  await first.close();

  const idle = await open(context, `${origin}/?/K:avoin`); // opened first, written last
  await waitForKeyWait(idle, "the title picture on the idle page");
  const editor = await open(context, `${origin}/vorpedit.html`);
  await waitForKeyWait(editor, "the editor's first key");
  await press(editor, "Escape");
  await press(editor, "1");
  await waitForKeyWait(editor, "the file name prompt");
  await typeLine(editor, "uusikentta");
  await typeLine(editor, "Testikenttä");
  let level = null;
  for (const end = Date.now() + 20000; !level && Date.now() < end; await sleep(100))
    level = await storedFile(editor, "uusikent.vrx");
  check(level, "the editor's level in the storage");

  // A page draws only while it is in front, as a tab does.
  const early = await open(context, `${origin}/?/K:avoin`);
  await playUntilBothDie(early);
  await waitForKeyWait(early, "the first name prompt on the early page"); // the table read
  const late = await open(context, `${origin}/?/K:avoin`);
  await playUntilBothDie(late);
  await waitForKeyWait(late, "the first name prompt on the late page");
  await typeLine(late, "Bee1");
  await waitForKeyWait(late, "the second name prompt on the late page");
  await typeLine(late, "Bee2");
  await waitForKeyWait(late, "ENTER or ESC on the late page");
  const lateTable = ["2 0 Bee2", "1 0 Bee1", "3 0 ei kukaan", "3 0 ei kukaan", "3 0 ei kukaan"];
  check(JSON.stringify(await storedEntries(late)) === JSON.stringify(lateTable), "the late page's entries stored");

  // Another page holds the table's lock while the early page finishes its names.
  const lockName = "vorpelix:/vorpelix/vorpelix.top";
  await editor.evaluate((name) => new Promise((held) => navigator.locks.request(name, () => {
    held();
    return new Promise((release) => { window.releaseTable = release; });
  })), lockName);
  await early.bringToFront();
  await typeLine(early, "Aa1");
  await waitForKeyWait(early, "the second name prompt on the early page");
  await typeLine(early, "Aa2");
  await waitFor(early, "the early page saying that it waits for the table's lock", () =>
    Module.host.warnings.some((line) => /held the lock of 'vorpelix.top' for 10 s/.test(line)), 40);
  check(JSON.stringify(await storedEntries(early)) === JSON.stringify(lateTable), "no write while the lock is held");
  await editor.evaluate(() => window.releaseTable());
  await waitForKeyWait(early, "ENTER or ESC on the early page");
  const bothTables = ["2 0 Aa2", "1 0 Aa1", "2 0 Bee2", "1 0 Bee1", "3 0 ei kukaan"];
  const merged = await storedEntries(early);
  check(JSON.stringify(merged) === JSON.stringify(bothTables), `both pages' entries kept: ${JSON.stringify(merged)}`);

  // The page opened before all this ends its game with ESC, which writes the running scores.
  await idle.bringToFront();
  await press(idle, "Enter");
  await waitForCanvas(idle, "the round on the idle page", (c) =>
    headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight"));
  await press(idle, "Escape");
  await waitFor(idle, "the end of the idle page's game", () => Module.host.ended);
  const kept = await storedFile(idle, "uusikent.vrx");
  check((kept || Buffer.alloc(0)).equals(level), `the editor's level kept: ${kept && kept.toString("latin1")} vs ${level.toString("latin1")}`);
  check(JSON.stringify(await storedEntries(idle)) === JSON.stringify(bothTables), "the table's four names kept");
  await context.close();
}

// The first visit's seeding saves a shipped file only where the storage has none: a table that
// another page saves after this page has loaded the folder, but before it seeds it, stays.
async function seedCase(browser, origin) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on("pageerror", (error) => log(`page error: ${error.message}`));
  await page.evaluateOnNewDocument((table) => {
    let idbfs = null;
    Object.defineProperty(window, "IDBFS", { configurable: true, get: () => idbfs, set: (value) => {
      idbfs = value;
      const syncfs = value.syncfs;
      let loaded = false;
      value.syncfs = function (mount, populate, done) {
        if (loaded || !populate) return syncfs.apply(this, arguments);
        loaded = true;
        return syncfs.call(this, mount, populate, (error) => {
          const open = indexedDB.open("/vorpelix"); // the other page, saving its table
          open.onsuccess = () => {
            const transaction = open.result.transaction("FILE_DATA", "readwrite");
            transaction.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 0o100666,
                                                       contents: new Uint8Array(table) }, "/vorpelix/vorpelix.top");
            transaction.oncomplete = () => { open.result.close(); done(error); };
          };
        });
      };
    } });
  }, Array.from(zeroTable));
  await page.goto(`${origin}/`);
  await waitForKeyWait(page, "the title picture");
  const table = await storedFile(page, "vorpelix.top");
  check(table && table.equals(zeroTable), `the other page's table kept: ${table && table.toString("latin1")}`);
  check((await storedFile(page, "vorpelix.scr")).equals(Buffer.from(" 0             0 \r\n")), "scores of 0 and 0 seeded");
  await context.close();
}

// A page address whose %-encoding is broken: the page says so at once, and the program does not start.
async function addressCase(browser, origin) {
  const context = await browser.createBrowserContext();
  for (const query of ["?%", "?/N:150%", "?%ZZ", "?/K:%C3"]) {
    const page = await open(context, `${origin}/${query}`);
    await waitFor(page, `the end of the page at ${query}`, () => Module.host.ended, 20);
    const shown = await page.evaluate(() => ({
      ended: !document.getElementById("ended").hidden, text: document.getElementById("ended-text").textContent,
      started: !document.getElementById("screen").hidden || document.getElementById("console").textContent !== "" }));
    const expected = `vorpelix päättyi: sivun osoitteen komentorivi "${query}" ei kelpaa: sen %-merkinnät ` +
                     "eivät ole kelvollisia (välilyönti on %20, prosenttimerkki %25)";
    check(shown.ended && shown.text === expected, `${query}: the page's end message: ${JSON.stringify(shown.text)}`);
    check(!shown.started, `${query}: the program did not start`);
    await page.close();
  }
  await context.close();
}

// ---- the touch screen

async function openTouch(context, address, width, height) {
  const page = await context.newPage();
  page.on("pageerror", (error) => log(`page error: ${error.message}`));
  const session = await touchDevice(page, width, height);
  await page.goto(address);
  return { page, session };
}

// The table of five entries with 0 points, put into the storage of the page's origin.
async function storeZeroTable(page) {
  await web.storeFile(page, "vorpelix.top", zeroTable);
}

const playfieldMiddle = [320, 240];

// The page's offer of the one-player game answered by a tap on `button`; then the title.
async function chooseGame(page, session, button) {
  await waitFor(page, "the offer of the one-player game", () => !document.getElementById("choice").hidden, 20);
  await tapElement(page, session, button);
  await waitForKeyWait(page, "the title picture");
}

// What a page's dialogs ask; each is answered by the next of `answers` (true: OK), then "no".
function answerDialogs(page, answers = []) {
  const asked = [];
  page.on("dialog", async (dialog) => {
    asked.push(dialog.message());
    if (answers.shift()) await dialog.accept();
    else await dialog.dismiss();
  });
  return { asked, answers };
}

// The level of the editor case by a link, as the editor's page makes one.
const linkedLevel = (origin) =>
  `${origin}/#kentta=uusikent:${levelBytes.toString("base64").replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "")}`;

// A phone: a level link opened there plays its level in the offered game against the computer,
// at the gentlest level of play unless another was chosen before; a swipe on the black below
// the picture steers; once the player's worm is dead a tap offers the rest of the round at once;
// the page's ESC button asks before it ends the game.
async function phoneCase(browser, origin) {
  const context = await browser.createBrowserContext();
  const { page, session } = await openTouch(context, linkedLevel(origin), 390, 844);
  const dialogs = answerDialogs(page);
  await waitFor(page, "the offer of the one-player game", () => !document.getElementById("choice").hidden, 20);
  check(await page.$eval("#computer-level", (s) => s.value) === "1", "the gentlest level of play offered first");
  await tapElement(page, session, "#one-player");
  await waitForKeyWait(page, "the title picture");
  const address = decodeURIComponent(await page.evaluate(() => location.search));
  check(/\/T:2/.test(address) && /\/V:1/.test(address), `the address keeps /T:2 /V:1: ${address}`);
  check(await page.evaluate(() => Module.arguments.includes("/K:uusikent")), "the linked level named on the command line");
  await tap(session, await canvasPoint(page, ...playfieldMiddle));
  await waitForCanvas(page, "the round on the linked level", (c) =>
    c.hasTile(...cellPixel(0, 0), tiles.tileBlockWall) && c.hasTile(...cellPixel(1, 0), tiles.tileFood1) &&
    headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight"));
  await shot(page, "web-phone.png");
  await tapElement(page, session, "#help-close");
  // Up, a little to the right, on the black area well below the picture.
  const box = await page.$eval("#screen", (e) => e.getBoundingClientRect().toJSON());
  const from = { x: box.left + box.width / 2, y: box.bottom + 250 };
  await swipe(session, from, { x: from.x + 5, y: from.y - 80 });
  await waitForCanvas(page, "the magenta worm steered up and off the playfield", (c) =>
    [0, 1, 2].some((y) => headAt(c, [3, y], "tileDeadHead")));

  // The computer plays on alone: a tap offers the rest of the round at once. Taken, the round
  // goes on to its end without another wait of the game's pace.
  await waitFor(page, "the offer of the rest of the round", () => Module.host.restOfRoundOffered, 10);
  dialogs.answers.push(true);
  await tap(session, await canvasPoint(page, ...playfieldMiddle));
  await waitFor(page, "the offer taken", () => !Module.host.restOfRoundOffered, 10);
  check(/Pelataanko erä loppuun heti/.test(dialogs.asked[0] || ""), `the offer asked: ${JSON.stringify(dialogs.asked)}`);
  const runsAtOffer = await page.evaluate(() => Module.host.runs.length);
  await waitForKeyWait(page, "the round end after the offer", 30);
  // The page records each run of the pace's counting passes with the passes of the run before:
  // a tick's wait, or a fifth of it in each step of the round end's wipe.
  const ticksAfter = await page.evaluate((from) => {
    const runs = Module.host.runs, tick = runs[from - 1][1];
    return runs.slice(from).filter((run) => run[1] === tick).length;
  }, runsAtOffer);
  check(ticksAfter <= 3, `no waits of the pace after the offer: ${ticksAfter} ticks waited`);

  // ESC by the page's button: asked first; "no" keeps the game, "yes" ends it.
  await tapElement(page, session, "#escape");
  for (const end = Date.now() + 10000; dialogs.asked.length < 2 && Date.now() < end;) await sleep(50);
  check(/Lopetetaanko koko peli/.test(dialogs.asked[1]), `ESC asks: ${JSON.stringify(dialogs.asked)}`);
  await sleep(500);
  check(await page.evaluate(() => !Module.host.ended && Module.host.waitingForKey), "ESC answered no: the game goes on");
  dialogs.answers.push(true);
  await tapElement(page, session, "#escape");
  await waitFor(page, "the end of the game", () => Module.host.ended);

  // The level of play chosen is offered again on the next visit.
  const next = await openTouch(context, `${origin}/?/K:avoin`, 390, 844);
  await waitFor(next.page, "the offer again", () => !document.getElementById("choice").hidden, 20);
  await next.page.select("#computer-level", "3");
  await tapElement(next.page, next.session, "#one-player");
  await waitForKeyWait(next.page, "the title picture at level 3");
  await next.page.goto(`${origin}/?/K:avoin`);
  await waitFor(next.page, "the offer on the next visit", () => !document.getElementById("choice").hidden, 20);
  check(await next.page.$eval("#computer-level", (s) => s.value) === "3", "the chosen level of play remembered");
  await tapElement(next.page, next.session, "#one-player");
  await waitForKeyWait(next.page, "the title picture at level 3 again");
  check(/\/V:3/.test(decodeURIComponent(await next.page.evaluate(() => location.search))), "played at level 3");
  await context.close();
}

// A tablet: two players, each swiping on their own half (the half a swipe begins on, wherever it
// goes); the names typed into the page's field with the device's keyboard, a typo mended with
// its backspace, land in the table.
async function tabletCase(browser, origin) {
  const context = await browser.createBrowserContext();
  const { page, session } = await openTouch(context, `${origin}/?/K:avoin`, 1024, 768);
  await chooseGame(page, session, "#two-players");
  await storeZeroTable(page);
  await page.reload();
  await chooseGame(page, session, "#two-players");
  await tap(session, await canvasPoint(page, ...playfieldMiddle));
  await waitForCanvas(page, "both worms on their start cells", (c) =>
    headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight") &&
    headAt(c, cyanStart, "tileCyanHeadLeft", "tileCyanHeadRight"));
  // Begun just left of the middle and on to the right: the magenta worm sets off, not the cyan.
  const nearMiddle = await canvasPoint(page, 310, 240);
  await swipe(session, nearMiddle, { x: nearMiddle.x + 80, y: nearMiddle.y });
  const magentaMoving = await waitForCanvas(page, "the magenta worm on its way right", (c) =>
    !headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight"));
  check(headAt(magentaMoving, cyanStart, "tileCyanHeadLeft", "tileCyanHeadRight"), "the cyan worm still on its start cell");
  // Both halves at once: the left finger up, the right one down.
  const left = await canvasPoint(page, 160, 240), right = await canvasPoint(page, 480, 240);
  await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ id: 1, ...left }, { id: 2, ...right }] });
  for (let i = 1; i <= 6; ++i) {
    await sleep(15);
    await session.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [
      { id: 1, x: left.x, y: left.y - 12 * i }, { id: 2, x: right.x, y: right.y + 12 * i }] });
  }
  await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await waitForKeyWait(page, "the first name prompt", 60);
  await waitForRoundEndPicture(page, "both worms died: each half steered its own worm");
  for (const name of ["Pätkä", "Lierola"]) {
    await waitFor(page, "the name field", () => !document.getElementById("line").hidden &&
                  document.activeElement === document.getElementById("line-text"), 20);
    if (name === "Pätkä") {
      // A letter at a time, as the device's keyboard types, with a typo taken back by its backspace.
      for (const letter of [..."Pätkx"]) {
        await session.send("Input.insertText", { text: letter });
        await sleep(100); // the program takes the letter and waits again
      }
      await page.keyboard.press("Backspace");
      await session.send("Input.insertText", { text: "ä" });
      await sleep(100);
      const field = await page.$eval("#line-text", (f) => f.value);
      check(field === "Pätkä", `the field shows the name as typed: ${JSON.stringify(field)}`);
    } else await session.send("Input.insertText", { text: name }); // a word at once
    await tapElement(page, session, "#line button");
    await waitForKeyWait(page, `the prompt after ${name}`);
  }
  await waitFor(page, "the name field gone", () => document.getElementById("line").hidden, 20);
  const table = (await storedFile(page, "vorpelix.top")).toString("latin1").replace(/\r/g, "");
  check(/^ 1 +\d+ +P\x84tk\x84$/m.test(table) && /^ 2 +\d+ +Lierola$/m.test(table),
        `both names typed into the field in the table: ${JSON.stringify(table)}`);
  await shot(page, "web-tablet.png");
  await context.close();
}

// The editor by taps: the palette picks the paint and paints nothing, also with the cursor on a
// worm's start cell; a tap paints a cell, the page's button opens the menu, a tap on its entry
// saves; the game plays the level.
async function touchEditorCase(browser, origin) {
  const context = await browser.createBrowserContext();
  const { page, session } = await openTouch(context, `${origin}/vorpedit.html`, 844, 390);
  await waitForKeyWait(page, "the editor's first key");
  const tapScreen = async (x, y) => {
    await tap(session, await canvasPoint(page, x, y));
    await sleep(100);
    await waitForKeyWait(page, "the editor after a tap");
  };
  const palette = (entry) => [20, entry * 32 + 10]; // key 1 is the first entry, 0 the last
  const tapCell = (x, y) => tapScreen(...cellPixel(x, y).map((v) => v + 10));
  await tapScreen(...palette(4)); // block wall, key 5: the cursor's cell (0, 0) stays empty
  await tapCell(0, 0);
  await tapScreen(...palette(0)); // food 1, key 1: the wall under the cursor stays
  await tapCell(1, 0);
  // The cursor on the magenta worm's start cell: the palette still picks.
  await tapCell(3, 3);
  await tapScreen(...palette(4));
  await tapCell(5, 5); // block walls in (5, 5) and (6, 6), then cleared:
  await tapCell(6, 6);
  await waitForCanvas(page, "the block wall picked on the start cell", (c) => c.hasTile(...cellPixel(5, 5), tiles.tileBlockWall));
  await tapScreen(...palette(9)); // the empty cell, key 0
  await tapCell(5, 5);
  await tapCell(6, 6);
  await tapCell(7, 7); // the cursor off the cells looked at
  await waitForCanvas(page, "a block wall and food 1 painted", (c) => c.hasTile(...cellPixel(0, 0), tiles.tileBlockWall) &&
    c.hasTile(...cellPixel(1, 0), tiles.tileFood1) && c.hasTile(...cellPixel(5, 5), tiles.tileEmpty));
  await shot(page, "web-editor-touch.png");
  await tapElement(page, session, "#escape");
  await waitForKeyWait(page, "the menu");
  await tapScreen(40, 18 * 16 + 8); // "1. tallenna"
  for (const line of ["uusikentta", "Testikenttä"]) {
    await waitFor(page, "the line field", () => !document.getElementById("line").hidden, 20);
    await session.send("Input.insertText", { text: line });
    await tapElement(page, session, "#line button");
    await sleep(100);
  }
  let saved = null;
  for (const end = Date.now() + 20000; !saved && Date.now() < end; await sleep(100))
    saved = await storedFile(page, "uusikent.vrx");
  check(saved && saved.equals(levelBytes), `uusikent.vrx as painted by taps: ${saved && JSON.stringify(saved.toString("latin1"))}`);

  const game = await openTouch(context, `${origin}/?/K:uusikent%20/T:2`, 844, 390);
  await waitForKeyWait(game.page, "the title picture");
  await tap(game.session, await canvasPoint(game.page, ...playfieldMiddle));
  await waitForCanvas(game.page, "the round on the level painted by taps", (c) =>
    c.hasTile(...cellPixel(0, 0), tiles.tileBlockWall) && c.hasTile(...cellPixel(1, 0), tiles.tileFood1));
  await context.close();
}

// The picture in windows of several sizes: as large as fits, sharp at whole-number scales,
// smooth at the full height where a whole number would waste over a quarter of it; the help
// beside a wide picture and below a narrow one, always inside the window, closed for good once
// closed.
async function layoutCase(browser, origin) {
  const sizes = [
    { width: 390, height: 844, touch: true }, { width: 844, height: 390, touch: true },
    { width: 768, height: 1024, touch: true }, { width: 1024, height: 768, touch: true }, { width: 1366, height: 768 },
    { width: 1300, height: 1100 },
  ];
  for (const program of ["index.html?/K:avoin%20/T:2", "vorpedit.html"]) {
    for (const size of sizes) {
      // A context for each size: a page closed with touch emulation on can take the context's
      // next new page down with it.
      const sized = await browser.createBrowserContext();
      const page = await sized.newPage();
      if (size.touch) await touchDevice(page, size.width, size.height);
      else await page.setViewport({ width: size.width, height: size.height });
      await page.goto(`${origin}/${program}`);
      await waitForKeyWait(page, "the first key wait");
      await sleep(200);
      const fit = await page.evaluate(() => {
        const canvas = document.getElementById("screen"), box = canvas.getBoundingClientRect();
        const stage = document.getElementById("stage").getBoundingClientRect();
        const help = document.getElementById("help");
        return { box: box.toJSON(), stage: stage.toJSON(), ratio: devicePixelRatio, smooth: canvas.classList.contains("smooth"),
                 name: canvas.getAttribute("aria-label"), help: help.hidden ? null : help.getBoundingClientRect().toJSON(),
                 innerHeight };
      });
      const what = `${program} at ${size.width} x ${size.height}`;
      const { box } = fit;
      check(Math.abs(box.width * 3 - box.height * 4) < 2, `${what}: the picture in its shape (${box.width} x ${box.height})`);
      const fillsWidth = Math.abs(box.width - fit.stage.width) < 1, fillsHeight = Math.abs(box.bottom - fit.innerHeight) < 1;
      const scale = (box.height * fit.ratio) / 480, whole = Math.abs(scale - Math.round(scale)) < 1e-6;
      const wholeWaste = fit.innerHeight - box.top - (Math.floor(scale) * 480) / fit.ratio;
      check(whole ? !fit.smooth : fit.smooth, `${what}: sharp at a whole-number scale only (scale ${scale})`);
      check(fillsWidth || fillsHeight || (whole && wholeWaste * 4 <= fit.innerHeight - box.top),
            `${what}: the picture as large as fits (${JSON.stringify(fit.box)})`);
      check(/vorpe/.test(fit.name), `${what}: the picture has a name for screen readers`);
      check(fit.help, `${what}: the help shows on the first visit`);
      if (size.width < size.height) check(fit.help.top >= box.bottom - 1, `${what}: the help below the picture`);
      // Where a finger reaches it: the page does not scroll, the help does on its own.
      check(fit.help.top < fit.innerHeight - 50 && fit.help.bottom <= fit.innerHeight + 1,
            `${what}: the help inside the window (${JSON.stringify(fit.help)})`);
      await shot(page, `web-${program.replace(/[.?].*/, "")}-${size.width}x${size.height}.png`);
      await sized.close();
    }
    // Closed, the help stays closed on the next visit.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${origin}/${program}`);
    await waitForKeyWait(page, "the first key wait");
    await page.click("#help-close");
    await page.reload();
    await waitForKeyWait(page, "the first key wait again");
    check(await page.evaluate(() => document.getElementById("help").hidden), `${program}: the help stays closed`);
    await page.click("#help-open");
    check(await page.evaluate(() => !document.getElementById("help").hidden), `${program}: the help opens again`);
    await context.close();
  }
}

// ---- pages that cannot work as usual

// A copy of the site, changed by `change(folder)`, served on a port of its own; `stop` takes the
// server away (open connections too), `start` brings it back on the same port.
async function servedCopy(change = () => {}) {
  const folder = fs.mkdtempSync(path.join(require("os").tmpdir(), "vorpelix-site-"));
  fs.cpSync(options.site, folder, { recursive: true });
  change(folder);
  const requests = [];
  let server = await web.serve(folder, 0, requests);
  const port = server.address().port;
  const stop = () => {
    server.close();
    server.closeAllConnections();
  };
  return { folder, origin: `http://127.0.0.1:${port}`, stop, requests,
           start: async () => { server = await web.serve(folder, port, requests); },
           close: () => { stop(); fs.rmSync(folder, { recursive: true, force: true }); } };
}

// Installable and offline: the manifest as the browser reads it, the icons, both pages played
// with the server gone after the first visit, and a changed build taken when it is served.
async function installCase(browser) {
  const copy = await servedCopy();
  const context = browser.defaultBrowserContext(); // a private window offers no installing
  let page = await context.newPage();
  page.on("pageerror", (error) => log(`page error: ${error.message}`));
  await page.goto(`${copy.origin}/?/K:avoin`);
  await waitForKeyWait(page, "the title picture");
  const session = await page.createCDPSession();
  const manifest = await session.send("Page.getAppManifest");
  check(manifest.errors.length === 0, `the manifest reads without errors: ${JSON.stringify(manifest.errors)}`);
  const app = JSON.parse(manifest.data);
  check(app.name === "vorpelix" && app.lang === "fi" && app.display === "standalone", `the manifest: ${manifest.data}`);
  const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
  check(installabilityErrors.length === 0, `installable: ${JSON.stringify(installabilityErrors)}`);
  // Every icon of the manifest and the page's own is a picture of its size: the tile, on a
  // transparent ground.
  const icons = [...app.icons.map((i) => [i.src, Number(i.sizes.split("x")[0])]),
                 [await page.$eval("link[rel=icon]", (l) => l.getAttribute("href")), 32]];
  for (const [src, size] of icons) {
    const seen = await page.evaluate(async (url) => {
      const picture = await createImageBitmap(await (await fetch(url)).blob());
      const canvas = new OffscreenCanvas(picture.width, picture.height), draw = canvas.getContext("2d");
      draw.drawImage(picture, 0, 0);
      const at = (x, y) => Array.from(draw.getImageData(x, y, 1, 1).data);
      return { width: picture.width, height: picture.height, corner: at(0, 0), middle: at(picture.width >> 1, picture.height >> 1) };
    }, src);
    check(seen.width === size && seen.height === size, `${src} is ${size} x ${size}: ${seen.width} x ${seen.height}`);
    check(seen.corner[3] === 0 && seen.middle[3] === 255, `${src}: the tile on a transparent ground`);
  }

  // The first visit keeps the site; with the server gone, both pages still play. It loads what
  // its page shows first, and each file once: the rest only once the program runs.
  const siteFiles = await page.evaluate(async () => new Function(
    `${(await (await fetch("sw.js")).text()).match(/const siteFiles = \[[^]*?\];/)[0]} return siteFiles;`)());
  const kept = await waitFor(page, "the site kept for offline play", async () => {
    const cache = await caches.open("vorpelix-site");
    const keys = await cache.keys();
    const names = keys.map((k) => new URL(k.url).pathname);
    return navigator.serviceWorker.controller && names.includes("/vorpelix.webmanifest") && names;
  }, 30);
  const listed = siteFiles.map((f) => "/" + f.replace(/^\.\//, ""));
  check(listed.length > 10 && listed.every((name) => kept.includes(name)), `every file of the site kept: ${JSON.stringify(kept)}`);
  // The browser fetches the page's icons as it pleases (the tab's, the manifest's for installing).
  const firstVisit = copy.requests.filter((name) => name !== "/sw.js"); // the fetch of sw.js above
  const twice = firstVisit.filter((name, i) => firstVisit.indexOf(name) !== i && !name.startsWith("/icons/vorpelix-"));
  check(twice.length === 0, `no file loaded twice on the first visit: ${JSON.stringify(copy.requests)}`);
  const programLoaded = firstVisit.indexOf("/vorpelix.wasm");
  const early = firstVisit.slice(0, programLoaded).filter((name) => /vorpedit/.test(name));
  check(programLoaded >= 0 && early.length === 0 && !firstVisit.some((name) => name.startsWith("/icons/vorpedit-")),
        `the editor only after the program, its icons not at all: ${JSON.stringify(firstVisit)}`);
  // Precompressed copies, for hosts that serve them, hold the files themselves.
  for (const name of fs.readdirSync(copy.folder).filter((n) => n.endsWith(".gz")))
    check(zlib.gunzipSync(fs.readFileSync(path.join(copy.folder, name))).equals(fs.readFileSync(path.join(copy.folder, name.slice(0, -3)))),
          `${name} holds ${name.slice(0, -3)}`);
  check(["vorpelix.wasm", "vorpedit.wasm", "index.html", "page.js"].every((n) => fs.existsSync(path.join(copy.folder, `${n}.gz`))),
        "the large files have precompressed copies");
  copy.stop();
  await page.reload();
  await waitForKeyWait(page, "the title picture offline");
  await press(page, "Enter");
  await waitForCanvas(page, "a round offline", (c) => headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight"));
  const editor = await context.newPage();
  await editor.goto(`${copy.origin}/vorpedit.html`);
  await waitForKeyWait(editor, "the editor offline");
  await editor.close();

  // A changed build served: the pages and the program that run are the new ones.
  fs.writeFileSync(path.join(copy.folder, "texts.js"),
                   fs.readFileSync(path.join(copy.folder, "texts.js"), "utf8").replace("Näin pelaat", "Näin pelaat nyt"));
  fs.appendFileSync(path.join(copy.folder, "vorpelix.js"), "\nModule.host.changedBuild = true;\n");
  await copy.start();
  await page.reload();
  await waitForKeyWait(page, "the title picture of the changed build");
  check(await page.evaluate(() => Module.host.changedBuild === true && document.querySelector("#help h2").textContent === "Näin pelaat nyt"),
        "the changed build runs after one reload");
  copy.close();
}

// Each load failure says why, in Finnish, naming what is wrong; storage that the browser
// refuses leaves the game playing, and the page says that nothing is kept.
async function failuresCase(browser, origin) {
  const context = await browser.createBrowserContext();
  const failures = [
    { what: "opened as a file", address: () => `file://${options.site}/index.html`,
      says: /tiedostona.*python3 -m http\.server 8000/ },
    { what: "the game's .wasm missing", change: (f) => fs.rmSync(path.join(f, "vorpelix.wasm")),
      says: /Tiedostoa vorpelix\.wasm ei saatu palvelimelta \(HTTP 404\)/ },
    { what: "the editor's .wasm broken", page: "vorpedit.html", change: (f) => fs.writeFileSync(path.join(f, "vorpedit.wasm"), "<html>"),
      says: /Tiedosto vorpedit\.wasm on vioittunut/ },
  ];
  for (const failure of failures) {
    const copy = failure.change ? await servedCopy(failure.change) : null;
    const page = await context.newPage();
    await page.goto(failure.address ? failure.address() : `${copy.origin}/${failure.page || ""}`);
    const text = await waitFor(page, `the message of ${failure.what}`, () => !document.getElementById("ended").hidden &&
                               document.getElementById("ended-text").textContent, 20);
    check(failure.says.test(text), `${failure.what}: ${JSON.stringify(text)}`);
    await page.close();
    if (copy) copy.close();
  }

  // Storage refused, as with cookies blocked for the site: the game plays, the page says so.
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, "indexedDB", { get() { throw new DOMException("blocked", "SecurityError"); } });
  });
  await page.goto(`${origin}/?/K:avoin`);
  await waitForKeyWait(page, "the title picture without storage");
  const notice = await page.evaluate(() => !document.getElementById("notice").hidden && document.getElementById("notice").textContent);
  check(/pisteet ja kentät eivät säily/.test(notice), `the page says that nothing is kept: ${JSON.stringify(notice)}`);
  await press(page, "Enter");
  await waitForCanvas(page, "a round without storage", (c) => headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight"));
  await context.close();
}

// A level shared by a link: made and downloaded on the editor's page, played by the game in a
// browser that has never seen it, kept under a free name where its own is taken, never twice,
// taken by a game's page already open; a broken link said to be broken and kept nowhere;
// a .vrx file and a level link opened on the editor's page, which asks first when the level being
// edited is not saved.
const linkTo = (origin, page, name, bytes) =>
  `${origin}/${page}#kentta=${name}:${bytes.toString("base64").replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "")}`;

// Puts a new hash into the page's address, as a player pasting a link does; the page may start
// loading again before the call returns.
async function changeHash(page, hash) {
  await page.evaluate((h) => { location.hash = h; }, hash).catch((error) => {
    if (!/context was destroyed/.test(error.message)) throw error;
  });
}

async function shareCase(browser, origin) {
  const shipped = fs.readFileSync(path.join(source, "levels", "avoin.vrx"));
  const downloads = fs.mkdtempSync(path.join(require("os").tmpdir(), "vorpelix-downloads-"));
  let context = await browser.createBrowserContext();
  const editor = await open(context, `${origin}/vorpedit.html`);
  await waitForKeyWait(editor, "the editor's first key");
  const session = await editor.createCDPSession();
  await session.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await editor.click("#share-level");
  await editor.select("#share-level", "avoin.vrx");
  await editor.click("#share-download");
  const saved = path.join(downloads, "avoin.vrx");
  for (const end = Date.now() + 10000; !fs.existsSync(saved) && Date.now() < end;) await sleep(100);
  check(fs.existsSync(saved) && fs.readFileSync(saved).equals(shipped), "avoin.vrx downloaded as the folder holds it");
  await editor.click("#share-link");
  const link = await editor.$eval("#share-address", (a) => a.value);
  check(link === linkTo(origin, "index.html", "avoin", shipped), `the link carries the level: ${link}`);
  fs.rmSync(downloads, { recursive: true, force: true });
  await context.close();

  // A browser without the level plays it from the link and keeps it; the address drops it.
  context = await browser.createBrowserContext();
  const level = linkTo(origin, "index.html", "uusikent", levelBytes);
  let game = await open(context, level);
  await waitForKeyWait(game, "the title picture");
  check(await game.evaluate(() => location.hash === ""), "the address drops the level once it is kept");
  await press(game, "Enter");
  await waitForCanvas(game, "the round on the linked level", (c) =>
    c.hasTile(...cellPixel(0, 0), tiles.tileBlockWall) && c.hasTile(...cellPixel(1, 0), tiles.tileFood1));
  check((await storedFile(game, "uusikent.vrx") || Buffer.alloc(0)).equals(levelBytes), "the linked level kept in the game folder");
  await game.close();
  // Its name taken by another level: it is kept as a new file, the other one stays as it was.
  game = await open(context, linkTo(origin, "index.html", "avoin", levelBytes));
  await waitForKeyWait(game, "the title picture");
  check(await game.evaluate(() => Module.arguments.join(" ")) === "/K:2avoin", "the linked level played under its new name");
  check((await storedFile(game, "2avoin.vrx") || Buffer.alloc(0)).equals(levelBytes), "kept as 2avoin.vrx");
  check((await storedFile(game, "avoin.vrx")).equals(shipped), "avoin.vrx not overwritten");
  await game.close();
  // The same link again makes no second copy.
  game = await open(context, level);
  await waitForKeyWait(game, "the title picture");
  const again = await game.evaluate(() => Module.arguments.join(" "));
  check(again === "/K:uusikent", `the kept copy played again: ${again}`);
  check(!(await storedFile(game, "2uusiken.vrx")), "no second copy of the same level");
  await game.close();

  // A link pasted into the game's page already open: the game starts again with its level.
  game = await open(context, `${origin}/?/K:avoin`);
  await waitForKeyWait(game, "the title picture before the link");
  await game.evaluate(() => { window.samePage = true; });
  await changeHash(game, new URL(level).hash);
  await waitFor(game, "the game started again with the linked level", () =>
    !window.samePage && Module.host.waitingForKey && Module.arguments.includes("/K:uusikent"), 20);
  await press(game, "Enter");
  await waitForCanvas(game, "the round on the level of the pasted link", (c) =>
    c.hasTile(...cellPixel(0, 0), tiles.tileBlockWall) && c.hasTile(...cellPixel(1, 0), tiles.tileFood1));
  await game.close();

  // A broken link: the page says so, keeps nothing, and the game plays without it.
  const notLevel = Buffer.from(levelRows.map((r, i) => (i === 6 ? r.slice(1) : r) + "\r\n").join("") + '"Vajaa"\r\n', "latin1");
  const broken = [
    ["cut short", `${origin}/#kentta=rikki:A`, /Linkin kenttää ei voitu lukea/],
    ["not base64", `${origin}/#kentta=rikki:abc%21`, /Linkin kenttää ei voitu lukea/],
    ["not a level file", linkTo(origin, "index.html", "rikki", Buffer.from("<html>hei</html>")), /Linkin kenttä rikki ei kelpaa/],
    ["a row short", linkTo(origin, "index.html", "rikki", notLevel), /Linkin kenttä rikki ei kelpaa.*rivillä 7/],
  ];
  for (const [what, address, says] of broken) {
    game = await open(context, address);
    await waitForKeyWait(game, `the title picture after a link ${what}`);
    const notice = await game.evaluate(() => !document.getElementById("notice").hidden && document.getElementById("notice").textContent);
    check(says.test(notice || ""), `a link ${what}: the page says why: ${JSON.stringify(notice)}`);
    check(!(await storedFile(game, "rikki.vrx")), `a link ${what}: nothing kept`);
    check(await game.evaluate(() => location.hash === "" && !Module.arguments.some((a) => /^\/K:/i.test(a))),
          `a link ${what}: dropped from the address and the command line`);
    await game.close();
  }

  // A .vrx file opened on the editor's page: the editor shows it, and it is in the folder. With
  // nothing unsaved, nothing is asked.
  const file = path.join(require("os").tmpdir(), `metsä-${process.pid}.vrx`);
  fs.writeFileSync(file, levelBytes);
  const page = await open(context, `${origin}/vorpedit.html`);
  const asked = [];
  let answer = null; // what the player answers; null: no question expected
  page.on("dialog", async (dialog) => {
    asked.push({ type: dialog.type(), message: dialog.message() });
    if (answer) await dialog.accept();
    else await dialog.dismiss();
  });
  await waitForKeyWait(page, "the editor's first key");
  await Promise.all([page.waitForNavigation(), (await page.$("#share-open")).uploadFile(file)]);
  await waitForKeyWait(page, "the editor with the opened file");
  const shownFood = (c) => c.hasTile(...cellPixel(1, 0), tiles.tileFood1); // (0, 0) has the cursor
  await waitForCanvas(page, "the opened file in the editor", shownFood);
  const kept = `mets-${process.pid}`.slice(0, 8) + ".vrx";
  check((await storedFile(page, kept) || Buffer.alloc(0)).equals(levelBytes), `the opened file kept as ${kept}`);
  check(asked.length === 0, `nothing asked with nothing unsaved: ${JSON.stringify(asked)}`);

  // A level not yet saved: a reload, a file opened and a level link opened on the page each ask
  // first; the answer "no" keeps the level on the screen and the page as it was.
  await press(page, "ArrowRight");
  await press(page, "ArrowRight");
  await press(page, "2"); // food 2 at (2, 0)
  await press(page, "ArrowDown");
  const shownFood2 = (c) => c.hasTile(...cellPixel(2, 0), tiles.tileFood2);
  await waitForCanvas(page, "the unsaved food 2", shownFood2);
  await waitForKeyWait(page, "the editor after the keys");
  await sleep(300); // the cursor's last move drawn
  const painted = await readCanvas(page);
  await page.evaluate(() => { window.samePage = true; });
  const stillThere = async (what) => {
    await sleep(500);
    check(await page.evaluate(() => window.samePage === true && location.hash === ""), `${what}: the page stays`);
    check((await readCanvas(page)).differences(painted.rgb) === 0, `${what}: the unsaved level stays on the screen`);
  };
  page.reload().catch(() => {}); // no navigation follows the answer "no"
  for (const end = Date.now() + 5000; asked.length < 1 && Date.now() < end;) await sleep(50);
  check(asked.length === 1 && asked[0].type === "beforeunload", `a reload asks: ${JSON.stringify(asked)}`);
  await stillThere("a reload answered no");
  await (await page.$("#share-open")).uploadFile(file);
  for (const end = Date.now() + 5000; asked.length < 2 && Date.now() < end;) await sleep(50);
  check(asked.length === 2 && asked[1].type === "confirm" && asked[1].message.includes(path.basename(file)) &&
        /ei ole tallennettu/.test(asked[1].message), `opening a file asks, naming it: ${JSON.stringify(asked[1])}`);
  await stillThere("a file answered no");
  const linked = linkTo(origin, "vorpedit.html", "linkilta", levelBytes);
  await page.evaluate((hash) => { location.hash = hash; }, new URL(linked).hash);
  for (const end = Date.now() + 5000; asked.length < 3 && Date.now() < end;) await sleep(50);
  check(asked.length === 3 && asked[2].type === "confirm" && asked[2].message.includes("linkilta.vrx"),
        `opening a level link asks: ${JSON.stringify(asked[2])}`);
  await stillThere("a link answered no");
  // The answer "yes" opens the level, once, without another question on the way.
  answer = "yes";
  await changeHash(page, new URL(linked).hash);
  await waitFor(page, "the editor started again with the linked level", () => !window.samePage && Module.host.waitingForKey);
  await waitForCanvas(page, "the linked level in the editor", (c) => shownFood(c) && !shownFood2(c));
  check(asked.length === 4, `one question for the link answered yes: ${JSON.stringify(asked)}`);
  check((await storedFile(page, "linkilta.vrx") || Buffer.alloc(0)).equals(levelBytes), "the linked level kept as linkilta.vrx");
  fs.rmSync(file);
  await context.close();
}

const cases = { game: gameCase, sound: soundCase, editor: editorCase, gamepad: gamepadCase, help: helpCase,
                phone: phoneCase, tablet: tabletCase, "touch-editor": touchEditorCase, layout: layoutCase,
                tabs: tabsCase, address: addressCase, failures: failuresCase, install: installCase,
                share: shareCase, language: languageCase, seed: seedCase };

(async () => {
  if (!cases[options.case]) throw new Error(`no case ${options.case}; cases: ${Object.keys(cases).join(" ")}`);
  const server = await web.serve(options.site);
  const browser = await web.launch();
  try {
    await cases[options.case](browser, `http://127.0.0.1:${server.address().port}`);
    log(`${options.case}: passed`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
