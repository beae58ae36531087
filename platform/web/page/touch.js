// The touch screen: swipes steer the worms, a tap is a key press where the program waits for
// one (or paints, in the editor), the page's ESC button, and a text field for the lines the
// program asks for (the phone's own keyboard types into it). What a tap or a swipe delivers is
// decided by the program (platform/web/input.cpp); this file only reports where they were.
"use strict";

(function () {
  const host = Module.host;
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const line = document.getElementById("line");
  const lineText = document.getElementById("line-text");
  const keyBufferSize = 32, mouseBufferSize = 256;
  const swipeDistance = 16; // CSS pixels of movement that make a touch a swipe
  const directions = { up: 1, left: 2, right: 3, down: 4 };

  host.touchScreen = navigator.maxTouchPoints > 0 || "ontouchstart" in window;

  const key = (bytes) => host.queueInput({ bytes, place: "" }, keyBufferSize);

  // The game's ESC button asks first: on a touch screen it is easily hit by chance, and it ends
  // the whole game. The keyboard's ESC does not ask.
  document.getElementById("escape").addEventListener("click", (event) => {
    event.currentTarget.blur(); // SPACE and ENTER belong to the program, not to the button
    if (host.program === "vorpelix" && !host.ended && !confirm(host.say("pageEscapeAsk"))) return;
    key([27]);
  });

  // Once the player's worm is out of a round against the computer, a tap offers to play the rest
  // of it at once rather than watch the computer alone.
  host.restOfRoundOffered = false;
  function offerRestOfRound() {
    if (!confirm(host.say("pageRestOfRound"))) return;
    host.restOfRoundOffered = false; // asked once a round
    host.queueInput({ restOfRound: true }, keyBufferSize);
  }

  function screenPixel(touch) {
    const box = canvas.getBoundingClientRect();
    return { x: Math.floor(((touch.clientX - box.left) * canvas.width) / box.width),
             y: Math.floor(((touch.clientY - box.top) * canvas.height) / box.height) };
  }

  // The half of the picture a point is on: the magenta worm starts on the left, the cyan on the right.
  function side(x) {
    const box = canvas.getBoundingClientRect();
    return x < box.left + box.width / 2 ? 0 : 1;
  }

  const touches = new Map(); // identifier -> where the touch last steered from, and which way
  const inEditor = () => host.program === "vorpedit";

  const onField = (event) => event.target.closest && event.target.closest("#line");

  stage.addEventListener("touchstart", (event) => {
    if (host.ended || !host.screen || onField(event)) return;
    event.preventDefault(); // no scrolling, no zoom, no mouse events made up from the touch
    host.startSpeaker();
    for (const t of event.changedTouches) {
      // A swipe steers the worm of the half it began on, wherever the finger goes. Mended: the half
      // was where the finger had got to, so a swipe begun just left of the middle steered cyan.
      touches.set(t.identifier, { x: t.clientX, y: t.clientY, side: side(t.clientX), direction: 0, swiped: false });
      // In the editor a touch paints from its first moment, as a press of the mouse does.
      if (inEditor() && host.waitingForKey) host.queueInput({ tap: screenPixel(t) }, mouseBufferSize);
    }
  }, { passive: false });

  stage.addEventListener("touchmove", (event) => {
    if (onField(event)) return;
    event.preventDefault();
    for (const t of event.changedTouches) {
      const from = touches.get(t.identifier);
      if (!from) continue;
      if (inEditor()) {
        if (host.mouseWanted) host.queueInput({ mouse: { button: 1, drag: true, ...screenPixel(t) } }, mouseBufferSize);
        continue;
      }
      const dx = t.clientX - from.x, dy = t.clientY - from.y;
      if (Math.max(Math.abs(dx), Math.abs(dy)) < swipeDistance) continue;
      const direction = Math.abs(dx) > Math.abs(dy) ? (dx < 0 ? directions.left : directions.right)
                                                    : (dy < 0 ? directions.up : directions.down);
      // A thumb dragged on steers again whenever it changes its way, from where it turned.
      if (direction !== from.direction) host.queueInput({ swipe: { side: from.side, direction } }, keyBufferSize);
      Object.assign(from, { x: t.clientX, y: t.clientY, direction, swiped: true });
    }
  }, { passive: false });

  function touchEnded(event) {
    for (const t of event.changedTouches) {
      const from = touches.get(t.identifier);
      touches.delete(t.identifier);
      // A tap is a key press only where the program waits for one.
      if (from && !from.swiped && !inEditor() && host.waitingForKey)
        host.queueInput({ tap: screenPixel(t) }, keyBufferSize);
      else if (from && !from.swiped && host.restOfRoundOffered) offerRestOfRound();
    }
  }
  stage.addEventListener("touchend", touchEnded);
  stage.addEventListener("touchcancel", (event) => {
    for (const t of event.changedTouches) touches.delete(t.identifier);
  });

  // ---- a line typed into the page's field: each change becomes the keys that make it

  let shown = []; // the field's characters as the program has them
  lineText.addEventListener("input", () => {
    const now = Array.from(lineText.value);
    let same = 0;
    while (same < now.length && same < shown.length && now[same] === shown[same]) ++same;
    for (let i = same; i < shown.length; ++i) key([8]);
    for (const c of now.slice(same)) key(Array.from(new TextEncoder().encode(c)));
    shown = now;
  });
  line.addEventListener("submit", (event) => {
    event.preventDefault();
    key([13]);
    lineText.value = ""; // the next line starts empty, and the device's keyboard stays for it
    shown = [];
    lineText.focus();
  });

  // Called by the program whenever it waits: whether it waits for a typed line.
  host.typeLine = function (typed) {
    // Mended: the program answers a number, never equal to true, so the field emptied at every letter.
    typed = Boolean(typed);
    if (!host.touchScreen || typed === !line.hidden) return;
    line.hidden = !typed;
    lineText.value = "";
    shown = [];
    if (typed) lineText.focus();
    else lineText.blur();
  };
})();
