// The processor time of the whole browser (every process of headless Chromium) while the
// browser version plays and waits, side by side with a blank page in the same run. Each state
// runs alone in a fresh page; its CPU time over the measured wall time is printed as a share
// of one core, and the difference from the blank page measured first (a blank page again at the
// end shows how much the figures drift within the run).
//   node bench/web_cpu.js [build-web/site] [seconds] [earlier site]     (default: 10 s a state)
// With an earlier build's site, its play is measured too, in the same run. STATES=word,word
// measures only the states whose names hold one of the words.
//
// Each row also splits the share among the browser's parts: "page" is the page's own thread (the
// program, its timers and the page's script, style and layout), "compositor" the page's
// compositor thread, "display" the GPU process (which puts the frames on the display), "audio"
// the threads of the speaker's sound, "gamepads" the browser's polling of the pads, the rest
// what other threads of the page's and the browser's processes do. "frames" is the animation
// frames a second in which the picture changed. Two rows without the program show what the
// browser costs for the game's pace alone: a page that wakes by timers 111 times a second as the
// ticks do, and one that also changes its canvas as often as the demonstration changed its
// picture.
//
// Figures of 24 Dec 2026, headless Chromium (software compositing) on a shared 15-core machine,
// 10 s a state, 2 s after the page was ready, share of one core for the whole browser (points
// over the blank page in brackets):
//   before the browser host slept by timers   blank 0.79, title waiting 8.24 (7.45),
//     demonstration 29.90 (29.11), round end waiting 11.12 (10.33), editor waiting 8.40 (7.61)
//   after                                     blank 0.73, title waiting 1.83 (1.10),
//     demonstration 17.95 (17.22), round end waiting 1.48 (0.75), editor waiting 0.61 (-0.13)
//
// Figures of 1 Jan 2027, the same machine and browser, 10 s a state, 15 s after the page was
// ready; "before" is one run of the build before the browser host waited by timers alone, "now"
// one run of the build since (points over the blank page of the same run in brackets):
//                                 before                     now
//   blank page                     0.06                      0.06
//   game: title waiting            1.01 (0.94)               0.18 (0.12)
//   game: demonstration           18.62 (18.56)              6.45 (6.38)
//   game: a round, nobody steers    -                        1.52 (1.45)
//   game: against the computer    19.60 (19.54)              7.26 (7.20)
//   game: round end waiting        2.87 (2.81)               0.87 (0.81)
//   editor: waiting                0.14 (0.08)               0.18 (0.12)
//   no program: timers             2.26 (2.20)               1.16 (1.10)
//   no program: timers, canvas      -                        6.01 (5.95), 17 frames a second
// Now the demonstration splits into page 2.61, compositor 1.13, display 1.53, other threads
// 1.23, at 16.7 frames a second; against the computer (sound on) into page 2.59, compositor
// 1.36, display 1.54, audio 1.45, other 0.32, at 11 frames a second.
// Of the 12 points saved in play, most was the spin: the page slept by a timer to a quarter of a
// millisecond before each tick's deadline and spun the rest in zero-delay messages, up to a
// millisecond and a quarter a tick. The rest were the pads, which the browser polls 250 times a
// second while a page listens for them (0.85 points while the title waited; the page now listens
// half a second in every four while no pad is connected), and the speaker, which now sleeps when
// a key started it and no note followed.
// What is left is the browser's own cost of the game's pace, not the program's: a round that
// nobody steers (the program's ticks, next to nothing drawn) costs as much as a page without the
// program that wakes by timers as often (1.45 and 1.10 points), and the demonstration as much as
// one that also changes its canvas as often (6.38 and 5.95). The frames are most of it (about 5
// points for 17 frames a second: page, compositor and display), and the picture changes as often
// as the worms move, so the goal of at most 3 points in play lies below what the browser alone
// costs for that; the sound adds about 1.5. The goal of at most 1 point while waiting holds: the
// title 0.12, the round end 0.81 (in another run 1.04, most of it in other threads of the
// page's process after the round), the editor 0.12.
// Measured 5 s after the page was ready instead, the title waiting cost 1.6 points, most of it
// the browser compiling the program again and filling its caches in other threads. Between runs
// on this shared machine the figures move by a point or more (the page without the program:
// 2.20 and 1.10 in the two runs above), so compare rows of one run.
// How the page draws its picture does not change the frames' cost: bench/web_canvas.js.
//
// Figures of 5 Jan 2027, the same machine (busy: other developers' builds and tests ran), one run
// of this build, whose pace wakes the page at most once a display frame, with the build before,
// which woke it for every tick, as the earlier site (points over the blank page in brackets):
//   blank page                         0.11           reference: canvas 17/s   4.67 (4.56)
//   game: title waiting                0.19 (0.08)    game: round end waiting  1.31 (1.20)
//   game: demonstration                3.97 (3.87)    earlier: demonstration   5.36 (5.26)
//   game: a round, nobody steers       1.75 (1.64)    earlier: the same        1.65 (1.55)
//   game: against the computer         4.05 (3.94)    editor: waiting          0.12 (0.01)
//   no program: timers                 0.57 (0.46)    no program: timers, canvas 4.55 (4.44)
// The demonstration costs 0.70 points less than the reference page, which only redraws its
// canvas as often as the worms move; the round end waiting's 1.20 are mostly (0.76) threads of the
// page's process other than its own, which a round end measured alone in a fresh browser does
// not show.
"use strict";
const path = require("path");
const { serve, launch, waitFor, sleep } = require("../tests/web/browser.js");
const { measure, parts } = require("./web_cpu_measure.js");

const site = path.resolve(process.argv[2] || path.join(__dirname, "..", "build-web", "site"));
const seconds = Number(process.argv[3] || 10);
const earlierSite = process.argv[4] && path.resolve(process.argv[4]);
// Measured from this long after the page is ready: in its first seconds the browser compiles the
// program's code again and fills its caches (once a visit), which is not what waiting or play
// costs.
const settleSeconds = 15;

// For comparison: a page without the program that wakes by timers as often as the game's ticks
// (at deadlines 9 ms apart) and changes a 20 x 20 block of a 640 x 480 canvas as often as the
// demonstration changed its picture: what the browser costs for that much alone.
const bareTicks = (framesPerSecond) => `<!DOCTYPE html><canvas width="640" height="480"></canvas><script>
  const context = document.querySelector("canvas").getContext("2d", { alpha: false });
  const block = context.createImageData(20, 20);
  let deadline = performance.now(), ticks = 0, shown = 0;
  window.framesShown = 0;
  const tick = () => {
    deadline += 9;
    if (${framesPerSecond} > 0 && ++ticks * 9 * ${framesPerSecond} >= (shown + 1) * 1000) {
      ++shown;
      requestAnimationFrame(() => {
        block.data.fill(++window.framesShown % 2 ? 255 : 0);
        context.putImageData(block, (20 * window.framesShown) % 620, 0);
      });
    }
    setTimeout(tick, Math.max(0, Math.ceil(deadline - performance.now())));
  };
  tick();
</script>`;

// The reference for play: a page without the program that only redraws a whole 640 x 480 canvas
// 17 times a second, as often as the worms move at 100 %.
const redrawnCanvas = `<!DOCTYPE html><canvas width="640" height="480"></canvas><script>
  const context = document.querySelector("canvas").getContext("2d", { alpha: false });
  const image = context.createImageData(640, 480);
  window.framesShown = 0;
  setInterval(() => requestAnimationFrame(() => {
    image.data.fill(++window.framesShown % 2 ? 255 : 0);
    context.putImageData(image, 0, 0);
  }), 1000 / 17);
</script>`;

const keyWait = (page, what) => waitFor(page, what, () => Module.host.waitingForKey, 60);

(async () => {
  const server = await serve(site);
  const earlierServer = earlierSite && (await serve(earlierSite));
  const browser = await launch();
  const origin = `http://127.0.0.1:${server.address().port}`;
  const earlier = earlierServer && `http://127.0.0.1:${earlierServer.address().port}`;
  let demonstrationFrames = 0;
  const states = [
    ["blank page", (page) => page.goto("about:blank")],
    ["game: title waiting", async (page) => {
      await page.goto(`${origin}/?/K:avoin`);
      await keyWait(page, "the title picture");
    }],
    ["game: demonstration", async (page) => { // the computer steers both worms
      await page.goto(`${origin}/?/K:avoin%20/T:12`);
      await waitFor(page, "the round", () => Module.host.runs.length > 100, 60);
    }],
    ["game: a round, nobody steers", async (page) => { // the worms wait on their start cells
      await page.goto(`${origin}/?/K:avoin%20/A`);
      await keyWait(page, "the title picture");
      await page.keyboard.press("Enter");
      await waitFor(page, "the round", () => Module.host.runs.length > 100, 60);
    }],
    ...(earlier ? [
      ["earlier: demonstration", async (page) => {
        await page.goto(`${earlier}/?/K:avoin%20/T:12`);
        await waitFor(page, "the round", () => Module.host.runs.length > 100, 60);
      }],
      ["earlier: a round, nobody steers", async (page) => {
        await page.goto(`${earlier}/?/K:avoin%20/A`);
        await keyWait(page, "the title picture");
        await page.keyboard.press("Enter");
        await waitFor(page, "the round", () => Module.host.runs.length > 100, 60);
      }],
    ] : []),
    ["game: against the computer", async (page) => { // sound on; the player's worm waits
      await page.goto(`${origin}/?/K:avoin%20/T:2`);
      await keyWait(page, "the title picture");
      await page.keyboard.press("Enter");
      await waitFor(page, "the round", () => Module.host.runs.length > 100, 60);
    }],
    ["game: round end waiting", async (page) => {
      await page.goto(`${origin}/?/K:avoin%20/N:500`);
      await keyWait(page, "the title picture");
      await page.keyboard.press("Enter");
      await waitFor(page, "the round", () => Module.host.runs.length > 10, 60);
      await page.keyboard.press("w");
      await page.keyboard.press("ArrowDown");
      await keyWait(page, "ENTER at the round end");
      await sleep(3000); // the tune
    }],
    ["reference: canvas 17/s", (page) => page.setContent(redrawnCanvas)],
    ["no program: timers", (page) => page.setContent(bareTicks(0))],
    ["no program: timers, canvas", (page) => page.setContent(bareTicks(demonstrationFrames))],
    ["editor: waiting", async (page) => {
      await page.goto(`${origin}/vorpedit.html`);
      await keyWait(page, "the editor");
    }],
    ["blank page again", (page) => page.goto("about:blank")],
  ];
  console.log(`share of one core over ${seconds} s: the whole browser, over the blank page, and its parts; ` +
              "the frames a second in which the picture changed");
  console.log(`${"".padEnd(28)}  whole   over  ${parts.map((p) => p.padStart(Math.max(7, p.length))).join(" ")}  frames`);
  let blank = 0;
  const only = process.env.STATES && process.env.STATES.split(",");
  for (const [name, prepare] of states) {
    if (only && !only.some((word) => name.includes(word))) continue;
    const { whole, shares, framesPerSecond } = await measure(browser, prepare, seconds, settleSeconds);
    if (name === "blank page") blank = whole; // the first: the later rows are over it
    if (name === "game: demonstration") demonstrationFrames = Math.round(framesPerSecond);
    console.log(`${name.padEnd(28)} ${whole.toFixed(2).padStart(6)} ${(whole - blank).toFixed(2).padStart(6)}  ` +
                parts.map((p) => shares[p].toFixed(2).padStart(Math.max(7, p.length))).join(" ") +
                `  ${framesPerSecond.toFixed(1).padStart(6)}`);
  }
  await browser.close();
  server.close();
  if (earlierServer) earlierServer.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
