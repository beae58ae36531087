// What the browser's processor benchmarks share: the processor time of every thread of headless
// Chromium's processes, split among the browser's parts (see web_cpu.js), over a measured time
// in a fresh page.
"use strict";
const fs = require("fs");
const { sleep } = require("../tests/web/browser.js");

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

// Where a thread's time goes in the split: its process's type and its name.
function part(type, thread) {
  if (/^Audio/.test(thread)) return "audio";
  if (type === "renderer") return thread === "chromium" ? "page" : thread === "Compositor" ? "compositor" : "renderer, other";
  if (type === "gpu-process") return "display";
  if (type === "browser" && thread === "Gamepad polling") return "gamepads";
  return "browser, other";
}
const parts = ["page", "compositor", "display", "audio", "gamepads", "renderer, other", "browser, other"];

// Nanoseconds on a processor of every thread of the browser's processes, by thread.
function cpuNanoseconds(root) {
  const threads = new Map();
  for (const pid of processTree(root)) {
    try {
      const type = (/--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, "utf8")) || [, "browser"])[1];
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        const thread = fs.readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").trim();
        const used = Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0]);
        threads.set(task, { part: part(type, thread), used });
      }
    } catch (error) {}
  }
  return threads;
}

// The whole browser's share of one core over `seconds`, measured `settleSeconds` after `prepare`
// made the page ready, the share of each part, and the frames a second in which the picture
// changed.
async function measure(browser, prepare, seconds, settleSeconds) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await prepare(page);
  await sleep(settleSeconds * 1000);
  const frames = () => page.evaluate(() => (window.Module ? Module.host.framesShown : window.framesShown) || 0);
  const root = browser.process().pid;
  const before = cpuNanoseconds(root), start = process.hrtime.bigint(), framesBefore = await frames();
  await sleep(seconds * 1000);
  const after = cpuNanoseconds(root), wall = Number(process.hrtime.bigint() - start);
  const framesPerSecond = ((await frames()) - framesBefore) / (wall / 1e9);
  await page.close();
  await context.close();
  const shares = Object.fromEntries(parts.map((p) => [p, 0]));
  for (const [task, { part, used }] of after) shares[part] += ((used - (before.has(task) ? before.get(task).used : 0)) / wall) * 100;
  return { whole: Object.values(shares).reduce((a, b) => a + b, 0), shares, framesPerSecond };
}

module.exports = { measure, parts };
