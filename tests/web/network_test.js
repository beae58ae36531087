// Network play between two pages of the browser version, each in a browser context of its own (its
// own storage, as two devices have), linked through the invitation link and the reply.
//
//   node network_test.js --site build-web/site CASE
// Cases: play (two rounds through the invitation and the reply, the names at the round end, the
// same state on both), failures (malformed and stale codes, a page closed in the middle of a
// round). Run in a network namespace of its own with only loopback (see tests/CMakeLists.txt), so
// the pages' connection can use nothing else. Exit status 0 when the case passes, 77 when there is
// no browser, driver or built site to run.
"use strict";
const fs = require("fs");
const path = require("path");

const options = { site: null, case: null };
for (let i = 2; i < process.argv.length; ++i) {
  if (process.argv[i] === "--site") options.site = path.resolve(process.argv[++i]);
  else options.case = process.argv[i];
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
if (!options.site || !["index.html", "link.js", "vorpelix.wasm"].every((f) => fs.existsSync(path.join(options.site, f))))
  skipped(`the browser version is not built in ${options.site} (./web --build; ./check does it)`);
const web = require("./browser.js");
const { waitFor, waitForCanvas, press, type, storedFile, storeFile, cellPixel, sleep } = web;
const tiles = web.readTiles();

function check(condition, message) {
  if (!condition) throw new Error(`check failed: ${message}`);
}
function log(message) {
  console.log(`[${new Date().toISOString().slice(11, 19)}] ${message}`);
}

// Chromium names its own addresses by mDNS, which nothing answers in the test's private network;
// two devices on one network need no switch.
const webRtcArgs = ["--disable-features=WebRtcHideLocalIpsWithMdns"];

const pages = []; // what each says is printed when a case fails

async function open(context, address) {
  const page = await context.newPage();
  pages.push(page);
  page.on("pageerror", (error) => log(`page error: ${error.message}`));
  await page.setViewport({ width: 900, height: 700 });
  await page.goto(address);
  return page;
}

const headAt = (canvas, [x, y], ...names) => names.some((n) => canvas.hasTile(...cellPixel(x, y), tiles[n]));
const magentaStart = [3, 3], cyanStart = [20, 20];
const linkState = (page) => page.evaluate(() => Module.host.link.state);
const inviteProblem = (page) => page.evaluate(() => {
  const p = document.getElementById("invite-problem");
  return p.hidden ? "" : p.textContent;
});

// A table of five entries with 0 points, which totals of 0 enter: both players are asked a name.
const zeroTable = Buffer.from(" 3             0            ei kukaan\r\n".repeat(5), "latin1");

// The inviting page from the page's control, the friend's page from the invitation link, and the
// reply pasted into the inviting page's field; both at their title pictures.
async function linkPages(browser, origin) {
  const hostContext = await browser.createBrowserContext(), guestContext = await browser.createBrowserContext();
  const host = await open(hostContext, `${origin}/?/K:avoin`);
  const guest = await open(guestContext, `${origin}/`);
  for (const page of [host, guest]) {
    await waitFor(page, "the title picture", () => Module.host.waitingForKey);
    await storeFile(page, "vorpelix.top", zeroTable);
  }
  await Promise.all([host.waitForNavigation(), host.click("#friend")]);
  check(/\?\/K:avoin%20\/Y$/.test(host.url()), `the control asks for network play: ${host.url()}`);
  const invitation = await waitFor(host, "the invitation", () => {
    const field = document.getElementById("invite-code");
    return !field.hidden && /#liity=/.test(field.value) && field.value;
  });
  log(`the invitation: ${invitation.length} characters`);
  check(invitation.startsWith(`${origin}/index.html#liity=`) || invitation.startsWith(`${origin}/#liity=`),
        `the invitation is a link to the game's page: ${invitation.slice(0, 60)}`);
  await guest.goto(invitation);
  const reply = await waitFor(guest, "the reply", () => {
    const field = document.getElementById("invite-code");
    return !field.hidden && /#vastaus=/.test(field.value) && field.value;
  });
  log(`the reply: ${reply.length} characters`);
  return { host, guest, hostContext, guestContext, invitation, reply };
}

async function paste(page, text) {
  await page.$eval("#invite-reply-text", (field) => { field.value = ""; });
  await page.type("#invite-reply-text", text);
  await page.click("#invite-connect");
}

// Round `round` from its title picture, which takes a key once the round is agreed (a key before
// that goes nowhere).
async function startRound(pages, round) {
  for (const page of pages) {
    await waitFor(page, `the round ${round} agreed`, (n) =>
                  Module.host.warnings.filter((w) => / the round on /.test(w)).length === n, 30, round);
    await press(page, "Enter");
  }
  for (const page of pages)
    await waitForCanvas(page, "both worms on their start cells", (c) =>
      headAt(c, magentaStart, "tileMagentaHeadLeft", "tileMagentaHeadRight") &&
      headAt(c, cyanStart, "tileCyanHeadLeft", "tileCyanHeadRight"));
}

// The last state check each page sent (kind 6: the tick, then the hash), as the link carried it.
const lastCheck = (page, way) => page.evaluate((w) => {
  const checks = Module.host.link.trace[w].filter((m) => m[0] === 6 && m.length === 13);
  return checks.length ? Array.from(checks[checks.length - 1]).join(",") : "";
}, way);

async function playCase(browser, origin) {
  const { host, guest, reply } = await linkPages(browser, origin);
  // The reply comes back by chat a while later: longer than the inviting page gives the two to
  // connect once it has the reply, which the friend's page must not take as its own limit.
  await sleep(25000);
  check(await linkState(guest) === "waiting" && !(await guest.evaluate(() => Module.host.ended)),
        "the friend's page waits for its reply to be taken");
  await paste(host, reply);
  for (const page of [host, guest]) await waitFor(page, "the link", () => Module.host.link.state === "connected", 30);
  check(await host.$eval("#invite", (p) => p.hidden) && await guest.$eval("#invite", (p) => p.hidden),
        "the invitation's panel goes once the two are linked");

  for (let round = 1; round <= 2; ++round) {
    await startRound([host, guest], round);
    log(`round ${round} on both pages`);
    // Each player steers their own worm with the same keys: magenta up from (3, 3), cyan down.
    await press(host, "w");
    await press(guest, "z");
    for (const page of [host, guest])
      await waitForCanvas(page, "both dead heads on the round end", (c) => c.hasTile(100, 60, tiles.tileDeadHead) &&
                          c.hasTile(100, 140, tiles.tileDeadHead), 30);
    // The table of totals of 0 takes both worms each round: the magenta worm's name is typed on
    // the inviting page, the cyan worm's on the friend's once its prompt shows.
    {
      await sleep(500);
      const before = await guest.evaluate(() => Module.host.link.trace.receivedCount);
      await type(host, "Pätkä");
      await press(host, "Enter");
      await waitFor(guest, "the magenta worm's name on the friend's page", (since) => {
        const trace = Module.host.link.trace;
        return trace.received.slice(since - trace.receivedCount).some((m) => m[0] === 7) &&
          Module.host.link.received.length === 0;
      }, 20, before);
      await sleep(500);
      await type(guest, "Lierola");
      await press(guest, "Enter");
      // Each page writes its own table, with the same two entries.
      for (const page of round === 1 ? [host, guest] : []) {
        let table = "";
        for (const end = Date.now() + 20000; !table.includes("Lierola") && Date.now() < end; await sleep(100))
          table = ((await storedFile(page, "vorpelix.top")) || Buffer.alloc(0)).toString("latin1").replace(/\r/g, "");
        check(/^ 1 +0 +P\x84tk\x84$/m.test(table) && /^ 2 +0 +Lierola$/m.test(table), `both names in each table: ${JSON.stringify(table)}`);
      }
    }
    // Both pages ended the round in the same state: what each sent last is what the other got.
    const hostSent = await lastCheck(host, "sent"), guestSent = await lastCheck(guest, "sent");
    check(hostSent !== "" && hostSent === guestSent, `the same last state hash on both: ${hostSent} / ${guestSent}`);
    check(await lastCheck(guest, "received") === hostSent, "the friend's page got the inviting page's last hash");
    await sleep(300);
    for (const page of [host, guest]) await press(page, "Enter");
  }
  await startRound([host, guest], 3);
  // ESC on one page ends the game on both.
  await press(guest, "Escape");
  for (const page of [host, guest]) {
    const ended = await waitFor(page, "the end of the game", () => Module.host.ended, 20);
    check(ended.status === 0, `ESC ends the game on both pages: ${JSON.stringify(ended)}`);
  }
}

async function failuresCase(browser, origin) {
  // A malformed invitation: the friend's page says why, in the page's words, and the program ends.
  const context = await browser.createBrowserContext();
  const bad = await open(context, `${origin}/#liity=eikoodi`);
  const ended = await waitFor(bad, "the end of a malformed invitation", () => Module.host.ended, 20);
  check(ended.status === 1 && /invitation/.test(ended.message), `the program says why: ${JSON.stringify(ended)}`);
  check(/Kutsulinkki ei kelpaa/.test(await inviteProblem(bad)), "the page says why in its language");
  await context.close();

  // Malformed and stale replies on the inviting page: it says why and goes on waiting.
  const first = await linkPages(browser, origin);
  const { host, guest } = first;
  for (const [text, expected] of [["", /tyhjä/], ["vastaus=%%%", /ei kelpaa/], [first.invitation, /kutsu eikä vastaus/]]) {
    await paste(host, text || " ");
    await waitFor(host, `the answer to ${text.slice(0, 20)}`, (e) => {
      const p = document.getElementById("invite-problem");
      return !p.hidden && new RegExp(e).test(p.textContent);
    }, 10, expected.source);
    check(await linkState(host) === "waiting", "the inviting page waits on");
  }
  // A reply to an older invitation: the inviting page was loaded again since.
  const staleReply = first.reply;
  await host.reload();
  await waitFor(host, "a new invitation", () => /#liity=/.test(document.getElementById("invite-code").value));
  await paste(host, staleReply);
  await waitFor(host, "the stale reply refused", () => /vanhaan kutsuun/.test(document.getElementById("invite-problem").textContent));
  check(await linkState(host) === "waiting", "the inviting page waits on after a stale reply");

  // The friend answers the new invitation; in the middle of a round their page is closed.
  await guest.goto(await host.$eval("#invite-code", (f) => f.value));
  const reply = await waitFor(guest, "the new reply", () => /#vastaus=/.test(document.getElementById("invite-code").value) &&
                              document.getElementById("invite-code").value);
  await paste(host, reply);
  for (const page of [host, guest]) await waitFor(page, "the link", () => Module.host.link.state === "connected", 30);
  await startRound([host, guest], 1);
  await sleep(300);
  await guest.close();
  const gone = await waitFor(host, "the end after the friend's page closed", () => Module.host.ended, 20);
  log(`the inviting page: ${gone.message}`);
  check(gone.status === 1 && /the other player is gone/.test(gone.message), `the page says the other is gone: ${gone.message}`);
  check(/sulki/.test(await inviteProblem(host)), `the page says why in its language: ${await inviteProblem(host)}`);
}

const cases = { play: playCase, failures: failuresCase };

(async () => {
  if (!cases[options.case]) throw new Error(`no case ${options.case}; cases: ${Object.keys(cases).join(" ")}`);
  const server = await web.serve(options.site);
  const browser = await web.launch(webRtcArgs);
  try {
    await cases[options.case](browser, `http://127.0.0.1:${server.address().port}`);
    log(`${options.case}: passed`);
  } catch (error) {
    for (const page of pages.filter((p) => !p.isClosed())) {
      const said = await page.evaluate(() => ({ warnings: Module.host.warnings, ended: Module.host.ended,
                                                link: Module.host.link.state })).catch(() => null);
      log(`${page.url().slice(0, 50)}: ${JSON.stringify(said)}`);
      if (process.env.SHOTS) await page.screenshot({ path: `${process.env.SHOTS}/failed-${pages.indexOf(page)}.png` });
    }
    throw error;
  } finally {
    await browser.close();
    server.close();
  }
})().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
