// The tick length of the browser version in headless Chromium: 10 s of play at 20 %, 100 % and
// 500 % (with /A, so that every tick ends with its wait), rounds following each other with
// ENTER at the title. Nobody steers, so the worms wait on their start cells and the round goes on
// as long as needed. Prints the median, p10, p90 and mean tick length over the nominal one.
//   node bench/web_pacing.js [build-web/site] [seconds]
"use strict";
const path = require("path");
const { serve, launch, waitFor, sleep } = require("../tests/web/browser.js");

const site = path.resolve(process.argv[2] || path.join(__dirname, "..", "build-web", "site"));
const playSeconds = Number(process.argv[3] || 10);
const passMicroseconds = 0.2;

// Tick lengths: the time between the starts of two runs of a round's tick wait that follow each
// other (the page records each run's start and the passes of the run before).
function tickLengths(runs, nominal) {
  const lengths = [];
  for (let i = 1; i + 1 < runs.length; ++i) {
    const passes = runs[i][1];
    const isTick = passes !== 50000 && Math.abs(passes * passMicroseconds / nominal - 1) < 0.2;
    if (isTick && runs[i + 1][1] === passes) lengths.push((runs[i][0] - runs[i - 1][0]) * 1000);
  }
  return lengths;
}

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function measure(browser, origin, speed) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(`${origin}/?/A%20/N:${speed}`);
  const nominal = 9000 / (speed / 100);
  let lengths = [];
  await waitFor(page, "the title picture", () => Module.host.waitingForKey, 60);
  await page.keyboard.press("Enter");
  while (lengths.reduce((a, b) => a + b, 0) < playSeconds * 1e6) {
    await sleep(500);
    lengths = tickLengths(await page.evaluate(() => Module.host.runs), nominal);
  }
  const runs = await page.evaluate(() => Module.host.runs);
  const calibrated = runs[runs.length - 1][1] * passMicroseconds / nominal;
  lengths.sort((a, b) => a - b);
  const mean = lengths.reduce((a, b) => a + b, 0) / lengths.length;
  await context.close();
  return { speed, ticks: lengths.length, median: quantile(lengths, 0.5) / nominal,
           p10: quantile(lengths, 0.1) / nominal, p90: quantile(lengths, 0.9) / nominal, mean: mean / nominal, calibrated };
}

(async () => {
  const server = await serve(site);
  const browser = await launch();
  const origin = `http://127.0.0.1:${server.address().port}`;
  console.log("speed  ticks  median    p10     p90     mean   wait   (over the nominal tick length)");
  const speeds = (process.env.SPEEDS || "20,100,500").split(",").map(Number);
  for (const speed of speeds) {
    const r = await measure(browser, origin, speed);
    console.log(`${String(r.speed).padStart(4)} % ${String(r.ticks).padStart(6)}  ${r.median.toFixed(4)}  ` +
                `${r.p10.toFixed(4)}  ${r.p90.toFixed(4)}  ${r.mean.toFixed(4)}  ${r.calibrated.toFixed(4)}`);
  }
  await browser.close();
  server.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
