// The processor time of the whole browser (every process of headless Chromium) while the
// browser version plays and waits, side by side with a blank page in the same run. Each state
// runs alone in a fresh page; its CPU time over the measured wall time is printed as a share
// of one core, and the difference from the blank page measured first (a blank page again at the
// end shows how much the figures drift within the run).
//   node bench/web_cpu.js [build-web/site] [seconds]     (default: 10 s a state)
//
// Figures of 24 Dec 2026, headless Chromium (software compositing) on a shared 15-core machine,
// 10 s a state, share of one core for the whole browser (points over the blank page in brackets):
//   before the browser host slept by timers   blank 0.79, title waiting 8.24 (7.45),
//     demonstration 29.90 (29.11), round end waiting 11.12 (10.33), editor waiting 8.40 (7.61)
//   after                                     blank 0.73, title waiting 1.83 (1.10),
//     demonstration 17.95 (17.22), round end waiting 1.48 (0.75), editor waiting 0.61 (-0.13)
// Of the demonstration's time, about 1.5 points are the browser's own gamepad polling (while a
// page uses the Gamepad API), 3-4 the compositor, the rest the page's main thread: ~111 ticks a
// second, each a timer wake-up and a spin of under a millisecond that keeps every tick its length
// (bench/web_pacing.js: median 1.0000 of the nominal tick at 20 %, 100 % and 500 %). Timers alone
// measured about 13 % but let the median tick drift to 1.03 (100 %) and 1.17 (500 %).
"use strict";
const fs = require("fs");
const path = require("path");
const { serve, launch, waitFor, sleep } = require("../tests/web/browser.js");

const site = path.resolve(process.argv[2] || path.join(__dirname, "..", "build-web", "site"));
const seconds = Number(process.argv[3] || 10);

// The browser's processes: the one puppeteer started and all below it.
function processTree(root) {
  const children = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch (error) {} // gone meanwhile
  }
  const tree = [];
  for (const queue = [root]; queue.length > 0;) {
    const pid = queue.pop();
    tree.push(pid);
    queue.push(...(children.get(pid) || []));
  }
  return tree;
}

// Nanoseconds on a processor, summed over every thread of the browser's processes.
function cpuNanoseconds(root) {
  let sum = 0;
  for (const pid of processTree(root)) {
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`))
        sum += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0]);
    } catch (error) {}
  }
  return sum;
}

async function measure(browser, prepare) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await prepare(page);
  await sleep(2000); // settle
  const root = browser.process().pid;
  const before = cpuNanoseconds(root), start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const used = cpuNanoseconds(root) - before, wall = Number(process.hrtime.bigint() - start);
  await context.close();
  return (used / wall) * 100;
}

const keyWait = (page, what) => waitFor(page, what, () => Module.host.waitingForKey, 60);

(async () => {
  const server = await serve(site);
  const browser = await launch();
  const origin = `http://127.0.0.1:${server.address().port}`;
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
    ["editor: waiting", async (page) => {
      await page.goto(`${origin}/vorpedit.html`);
      await keyWait(page, "the editor");
    }],
    ["blank page again", (page) => page.goto("about:blank")],
  ];
  console.log(`whole browser, share of one core over ${seconds} s     over the blank page`);
  let blank = 0;
  for (const [name, prepare] of states) {
    const share = await measure(browser, prepare);
    if (name === "blank page") blank = share; // the first: the later rows are over it
    console.log(`${name.padEnd(28)} ${share.toFixed(2).padStart(6)} %   ${(share - blank).toFixed(2).padStart(6)}`);
  }
  await browser.close();
  server.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
