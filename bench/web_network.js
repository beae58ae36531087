// The key latency of network play between two pages of the browser version, each in a browser
// context of its own in one headless Chromium, linked through the invitation and the reply:
// one round at /N:100 in which each page presses a steering key every PRESS_MS (default 100 ms;
// the key of the way its worm goes already), for PRESSES presses each (default 40); presses after
// the round's end are not found. For every press it finds, by the messages on the link (their
// times on the machine's one clock), when the other page had the keys message that carries it,
// and when each page began the tick in which the press counts (the tick whose own keys message,
// input delay ticks on, it sent then); beside it the limit the lockstep promises, input delay + 1
// tick. Prints the median, 90th percentile and maximum of each, over the presses found.
//   tests/web/private-network node bench/web_network.js [SITE] [PRESSES] [PRESS_MS]
// (SITE defaults to build-web/site; the private network is what the tests use: the pages meet
// on a virtual interface of a namespace of their own, nothing leaves the machine.)
//
// Three runs (2027-01-05, the whole headless Chromium on the shared 15-core machine at a load
// average of about 16 to 25; round trip 2 to 5 ms, input delay 3 ticks, so the limit is 36 ms;
// 26 presses found on each page of a run, the rest came after both worms had reached the walls):
//                      keys at the other page    tick begun, own page    tick begun, other page
//   run  presses on    median  p90   max         median  p90   max       median  p90   max
//   1    inviting       8.1   14.3  16.0         24.2   30.6  31.7       23.5   32.2  34.9
//   1    friend's       7.9   14.8  16.0         24.9   31.0  32.3       34.4   45.0  46.7
//   2    inviting       9.1   15.9  16.6         25.4   32.0  32.5       35.7   43.9  46.1
//   2    friend's       8.7   13.9  14.8         24.2   29.9  31.8       25.3   32.4  34.5
//   3    inviting       8.7   15.0  17.2         24.9   31.0  33.5       35.3   41.2  44.1
//   3    friend's       9.8   15.9  17.0         25.7   32.0  33.0       30.0   38.6  39.7
// (milliseconds after the key press). In each run one page's ticks ran about a tick behind the
// other's, and there a press counted up to 11 ms after the limit.
"use strict";
const path = require("path");
const web = require(path.join(__dirname, "..", "tests", "web", "browser.js"));
const { waitFor, press, sleep } = web;

const site = path.resolve(process.argv[2] || path.join(__dirname, "..", "build-web", "site"));
const presses = Number(process.argv[3] || 40), pressMs = Number(process.argv[4] || 100);
const tickMs = 9; // at /N:100

// Every message each way with the time it went or came (timeOrigin + now: the clock that the
// pages of one browser share), and every key press with its time.
function record() {
  const link = Module.host.link, clock = () => performance.timeOrigin + performance.now();
  window.benchLog = { sent: [], received: [], presses: [] };
  const send = link.send;
  link.send = (bytes, reliable) => {
    if (link.state === "connected") window.benchLog.sent.push([clock(), Array.from(bytes)]);
    send(bytes, reliable);
  };
  const steering = ["w", "a", "d", "z", "ArrowUp", "ArrowLeft", "ArrowRight", "ArrowDown"];
  window.addEventListener("keydown", (event) => steering.includes(event.key) && window.benchLog.presses.push(clock()), true);
  const watch = setInterval(() => {
    if (!link.channels) return;
    clearInterval(watch);
    for (const channel of Object.values(link.channels)) {
      const take = channel.onmessage;
      channel.onmessage = (message) => {
        window.benchLog.received.push([clock(), Array.from(new Uint8Array(message.data))]);
        take(message);
      };
    }
  }, 1);
}

// A keys message (kind 5): its tick and how many of its four reads hold a direction.
const keysOf = (bytes) => bytes[0] === 5 && bytes.length === 9 &&
  { tick: bytes[1] | (bytes[2] << 8) | (bytes[3] << 16) | (bytes[4] << 24), pressed: bytes.slice(5).filter((d) => d).length };

function quantiles(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return sorted.length ? `${at(0.5).toFixed(1)} ms median, ${at(0.9).toFixed(1)} ms p90, ` +
    `${sorted[sorted.length - 1].toFixed(1)} ms max` : "none";
}

// For each press of `from`: when `to` had its keys, when each began the tick in which it counts.
function latencies(from, to, delay) {
  const own = from.sent.map(([t, b]) => [t, keysOf(b)]).filter(([, k]) => k);
  const came = to.received.map(([t, b]) => [t, keysOf(b)]).filter(([, k]) => k);
  const begun = (log, tick) => {
    const found = log.sent.map(([t, b]) => [t, keysOf(b)]).find(([, k]) => k && k.tick === tick + delay);
    return found && found[0];
  };
  const out = { arrived: [], ownTick: [], otherTick: [] };
  // Each press is one of the directions read, in order: two presses in one tick share its message.
  const left = own.map(([, k]) => k.pressed);
  for (const at of from.presses) {
    const index = own.findIndex(([t], i) => t >= at && left[i] > 0);
    if (index < 0) continue;
    --left[index];
    const stamped = own[index];
    const tick = stamped[1].tick, there = came.find(([, k]) => k.tick === tick);
    const ownBegun = begun(from, tick), otherBegun = begun(to, tick);
    if (!there || !ownBegun || !otherBegun) continue;
    out.arrived.push(there[0] - at);
    out.ownTick.push(ownBegun - at);
    out.otherTick.push(otherBegun - at);
  }
  return out;
}

(async () => {
  const server = await web.serve(site);
  const browser = await web.launch(["--disable-features=WebRtcHideLocalIpsWithMdns"]);
  try {
    const origin = `http://127.0.0.1:${server.address().port}`;
    const host = await (await browser.createBrowserContext()).newPage();
    const guest = await (await browser.createBrowserContext()).newPage();
    await host.goto(`${origin}/?/K:avoin%20/Y%20/A`);
    const invitation = await waitFor(host, "the invitation", () => /#liity=/.test(document.getElementById("invite-code").value) &&
                                     document.getElementById("invite-code").value);
    await host.evaluate(record);
    await guest.goto(invitation);
    await guest.evaluate(record);
    const reply = await waitFor(guest, "the reply", () => /#vastaus=/.test(document.getElementById("invite-code").value) &&
                                document.getElementById("invite-code").value);
    await host.evaluate((r) => Module.host.link.takeReply(r), reply);
    for (const page of [host, guest]) {
      await waitFor(page, "the round", () => Module.host.warnings.some((w) => / the round on /.test(w)), 30);
      await press(page, "Enter");
    }
    const said = await host.evaluate(() => Module.host.warnings.find((w) => / the round on /.test(w)));
    const delay = Number(/input delay (\d+) ticks/.exec(said)[1]);
    // The ticks run once both have left their title pictures.
    for (const page of [host, guest])
      await waitFor(page, "the ticks", () => window.benchLog.sent.filter(([, b]) => b[0] === 5).length > 30, 30);
    // Along each worm's way, which the first press sets: magenta right from the top left, cyan
    // left from the bottom right, until they reach the walls.
    for (let i = 0; i < presses; ++i) {
      await Promise.all([press(host, "d"), press(guest, "ArrowLeft")]);
      await sleep(pressMs);
      if (await host.evaluate(() => Module.host.ended)) break;
    }
    await sleep(500);
    const logs = await Promise.all([host, guest].map((p) => p.evaluate(() => window.benchLog)));
    console.log(`${said.replace(/^vorpelix: /, "")}; a tick is ${tickMs} ms, so the limit is ${(delay + 1) * tickMs} ms`);
    for (const [name, from, to] of [["inviting page", logs[0], logs[1]], ["friend's page", logs[1], logs[0]]]) {
      const found = latencies(from, to, delay);
      console.log(`presses on the ${name}: ${found.arrived.length} of ${from.presses.length} found`);
      console.log(`  its keys at the other page:        ${quantiles(found.arrived)}`);
      console.log(`  the tick they count in, own page:  ${quantiles(found.ownTick)}`);
      console.log(`  the tick they count in, other one: ${quantiles(found.otherTick)}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
})().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
