// The tick length of the browser version in headless Chromium: 10 s of play at 20 %, 100 % and
// 500 % (with /A, so that every tick ends with its wait), rounds following each other with
// ENTER at the title. Nobody steers, so the worms wait on their start cells and the round goes on
// as long as needed. Prints the median, p10, p90 and mean tick length over the nominal one, and
// what a player sees of the pace: the mean tick over each second's worth of ticks that follow
// each other (its fastest and slowest second over the nominal), and how far each tick starts
// behind the round's timeline of nominal ticks (milliseconds over the least lag of the round).
//   node bench/web_pacing.js [build-web/site] [seconds]
//
// Figures of 1 Jan 2027, headless Chromium on the shared 15-core machine, 10 s a speed, one run
// each, the same build with the page's two ways of waiting:
//                      one tick: median   p10     p90   | a second: fastest slowest | lag: median p99  max (ms)
//   timer, then a spin (a zero-delay message loop up to the deadline):
//     20 %                      1.0000  0.9978  1.0022  |          0.9984  1.0005  |      0.00  0.50  1.60
//     100 %                     1.0000  0.9889  1.0111  |          0.9967  1.0032  |      0.00  0.90  3.30
//     500 %                     1.0000  0.9444  1.0556  |          0.9924  1.0077  |      0.10  2.70  7.70
//   timers alone (now; about 10 points of a core less, bench/web_cpu.js):
//     20 %                      1.0067  0.9844  1.0111  |          0.9942  1.0046  |      0.70  2.70  6.70
//     100 %                     1.0111  0.9111  1.0444  |          0.9989  1.0010  |      0.70  1.50  2.30
//     500 %                     1.1667  0.6111  1.2222  |          0.9952  1.0057  |      0.70  1.30  6.20
// Browser timers count whole milliseconds, so with timers alone a single tick is up to a
// millisecond long or short: at 500 % the 1.8 ms ticks come as about 2.1 and 1.1 ms, and their
// median is 1.17 of the nominal. The player does not see single ticks: the picture changes at
// most once a display frame (16.7 ms at 60 Hz, nine ticks at 500 %), and the ticks keep to
// their timeline, lagging it by 0.7 ms in the median. What the player sees, the rate over any
// second, stays within 0.6 % of the nominal at every speed, as with the spin.
//
// Figures of 5 Jan 2027, the same machine while busy, one run each of the build whose pace wakes
// the page at most once a display frame (16.7 ms) and of the build before (timers alone):
//                      one tick: median   p10     p90   | a second: fastest slowest | five s: fastest slowest | lag: median p99  max (ms)
//   once a frame:
//     20 %                      1.0067  0.9844  1.0111  |          0.9948  1.0051  |        0.9990  1.0005  |      0.60  2.70  5.80
//     100 %                     1.7889  0.0000  1.9222  |          0.9818  1.0170  |        0.9967  1.0019  |      8.10 16.90 18.90
//     500 %                     0.0000  0.0000  8.5000  |          0.9829  1.0202  |        0.9970  1.0037  |      8.30 17.30 21.60
//   every tick (before):
//     20 %                      1.0067  0.9844  1.0267  |          0.9919  1.0065  |        0.9985  1.0008  |      0.60  4.40  8.20
//     100 %                     1.0222  0.9111  1.0444  |          0.9944  1.0053  |        0.9990  1.0010  |      0.60  4.00  6.00
//     500 %                     1.1667  0.6111  1.2222  |          0.9913  1.0091  |        0.9982  1.0013  |      0.70  3.00  9.30
// Once a frame, the ticks due come together (a tick length of 0 is one that followed another at
// once), each up to a frame behind the timeline (p99 under a frame plus 5 ms), and a second's
// worth of them lasts up to a frame more or less than a second: 1.8 % at 100 % and 500 %. Over
// five seconds they keep the nominal rate within 0.4 %. A frame shows the same ticks either way:
// those due by its time.
"use strict";
const path = require("path");
const { serve, launch, waitFor, sleep } = require("../tests/web/browser.js");

const site = path.resolve(process.argv[2] || path.join(__dirname, "..", "build-web", "site"));
const playSeconds = Number(process.argv[3] || 10);
const passMicroseconds = 0.2;

// The ticks of the rounds: the starts of the runs of a round's tick wait that follow each other,
// in microseconds (the page records each run's start and the passes of the run before), in
// stretches of ticks that follow each other without a break.
function tickStretches(runs, nominal) {
  const stretches = [];
  let stretch = [];
  for (let i = 1; i + 1 < runs.length; ++i) {
    const passes = runs[i][1];
    const isTick = passes !== 50000 && Math.abs(passes * passMicroseconds / nominal - 1) < 0.2;
    if (isTick && runs[i + 1][1] === passes) {
      if (stretch.length === 0) stretch.push(runs[i - 1][0] * 1000);
      stretch.push(runs[i][0] * 1000);
    } else if (stretch.length > 0) {
      stretches.push(stretch);
      stretch = [];
    }
  }
  if (stretch.length > 0) stretches.push(stretch);
  return stretches;
}

// Tick lengths: the time between the starts of two ticks that follow each other.
function tickLengths(stretches) {
  return stretches.flatMap((starts) => starts.slice(1).map((start, i) => start - starts[i]));
}

// What a player sees of the pace: the ticks per second, as the mean tick length over each run of
// a second's worth of ticks (over the nominal length), and how far the ticks lag behind their
// own timeline of nominal ticks (in milliseconds over the least lag of the stretch).
function perceived(stretches, nominal) {
  const perSecond = Math.round(1e6 / nominal), seconds = [], fives = [], lags = [];
  for (const starts of stretches) {
    for (let i = 0; i + perSecond < starts.length; ++i)
      seconds.push((starts[i + perSecond] - starts[i]) / perSecond / nominal);
    for (let i = 0; i + 5 * perSecond < starts.length; ++i)
      fives.push((starts[i + 5 * perSecond] - starts[i]) / (5 * perSecond) / nominal);
    const lag = starts.map((start, i) => start - starts[0] - i * nominal), least = Math.min(...lag);
    lags.push(...lag.map((l) => (l - least) / 1000));
  }
  return { seconds: seconds.sort((a, b) => a - b), fives: fives.sort((a, b) => a - b), lags: lags.sort((a, b) => a - b) };
}

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function measure(browser, origin, speed) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(`${origin}/?/A%20/N:${speed}`);
  const nominal = 9000 / (speed / 100);
  let runs = [], lengths = [];
  await waitFor(page, "the title picture", () => Module.host.waitingForKey, 60);
  await page.keyboard.press("Enter");
  while (lengths.reduce((a, b) => a + b, 0) < playSeconds * 1e6) {
    await sleep(500);
    runs = await page.evaluate(() => Module.host.runs);
    lengths = tickLengths(tickStretches(runs, nominal));
  }
  const calibrated = runs[runs.length - 1][1] * passMicroseconds / nominal;
  const { seconds, fives, lags } = perceived(tickStretches(runs, nominal), nominal);
  lengths.sort((a, b) => a - b);
  const mean = lengths.reduce((a, b) => a + b, 0) / lengths.length;
  await context.close();
  return { speed, ticks: lengths.length, median: quantile(lengths, 0.5) / nominal,
           p10: quantile(lengths, 0.1) / nominal, p90: quantile(lengths, 0.9) / nominal, mean: mean / nominal, calibrated,
           slowestSecond: seconds[seconds.length - 1], fastestSecond: seconds[0],
           slowestFive: fives[fives.length - 1], fastestFive: fives[0],
           lag50: quantile(lags, 0.5), lag99: quantile(lags, 0.99), lagMax: lags[lags.length - 1] };
}

(async () => {
  const server = await serve(site);
  const browser = await launch();
  const origin = `http://127.0.0.1:${server.address().port}`;
  console.log("                    one tick over the nominal      a second's ticks  five seconds'     " +
              "lag behind the timeline");
  console.log("speed  ticks  median    p10     p90     mean   wait   fastest slowest  fastest slowest    " +
              "median  p99    max (ms)");
  const speeds = (process.env.SPEEDS || "20,100,500").split(",").map(Number);
  const f = (x) => x.toFixed(4);
  for (const speed of speeds) {
    const r = await measure(browser, origin, speed);
    console.log(`${String(r.speed).padStart(4)} % ${String(r.ticks).padStart(6)}  ${f(r.median)}  ${f(r.p10)}  ` +
                `${f(r.p90)}  ${f(r.mean)}  ${f(r.calibrated)}  ${f(r.fastestSecond)}  ${f(r.slowestSecond)}  ` +
                `${f(r.fastestFive)}  ${f(r.slowestFive)}   ` +
                `${r.lag50.toFixed(2)}  ${r.lag99.toFixed(2)}  ${r.lagMax.toFixed(2)}`);
  }
  await browser.close();
  server.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
