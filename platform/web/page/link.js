// Network play between two browsers: the link of platform.h over WebRTC data channels, and the
// invitation that makes it without a server of ours. The inviting page (/Y) shows a link
// index.html#liity=CODE holding its offer and gathered candidates; the friend's page opened by it
// answers with index.html#vastaus=CODE, which the inviting player pastes into the page's field.
// A reliable, ordered channel carries the session's messages, an unordered one without resends
// the extra copies of keys, so that the session sees what the desktop's ENet link gives it.
// STUN/TURN servers for play across the internet come from the site's network.json.
// The program (platform/web/network.cpp) reaches this as Module.host.link.
"use strict";

(function () {
  const host = Module.host;
  const heldLimit = 4096;         // as platform.h's linkHeldLimit: more held is a flood
  const gatherMilliseconds = 5000; // the candidates gathered by then go into the code
  // After the inviting page takes the reply, the channels open by then or never. The joining page
  // waits as long as its player likes for the reply to be taken (ESC gives up); a connection that
  // fails meanwhile says so.
  const connectMilliseconds = 20000;
  const traceLimit = 64;

  const say = host.say; // the catalogues' page texts, in the page's language
  // Why, for the program, which says it in its own words (network.cpp).
  const because = { malformed: "malformed", noWebRtc: "noWebRtc", noConnection: "noConnection",
                    closed: "closed", flood: "flood" };

  const link = {
    state: "closed",  // as LinkState: closed, waiting, connected, gone
    goneReason: "",
    received: [],     // Uint8Array messages not yet taken
    waiters: [],      // the program waiting for a message
    trace: { sent: [], received: [], receivedCount: 0 }, // the last messages each way, for the tests
    connection: null,
    channels: null,
    offerId: "",
    keepAlive: null,
    lastSentAt: 0,
    keeper: 0,
  };
  host.link = link;

  // ---- codes: JSON, deflated, in base64url

  function toBase64Url(bytes) {
    let binary = "";
    for (const b of bytes) binary += String.fromCharCode(b);
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]+$/.test(text)) throw new Error("not base64url");
    const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }
  async function streamed(bytes, transform) {
    const stream = new Blob([bytes]).stream().pipeThrough(transform);
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }
  async function pack(record) {
    const json = new TextEncoder().encode(JSON.stringify(record));
    return toBase64Url(await streamed(json, new CompressionStream("deflate-raw")));
  }
  // The record of a code, or null when it is none of ours.
  async function unpack(code) {
    try {
      const json = await streamed(fromBase64Url(code), new DecompressionStream("deflate-raw"));
      const record = JSON.parse(new TextDecoder().decode(json));
      const fine = record && (record.kind === "offer" || record.kind === "answer") &&
        typeof record.id === "string" && typeof record.sdp === "string" && /^v=0\r?\n/.test(record.sdp);
      return fine ? record : null;
    } catch (error) {
      return null;
    }
  }
  // A code as pasted: the whole link, its fragment, or the code alone.
  function codeIn(text) {
    const trimmed = text.trim();
    const found = /#?(?:liity|vastaus)=([^\s&#]*)/.exec(trimmed);
    return found ? found[1] : trimmed;
  }
  const pageAddress = () => location.origin + location.pathname;

  // ---- the panel that shows the codes

  const panel = document.getElementById("invite");
  const panelText = document.getElementById("invite-text");
  const codeField = document.getElementById("invite-code");
  const copyButton = document.getElementById("invite-copy");
  const replyForm = document.getElementById("invite-reply");
  const replyField = document.getElementById("invite-reply-text");
  const problem = document.getElementById("invite-problem");

  function showPanel(text, code, askReply) {
    panel.hidden = false;
    panelText.textContent = text;
    codeField.hidden = copyButton.hidden = !code;
    codeField.value = code || "";
    replyForm.hidden = !askReply;
    host.fitCanvas();
  }
  function showProblem(text) {
    if (text) panel.hidden = false;
    problem.textContent = text || "";
    problem.hidden = !text;
    host.fitCanvas();
  }
  copyButton.addEventListener("click", () => {
    copyButton.blur();
    codeField.select();
    const done = () => { copyButton.textContent = say("pageInviteCopied"); };
    if (navigator.clipboard) navigator.clipboard.writeText(codeField.value).then(done, () => {});
  });
  replyForm.addEventListener("submit", (event) => {
    event.preventDefault();
    takeReply(replyField.value);
  });

  // ---- the connection

  let iceServers = null;
  // The site's STUN/TURN servers: none when the file is missing; a file that is there must hold
  // {"iceServers": [...]}.
  async function siteIceServers() {
    if (iceServers) return iceServers;
    iceServers = [];
    try {
      const response = await fetch("network.json", { cache: "no-cache" });
      if (!response.ok) return iceServers;
      const config = JSON.parse(await response.text());
      if (!config || !Array.isArray(config.iceServers)) throw new Error('"iceServers" is not a list');
      new RTCPeerConnection({ iceServers: config.iceServers }).close(); // the browser's own check
      iceServers = config.iceServers;
    } catch (error) {
      showProblem(say("pageBadNetworkConfig", error.message));
    }
    return iceServers;
  }

  function wake() {
    for (const waiter of link.waiters.splice(0)) waiter();
  }
  function gone(reason, pageText) {
    if (link.state === "gone" || link.state === "closed") return;
    link.state = "gone";
    link.goneReason = reason;
    showProblem(pageText);
    closeConnection();
    wake();
  }
  function closeConnection() {
    clearInterval(link.keeper);
    const { connection, channels } = link;
    link.connection = link.channels = null;
    if (!connection) return;
    // What was sent goes out first: the channels close when their data has gone, the connection
    // a moment later in any case.
    for (const channel of Object.values(channels)) channel.close();
    setTimeout(() => connection.close(), 500);
  }

  function keep(message) {
    const bytes = new Uint8Array(message.data);
    ++link.trace.receivedCount;
    if (link.trace.received.push(bytes) > traceLimit) link.trace.received.shift();
    if (link.received.length >= heldLimit) return gone(because.flood, say("pageFlooded"));
    link.received.push(bytes);
    wake();
  }

  // A connection with the two channels, made alike on both sides (negotiated, so no channel
  // announcement is needed).
  function connect() {
    const connection = new RTCPeerConnection({ iceServers });
    const channels = {
      reliable: connection.createDataChannel("luotettava", { negotiated: true, id: 0 }),
      quick: connection.createDataChannel("nopea", { negotiated: true, id: 1, ordered: false, maxRetransmits: 0 }),
    };
    link.connection = connection;
    link.channels = channels;
    link.state = "waiting";
    let open = 0;
    for (const channel of Object.values(channels)) {
      channel.binaryType = "arraybuffer";
      channel.onmessage = keep;
      channel.onopen = () => {
        if (++open < 2 || link.connection !== connection) return;
        link.state = "connected";
        panel.hidden = true;
        showProblem("");
        host.fitCanvas();
        wake();
      };
      channel.onclose = () => link.connection === connection && gone(because.closed, say("pageOtherClosed"));
    }
    connection.onconnectionstatechange = () => {
      if (link.connection === connection && connection.connectionState === "failed")
        gone(because.noConnection, say("pageNoConnection"));
    };
    return connection;
  }

  // The local description once its candidates are gathered (or the time for it is up).
  async function gathered(connection) {
    if (connection.iceGatheringState !== "complete") {
      await new Promise((resolve) => {
        const done = () => connection.iceGatheringState === "complete" && resolve();
        connection.addEventListener("icegatheringstatechange", done);
        setTimeout(resolve, gatherMilliseconds);
      });
    }
    return connection.localDescription.sdp;
  }

  // No open channels within the time after the reply: the connection cannot be made.
  function watchConnecting(connection) {
    setTimeout(() => {
      if (link.connection === connection && link.state === "waiting") gone(because.noConnection, say("pageNoConnection"));
    }, connectMilliseconds);
  }

  // ---- the calls of platform.h (network.cpp); the async ones return "" or why they failed

  link.host = async function () {
    friend.hidden = true; // this page plays a friend already
    if (!window.RTCPeerConnection) return showProblem(say("pageNoWebRtc")), because.noWebRtc;
    showPanel(say("pagePreparing"), "", false);
    await siteIceServers();
    const connection = connect();
    link.goneReason = "";
    link.received = [];
    link.offerId = toBase64Url(crypto.getRandomValues(new Uint8Array(9)));
    await connection.setLocalDescription(await connection.createOffer());
    const sdp = await gathered(connection);
    if (link.connection !== connection) return "";
    const code = await pack({ kind: "offer", id: link.offerId, sdp });
    showPanel(say("pageInviteTitle"), `${pageAddress()}#liity=${code}`, true);
    replyField.focus();
    return "";
  };

  async function takeReply(text) {
    const code = codeIn(text);
    if (!code) return showProblem(say("pageNoCode"));
    const record = await unpack(code);
    if (!record) return showProblem(say("pageBadCode"));
    if (record.kind !== "answer") return showProblem(say("pageNotReply"));
    if (record.id !== link.offerId) return showProblem(say("pageStaleReply"));
    const connection = link.connection;
    if (!connection || link.state !== "waiting" || connection.signalingState !== "have-local-offer") return;
    showProblem("");
    showPanel(say("pageConnecting"), "", false);
    try {
      await connection.setRemoteDescription({ type: "answer", sdp: record.sdp });
    } catch (error) {
      return showProblem(say("pageBadCode"));
    }
    watchConnecting(connection);
  }
  link.takeReply = takeReply;

  // The joining side: answers the invitation, shows the reply, and waits until the two are
  // linked, the link cannot be made, or the player presses ESC (left for the program to read).
  link.join = async function () {
    friend.hidden = true;
    if (!window.RTCPeerConnection) return showProblem(say("pageNoWebRtc")), because.noWebRtc;
    const record = host.invitation && (await unpack(host.invitation));
    if (!record || record.kind !== "offer") return showProblem(say("pageBadInvitation")), because.malformed;
    showPanel(say("pagePreparing"), "", false);
    await siteIceServers();
    const connection = connect();
    link.goneReason = "";
    link.received = [];
    try {
      await connection.setRemoteDescription({ type: "offer", sdp: record.sdp });
      await connection.setLocalDescription(await connection.createAnswer());
    } catch (error) {
      closeConnection();
      link.state = "closed";
      return showProblem(say("pageBadInvitation")), because.malformed;
    }
    const sdp = await gathered(connection);
    const code = await pack({ kind: "answer", id: record.id, sdp });
    showPanel(say("pageReplyTitle"), `${pageAddress()}#vastaus=${code}`, false);
    await new Promise((resolve) => {
      const look = setInterval(() => {
        const escape = host.input.some((event) => event.bytes && event.bytes.length === 1 && event.bytes[0] === 27);
        if (link.state !== "waiting" || escape) resolve(clearInterval(look));
      }, 20);
    });
    return "";
  };

  link.send = function (bytes, reliable) {
    if (link.state !== "connected") return;
    const channel = link.channels[reliable ? "reliable" : "quick"];
    if (channel.readyState !== "open") return;
    channel.send(bytes);
    if (link.trace.sent.push(bytes) > traceLimit) link.trace.sent.shift();
    link.lastSentAt = performance.now();
  };

  // Resolves when a message is there, the link's state changes, or after `milliseconds`: a wait
  // of the link's is always a wait, so that the page goes on meanwhile.
  link.arrived = function (milliseconds) {
    host.askForFrame(); // the program may have drawn
    if (link.received.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        const at = link.waiters.indexOf(done);
        if (at >= 0) link.waiters.splice(at, 1);
        resolve();
      };
      const timer = setTimeout(done, milliseconds);
      link.waiters.push(done);
    });
  };

  // Whatever the program does meanwhile, the page's timers run whenever it yields: the
  // keep-alive goes out from them.
  link.keep = function (bytes, everyMilliseconds) {
    clearInterval(link.keeper);
    link.keepAlive = bytes;
    if (!bytes) return;
    link.keeper = setInterval(() => {
      if (link.state === "connected" && performance.now() - link.lastSentAt >= everyMilliseconds)
        link.send(link.keepAlive, true);
    }, Math.max(10, everyMilliseconds / 4));
  };

  link.close = function () {
    closeConnection();
    if (problem.hidden) panel.hidden = true; // an invitation or a reply is of no use now
    link.state = "closed";
    wake();
  };

  // ---- the page: the control that invites, and the codes in the address

  const friend = document.getElementById("friend");
  friend.hidden = host.program !== "vorpelix" || /(^|\s)\/Y/i.test(Module.arguments.join(" "));
  friend.addEventListener("click", () => {
    const words = Module.arguments.filter((w) => !/^\/[TY]/i.test(w)).concat("/Y");
    location.href = pageAddress() + "?" + encodeURI(words.join(" "));
  });
  if (/^#vastaus=/.test(location.hash)) showProblem(say("pageIsReply"));
  // A code put into the address of an open page: the page starts again with it.
  window.addEventListener("hashchange", () => {
    if (/^#(liity|vastaus)=/.test(location.hash)) location.reload();
  });
})();
