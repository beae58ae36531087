// The page's side of the browser version of vorpelix and vorpedit: the canvas and its place in
// the window, the queue of key and mouse events, the speaker, the end of the program, the help,
// the language of the texts, and the command line from the page's address. The program (vorpelix.js or vorpedit.js, loaded
// by this file once the command line is known) reaches it as Module.host; touch.js adds the
// touch screen.
"use strict";

var Module = (function () {
  const program = document.body.dataset.program;
  const canvas = document.getElementById("screen");
  const stage = document.getElementById("stage");
  const consoleText = document.getElementById("console");
  const context = canvas.getContext("2d", { alpha: false });
  const image = context.createImageData(canvas.width, canvas.height);
  const imageWords = new Uint32Array(image.data.buffer);
  const keyBufferSize = 32; // a key arriving at a full buffer is dropped, as on the desktop
  const mouseBufferSize = 256;

  // Keys without a character: the bytes the program reads, CHR 0 and the PC scan code for most.
  const namedKeys = {
    Enter: [13], Escape: [27], Backspace: [8], Tab: [9],
    ArrowUp: [0, 72], ArrowDown: [0, 80], ArrowLeft: [0, 75], ArrowRight: [0, 77],
    Home: [0, 71], End: [0, 79], PageUp: [0, 73], PageDown: [0, 81], Insert: [0, 82], Delete: [0, 83],
  };
  for (let n = 1; n <= 10; ++n) namedKeys["F" + n] = [0, 58 + n];

  // ---- the texts: the catalogues' (texts.js, pageTexts), in the language the player chose on
  // either page, until then in the browser's first language that has a catalogue, else in the
  // pages' own. Only a choice reaches the program, whose texts are otherwise its own Finnish.
  const languageKey = "vorpelix.language";
  const language = (function () {
    let chosen = null;
    try {
      chosen = localStorage.getItem(languageKey);
    } catch (error) {} // storage blocked: the browser's language for this visit
    if (chosen && pageTexts[chosen]) return { code: chosen, chosen: true };
    for (const wanted of navigator.languages || [navigator.language || ""]) {
      const code = String(wanted).toLowerCase().split("-")[0];
      if (pageTexts[code]) return { code, chosen: false };
    }
    return { code: Object.keys(pageTexts)[0], chosen: false };
  })();
  // The text of that name, each %s filled in turn.
  function say(name, ...fill) {
    const text = pageTexts[language.code][name];
    return fill.length ? text.replace(/%s/g, () => String(fill.shift())) : text;
  }
  document.documentElement.lang = language.code;
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = say(element.dataset.text);
  for (const [attribute, key] of [["title", "textTitle"], ["aria-label", "textAriaLabel"]]) {
    for (const element of document.querySelectorAll(`[data-text-${attribute}]`))
      element.setAttribute(attribute, say(element.dataset[key]));
  }
  document.getElementById("help").insertAdjacentHTML("beforeend", say(document.body.dataset.help));
  // The choice: a button for every language, named in its own language; the one chosen is
  // pressed. Choosing the language the page follows already makes it the program's too.
  const languageChoice = document.getElementById("language");
  for (const code of Object.keys(pageTexts)) {
    const button = document.createElement("button");
    button.type = "button";
    button.lang = code;
    button.textContent = pageTexts[code].pageLanguageName;
    button.setAttribute("aria-pressed", String(language.chosen && code === language.code));
    button.addEventListener("click", () => {
      button.blur(); // SPACE and ENTER belong to the program, not to the button
      try {
        localStorage.setItem(languageKey, code);
      } catch (error) {}
      location.reload(); // the program starts again in the language chosen
    });
    languageChoice.appendChild(button);
  }

  const host = {
    program,
    language: language.code, // of the texts: the pages' and, when chosen, the program's
    say,
    input: [],         // queued events: {bytes, place} of a key or {mouse} of a mouse event
    inputWaiters: [],  // the program waiting for a key (or a mouse event)
    waitingForKey: false,
    mouseWanted: false,
    notes: [],         // every note played: start and length in seconds of the page's clock
    runs: [],          // starts of runs of counting passes: [milliseconds, passes of the run before]
    paceWakes: 0,      // times the page woke for the pace
    screen: null,
    framesShown: 0,    // animation frames in which the picture changed
    ended: null,       // {status, message} once the program has ended
  };

  // ---- screen: drawn through the palette at most once per animation frame, when it changed.
  // A frame is asked for only when the program hands the page its turn (it may have drawn), so
  // that a page waiting for a key does no work at all; only the rows that changed are drawn.

  host.showScreen = function (pixels, palette, version, colours) {
    host.screen = { pixels, palette, version, colours, shown: -1, attributes: new Uint8Array(canvas.width * canvas.height),
                    colourWords: new Uint32Array(16) };
    consoleText.hidden = true;
    canvas.hidden = false;
    fitCanvas();
    askForFrame();
  };

  let framePending = false;
  function askForFrame() {
    const screen = host.screen;
    if (framePending || !screen || !Module.HEAPU32 || Module.HEAPU32[screen.version >> 2] === screen.shown) return;
    framePending = true;
    requestAnimationFrame(drawFrame);
  }
  host.askForFrame = askForFrame;

  // The screen's 16 attributes as the canvas's colour words, through the palette; whether they changed.
  function updateColours(screen, heap) {
    let changed = false;
    for (let a = 0; a < 16; ++a) {
      const rgb = screen.colours[heap[screen.palette + a] & 15];
      const word = (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff)) >>> 0;
      if (screen.colourWords[a] !== word) changed = true;
      screen.colourWords[a] = word;
    }
    return changed;
  }

  function drawFrame() {
    framePending = false;
    const screen = host.screen;
    if (!screen || !Module.HEAPU8) return;
    const heap = Module.HEAPU8;
    const version = Module.HEAPU32[screen.version >> 2];
    if (version === screen.shown) return;
    const all = updateColours(screen, heap) || screen.shown === -1;
    screen.shown = version;
    ++host.framesShown;
    // Compared four pixels at a time where the program's pixels lie on a word boundary.
    const width = canvas.width, words = screen.colourWords, last = screen.attributes;
    const aligned = screen.pixels % 4 === 0;
    const now32 = aligned && new Uint32Array(heap.buffer, screen.pixels, (width * canvas.height) / 4);
    const last32 = new Uint32Array(last.buffer);
    let changedFrom = -1;
    for (let y = 0; y <= canvas.height; ++y) {
      let same = y === canvas.height || !all;
      if (same && y < canvas.height) {
        const row = y * width;
        if (aligned) for (let x = row / 4, end = (row + width) / 4; same && x < end; ++x) same = now32[x] === last32[x];
        else for (let x = row, from = screen.pixels; same && x < row + width; ++x) same = heap[from + x] === last[x];
      }
      if (!same) {
        const row = y * width, from = screen.pixels + row;
        for (let x = 0; x < width; ++x) imageWords[row + x] = words[(last[row + x] = heap[from + x]) & 15];
        if (changedFrom < 0) changedFrom = y;
      } else if (changedFrom >= 0) { // a run of changed rows ends: only it goes to the canvas
        context.putImageData(image, 0, 0, 0, changedFrom, width, y - changedFrom);
        changedFrom = -1;
      }
    }
  }

  // The picture as large as the stage allows, by the program's own rule for a whole display
  // (platform/core/placement.cpp): a whole number of device pixels per screen pixel, sharp, or
  // the full height, smoothly filtered, where a whole number would leave over a quarter unused.
  // The help goes beside the picture where the picture keeps the full height there, else below it
  // where the picture leaves it room, else beside a smaller picture. Mended: on a tablet held
  // sideways the help went below a picture of the window's full height, out of a finger's reach.
  const help = document.getElementById("help");
  const layout = document.getElementById("layout");
  function fitCanvas() {
    const em = parseFloat(getComputedStyle(document.body).fontSize);
    const helpWidth = 26 * em, helpRoom = 6 * em; // page.css: 24em and its padding; a few lines
    const free = window.innerHeight - layout.getBoundingClientRect().top;
    const fullHeight = window.innerWidth - helpWidth >= (free * canvas.width) / canvas.height;
    const roomBelow = free - Math.min(free, (window.innerWidth * canvas.height) / canvas.width) >= helpRoom;
    const side = !help.hidden && (fullHeight || (!roomBelow && window.innerWidth >= 2 * helpWidth));
    document.body.classList.toggle("help-beside", side);
    if (!host.screen || !Module._webScreenArea) return;
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === stage;
    const width = Math.max(stage.clientWidth, 1) * ratio;
    const below = !help.hidden && !side && !full; // and some lines of the help show under the picture
    const height = Math.max(full ? stage.clientHeight : below ? free - helpRoom : free, 1) * ratio;
    const at = Module._webScreenArea(Math.floor(width), Math.floor(height)) >> 2;
    const [areaWidth, areaHeight] = [Module.HEAP32[at + 2], Module.HEAP32[at + 3]];
    canvas.style.width = areaWidth / ratio + "px";
    canvas.style.height = areaHeight / ratio + "px";
    const sharp = areaWidth % canvas.width === 0 && areaHeight % canvas.height === 0;
    canvas.classList.toggle("smooth", !sharp);
  }
  host.fitCanvas = fitCanvas;
  window.addEventListener("resize", fitCanvas);
  document.addEventListener("fullscreenchange", fitCanvas);
  // What stands above the picture may change its height later (fonts, wrapping, the notice).
  if (window.ResizeObserver) {
    const above = new ResizeObserver(() => fitCanvas());
    for (const id of ["notice", "share", "invite"]) if (document.getElementById(id)) above.observe(document.getElementById(id));
    above.observe(document.querySelector("header"));
  }

  // The help: open on the first visit, and closed from then on once the player has closed it.
  const helpClosedKey = program + ".help-closed";
  const helpOpen = document.getElementById("help-open");
  function showHelp(shown) {
    help.hidden = !shown;
    helpOpen.setAttribute("aria-expanded", String(shown));
    try {
      if (shown) localStorage.removeItem(helpClosedKey);
      else localStorage.setItem(helpClosedKey, "1");
    } catch (error) {} // storage blocked: the help stays as chosen for this visit
    fitCanvas();
  }
  try {
    help.hidden = localStorage.getItem(helpClosedKey) === "1";
  } catch (error) {}
  helpOpen.setAttribute("aria-expanded", String(!help.hidden));
  helpOpen.addEventListener("click", () => {
    helpOpen.blur();
    showHelp(help.hidden);
  });
  document.getElementById("help-close").addEventListener("click", () => showHelp(false));

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => {});
  }
  const fullScreenButton = document.getElementById("fullscreen");
  fullScreenButton.addEventListener("click", () => {
    fullScreenButton.blur(); // SPACE and ENTER belong to the program, not to the button
    toggleFullScreen();
  });

  host.console = function (text) {
    consoleText.textContent += text;
  };
  // What the desktop's programs write on their error output goes to the browser's console.
  host.warnings = [];
  host.warning = function (text) {
    host.warnings.push(text);
    console.warn(text);
  };

  // ---- keyboard and mouse

  function keyBytes(event) {
    if (namedKeys[event.key]) return namedKeys[event.key];
    if ([...event.key].length !== 1) return null; // "Shift", "Dead", "Unidentified" ...
    return Array.from(new TextEncoder().encode(event.key));
  }

  host.queueInput = queueInput;
  function queueInput(event, limit) {
    if (host.ended || host.input.length >= limit) return;
    host.input.push(event);
    for (const wake of host.inputWaiters.splice(0)) wake();
  }

  const lineText = document.getElementById("line-text");
  function onKeyDown(event) {
    startSpeaker();
    // The line field takes its own typing (touch.js turns it into keys); ESC still goes through.
    // So do the fields of network play's invitation (link.js).
    const ownField = event.target === lineText || (event.target.closest && event.target.closest("#invite"));
    if (ownField && event.key !== "Escape") return;
    if (event.altKey && event.key === "Enter") {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    // The browser's own shortcuts stay its own; AltGr (Ctrl+Alt on some systems) types.
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    if (!altGraph && (event.ctrlKey || event.metaKey || event.altKey)) return;
    const bytes = keyBytes(event);
    if (!bytes || host.ended) return; // once ended, ENTER starts again through the focused button
    event.preventDefault(); // no scrolling, no quick find, no focus moves: the key is the program's
    // The letter's place on a US keyboard. Mended: AltGr (the right Alt) with a letter at a
    // steering place steered, as Ctrl and Alt did on the desktop.
    const place = !altGraph && /^Key([A-Z])$/.exec(event.code || "");
    queueInput({ bytes, place: place ? place[1].toLowerCase() : "" }, keyBufferSize);
  }
  window.addEventListener("keydown", onKeyDown, true);

  // The screen pixel under the pointer; a drag may leave the screen.
  function screenPixel(event) {
    const box = canvas.getBoundingClientRect();
    return { x: Math.floor(((event.clientX - box.left) * canvas.width) / box.width),
             y: Math.floor(((event.clientY - box.top) * canvas.height) / box.height) };
  }
  const mouseButton = { 0: 1, 2: 2 }; // left, right
  canvas.addEventListener("mousedown", (event) => {
    if (!host.mouseWanted || !mouseButton[event.button]) return;
    event.preventDefault();
    queueInput({ mouse: { button: mouseButton[event.button], drag: false, ...screenPixel(event) } }, mouseBufferSize);
  });
  window.addEventListener("mousemove", (event) => {
    const button = event.buttons & 1 ? 1 : event.buttons & 2 ? 2 : 0;
    if (!host.mouseWanted || !button) return;
    queueInput({ mouse: { button, drag: true, ...screenPixel(event) } }, mouseBufferSize);
  });
  canvas.addEventListener("contextmenu", (event) => {
    if (host.mouseWanted) event.preventDefault(); // the right button paints
  });
  // The pointer shows over the screen only while the program uses the mouse.
  host.useMouse = function (wanted) {
    if (wanted === host.mouseWanted) return;
    host.mouseWanted = wanted;
    canvas.style.cursor = wanted ? "crosshair" : "none";
  };
  canvas.style.cursor = "none";

  host.takeInput = () => host.input.shift() || null;

  // Resolves at the next event, or after `milliseconds` when that is not negative (the program
  // then looks at the gamepads again).
  host.inputArrived = function (milliseconds) {
    askForFrame();
    keepSite();
    if (host.whenWaiting) host.whenWaiting();
    if (host.input.length > 0) return Promise.resolve();
    host.waitingForKey = true;
    return new Promise((resolve) => {
      const wake = () => {
        host.waitingForKey = false;
        resolve();
      };
      host.inputWaiters.push(wake);
      if (milliseconds >= 0) setTimeout(() => {
        const waiting = host.inputWaiters.indexOf(wake);
        if (waiting >= 0) host.inputWaiters.splice(waiting, 1)[0]();
      }, milliseconds);
    });
  };
  // ---- gamepads: the browser reports pads only to a page that listens for them, and polls them
  // 250 times a second meanwhile, which costs a point or two of a core. So while no pad is
  // connected the game's page listens for half a second in every four (a pad shows at the first
  // press of a button in such a time, or at once when the browser knows it already); a pad found
  // keeps it listening until the last pad goes. The program reads the pads only while there are
  // any (gamepads.cpp), and a pad found wakes it when it waits for keys. Only the game uses pads.
  host.padsConnected = false;
  const padListenMilliseconds = 500, padLookMilliseconds = 4000;
  const padsThere = () => Array.from((navigator.getGamepads && navigator.getGamepads()) || []).some((p) => p && p.connected);
  let padListening = false;
  function listenForPads(on) {
    if (on === padListening) return;
    padListening = on;
    for (const type of ["gamepadconnected", "gamepaddisconnected"])
      (on ? window.addEventListener : window.removeEventListener)(type, padsChanged);
  }
  function padsChanged() {
    const found = padsThere();
    if (found && !host.padsConnected) for (const wake of host.inputWaiters.splice(0)) wake();
    host.padsConnected = found;
  }
  function lookForPads() {
    if (host.padsConnected) return;
    listenForPads(true);
    setTimeout(() => {
      padsChanged();
      if (!host.padsConnected) listenForPads(false);
    }, padListenMilliseconds);
  }
  if (program === "vorpelix" && navigator.getGamepads) {
    lookForPads();
    setInterval(lookForPads, padLookMilliseconds);
  }

  // ---- time: a wait sleeps by timers until its deadline, never less. Timers count whole
  // milliseconds from their call and wake up a little late, so each wait ends up to a
  // millisecond or so after its deadline; the program's timeline (time.cpp) makes that up in the
  // next wait, so that every tick keeps its length on average and none drifts.
  // The waits of the game's pace wake the page no more often than the picture can change, once a
  // display frame: a wait due sooner after the last one's end is made longer, and the ticks due
  // by then follow it at once. So at 100 % the page wakes about 60 times a second, not 111.
  // Timers set from timers nest, and browsers hold nested ones to 4 ms at least: a shorter one
  // is set from a message task, which starts the nesting anew.

  const nestedTimerLimit = 4;
  const frameMilliseconds = 1000 / 60;
  const yields = new MessageChannel();
  const yielded = [];
  yields.port1.onmessage = () => yielded.shift()();
  const nextMessage = (then) => {
    yielded.push(then);
    yields.port2.postMessage(0);
  };
  let paceWoke = -Infinity; // when the last wait of the pace was to end
  host.sleepUntil = function (deadline, byFrame) {
    askForFrame();
    if (!byFrame) return sleepByTimers(deadline);
    paceWoke = Math.max(deadline, paceWoke + frameMilliseconds);
    return sleepByTimers(paceWoke).then(() => { ++host.paceWakes; });
  };
  function sleepByTimers(deadline) {
    return new Promise((resolve) => {
      const wake = () => {
        const left = deadline - performance.now();
        if (left <= 0) return resolve();
        const timer = Math.ceil(left);
        if (timer >= nestedTimerLimit) setTimeout(wake, timer);
        else nextMessage(() => setTimeout(wake, timer));
      };
      wake();
    });
  }

  const runLimit = 20000;
  host.runStarted = function (at, passesBefore) {
    if (host.runs.length >= runLimit) host.runs.splice(0, runLimit / 2);
    host.runs.push([at, passesBefore]);
  };

  // ---- speaker: one square-wave voice whose pitch and gain follow the queue of notes. Browsers
  // let sound start only after a key press, so until then the notes keep their timing silently.

  // The voice on an audio context: a square oscillator through a gain that shapes each note.
  function makeVoice(audio) {
    const voice = { audio, oscillator: audio.createOscillator(), gain: audio.createGain(), soundEnd: -1 };
    voice.oscillator.type = "square";
    voice.gain.gain.value = 0;
    voice.oscillator.connect(voice.gain).connect(audio.destination);
    voice.oscillator.start();
    return voice;
  }

  // A running audio context renders silence too: it is put to sleep a while after its last note
  // and woken by the next, whose notes are scheduled once it runs.
  const speaker = { voice: null, queueEnd: 0, asleep: false, waking: null, idleTimer: 0 };
  const audioIdleSeconds = 5;

  function sleepWhenIdle() {
    clearTimeout(speaker.idleTimer);
    speaker.idleTimer = setTimeout(() => {
      const voice = speaker.voice;
      if (!voice || voice.audio.state !== "running" || seconds() < speaker.queueEnd) return;
      speaker.asleep = true;
      voice.audio.suspend();
    }, (Math.max(0, speaker.queueEnd - seconds()) + audioIdleSeconds) * 1000);
  }

  // Wakes a sleeping speaker; resolves once it runs again.
  function wakeSpeaker() {
    if (!speaker.asleep) return null;
    speaker.asleep = false;
    speaker.waking = speaker.voice.audio.resume().then(() => { speaker.waking = null; });
    return speaker.waking;
  }

  host.startSpeaker = startSpeaker;
  function startSpeaker() {
    if (speaker.voice) {
      if (speaker.voice.audio.state === "suspended" && !speaker.asleep) speaker.voice.audio.resume();
      return;
    }
    const Audio = window.AudioContext || window.webkitAudioContext;
    if (!Audio) return;
    speaker.voice = makeVoice(new Audio());
    // Mended: a speaker started by a key and given no notes ran, silent, until the program ended.
    sleepWhenIdle();
  }

  const seconds = () => performance.now() / 1000;

  // Sounds the note from `start` (the audio context's clock) for its soundSeconds; a note that
  // follows a sounding one without a gap (legato) goes on at full level, as the desktop's voice
  // does.
  function scheduleNote(voice, start, note, level, ramp) {
    if (!(note.frequency > 0) || !(note.soundSeconds > 0)) return false;
    const end = start + Math.min(note.soundSeconds, note.seconds);
    const fade = Math.min(ramp, (end - start) / 2);
    const gain = voice.gain.gain;
    if (Math.abs(start - voice.soundEnd) < 1e-4) {
      gain.cancelScheduledValues(start - fade);
      gain.setValueAtTime(level, start - fade);
    } else {
      gain.setValueAtTime(0, start);
      gain.linearRampToValueAtTime(level, start + fade);
    }
    voice.oscillator.frequency.setValueAtTime(note.frequency, start);
    gain.setValueAtTime(level, end - fade);
    gain.linearRampToValueAtTime(0, end);
    voice.soundEnd = note.soundSeconds >= note.seconds ? end : -1;
    return true;
  }

  // A note due at `at` (the page's clock) on the running speaker; a note due now starts as soon
  // as the audio can, one already over is not heard.
  function playNote(at, note, level, ramp) {
    const voice = speaker.voice;
    if (!voice || voice.audio.state !== "running") return false;
    const ahead = at - seconds();
    if (ahead + note.soundSeconds <= 0) return false;
    return scheduleNote(voice, voice.audio.currentTime + Math.max(ahead, 0), note, level, ramp);
  }

  // For the tests: the recorded notes from number `first` on, rendered offline by the same voice,
  // as samples at 48000 Hz.
  host.renderNotes = async function (first) {
    const notes = host.notes.slice(first), rate = 48000;
    const last = notes[notes.length - 1], length = last.start + last.seconds - notes[0].start;
    const audio = new OfflineAudioContext(1, Math.ceil((length + 0.05) * rate), rate);
    const voice = makeVoice(audio);
    for (const n of notes) scheduleNote(voice, n.start - notes[0].start, n, n.level, n.ramp);
    return Array.from((await audio.startRendering()).getChannelData(0));
  };

  // Queues the notes behind those still playing; notes that would end more than
  // maxQueuedSeconds ahead are dropped with the rest of the call. Returns the seconds until the
  // queue ends.
  host.queueNotes = function (notes, level, ramp, maxQueuedSeconds) {
    const now = seconds();
    const waking = wakeSpeaker() || speaker.waking;
    let at = Math.max(now, speaker.queueEnd);
    for (const note of notes) {
      if (at + note.seconds - now > maxQueuedSeconds) break;
      const played = { start: at, seconds: note.seconds, frequency: note.frequency,
                       soundSeconds: note.soundSeconds, level, ramp, sounded: false };
      const play = ((start) => () => { played.sounded = playNote(start, note, level, ramp); })(at);
      if (waking) waking.then(play);
      else play();
      host.notes.push(played);
      at += note.seconds;
    }
    speaker.queueEnd = at;
    if (speaker.voice) sleepWhenIdle();
    return at - now;
  };

  host.audioState = () => (speaker.voice ? speaker.voice.audio.state : "none");

  // ---- the end of the program

  host.end = function (status, message) {
    host.ended = { status, message };
    askForFrame(); // the program's last picture
    const text = document.getElementById("ended-text");
    text.textContent = message ? say("pageEndedSaying", program, message) : say("pageEnded", program);
    document.getElementById("ended").hidden = false;
    const again = document.getElementById("restart");
    again.addEventListener("click", () => location.reload());
    again.focus();
  };

  // Work that only an abrupt end would keep (the editor's unsaved level, input.cpp) is not lost
  // to a reload, a closed tab or a link followed without the browser asking first. A page that
  // has asked already (share.js) sets host.leaving.
  host.unsavedWork = false;
  host.leaving = false;
  window.addEventListener("beforeunload", (event) => {
    if (!host.unsavedWork || host.ended || host.leaving) return;
    event.preventDefault();
    event.returnValue = "";
  });

  // A page that cannot start the program says why, in place of the program's end.
  host.fail = function (message) {
    host.ended = { status: 1, message };
    document.getElementById("ended-text").textContent = message;
    document.getElementById("ended").hidden = false;
    const again = document.getElementById("restart");
    again.textContent = say("pageTryAgain");
    again.addEventListener("click", () => location.reload());
  };

  // The program's WebAssembly, fetched here so that a failure can name the file and say why. It
  // is compiled while it downloads, and the browser keeps the compiled code for the next visit;
  // a host that serves it as another type than application/wasm gets it compiled from its bytes.
  function instantiateWasm(imports, receive) {
    const file = program + ".wasm";
    const failure = (message) => Object.assign(new Error(message), { page: true });
    const fromBytes = (response) => response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
    fetch(file, { credentials: "same-origin" })
      .catch(() => { throw failure(say("pageNoServer", file)); })
      .then((response) => {
        if (!response.ok) throw failure(say("pageHttpError", file, response.status));
        const streamed = WebAssembly.instantiateStreaming &&
          /^application\/wasm\b/.test(response.headers.get("Content-Type") || "");
        return (streamed ? WebAssembly.instantiateStreaming(response, imports) : fromBytes(response)).catch(() => {
          throw failure(say("pageBrokenWasm", file));
        });
      })
      .then((result) => receive(result.instance, result.module),
            (error) => host.fail(error.page ? error.message : say("pageCannotStart", file, error)));
    return {}; // the exports come through `receive`
  }

  // The command line: the page address's query, as in index.html?/N:150%20/A. On a touch
  // screen the game first offers the one-player game against the computer, unless the address
  // says who the computer steers.
  // Mended: a query that is not valid %-encoding (?%, ?%ZZ, ?/N:150%) threw here and left the
  // page black; the page now ends at once saying why, and the program is not started.
  let query = null;
  try {
    query = decodeURIComponent(location.search.replace(/^\?/, ""));
  } catch (error) {
    host.end(1, say("pageBadQuery", location.search));
  }
  let commandLine = (query || "").split(" ").filter((word) => word !== "");
  // An invitation to network play (link.js) makes the page the joining side.
  const invitation = /^#liity=(.*)$/.exec(location.hash);
  if (invitation && query !== null) {
    host.invitation = invitation[1];
    commandLine = commandLine.filter((word) => !/^\/[TY]/i.test(word)).concat("/Y:kutsu");
  }

  function startProgram() {
    // Opened as a file, the page may not load its program: it must come from a web server.
    if (location.protocol === "file:") {
      return host.fail(say("pageOpenedAsFile", "http://127.0.0.1:8000/" + (program === "vorpelix" ? "" : "vorpedit.html")));
    }
    storageWorks().then(async (works) => {
      host.storageBlocked = !works;
      await host.prepareLinkedLevel();
      if (!works) showNotice(say("pageNoStorage"));
      const script = document.createElement("script");
      script.src = program + ".js";
      script.onerror = () => host.fail(say("pageScriptMissing", script.getAttribute("src")));
      document.body.appendChild(script);
    });
  }

  // Kept by the service worker, the pages play offline after the first visit (sw.js).
  // It keeps the rest of the site once the program runs, so that the first visit loads only what
  // its page shows first.
  const offline = "serviceWorker" in navigator && /^https?:$/.test(location.protocol);
  if (offline) navigator.serviceWorker.register("sw.js").catch((error) => console.warn(`no offline play: ${error}`));
  let siteKept = false;
  function keepSite() {
    if (siteKept || !offline) return;
    siteKept = true;
    navigator.serviceWorker.ready.then((registration) => registration.active.postMessage({ keepSite: location.href }), () => {});
  }

  // Whether the browser lets the page keep files: a throwaway database opens, and goes again.
  function storageWorks() {
    return new Promise((resolve) => {
      try {
        const name = "vorpelix-storage-test", open = indexedDB.open(name);
        open.onsuccess = () => {
          open.result.close();
          indexedDB.deleteDatabase(name);
          resolve(true);
        };
        open.onerror = () => resolve(false);
      } catch (error) {
        resolve(false);
      }
    });
  }

  host.showNotice = showNotice;
  function showNotice(text) {
    const notice = document.getElementById("notice");
    notice.textContent = notice.hidden ? text : `${notice.textContent}\n${text}`;
    notice.hidden = false;
    fitCanvas();
  }
  const touchScreen = navigator.maxTouchPoints > 0 || "ontouchstart" in window;
  if (query === null) {
    // the page's end message says why
  } else if (program === "vorpelix" && touchScreen && !/\/[TY]/i.test(commandLine.join(" "))) {
    const choice = document.getElementById("choice");
    choice.hidden = false;
    const choose = (words) => () => {
      choice.hidden = true;
      Module.arguments.push(...words);
      // Mended: the new address left out the fragment, and with it a level link's level.
      if (words.length) history.replaceState(null, "", "?" + encodeURI(Module.arguments.join(" ")) + location.hash);
      startProgram();
    };
    // The computer's level of play: the gentlest unless the player has chosen another before.
    const level = document.getElementById("computer-level"), levelKey = "vorpelix.computer-level";
    try {
      level.value = localStorage.getItem(levelKey) || "1";
    } catch (error) {}
    if (!level.value) level.value = "1";
    level.addEventListener("change", () => {
      try {
        localStorage.setItem(levelKey, level.value);
      } catch (error) {} // storage blocked: the level holds for this visit
    });
    const levelWords = () => (/\/V/i.test(query) ? [] : [`/V:${level.value}`]);
    document.getElementById("one-player").addEventListener("click", () => choose(["/T:2", ...levelWords()])());
    document.getElementById("two-players").addEventListener("click", choose([]));
    document.getElementById("friend-players").addEventListener("click", choose(["/Y"]));
    document.getElementById("one-player").focus();
  } else {
    window.addEventListener("DOMContentLoaded", startProgram);
  }

  return {
    host,
    arguments: commandLine,
    print: (text) => host.console(text + "\n"),
    printErr: (text) => console.warn(text),
    onAbort: (what) => host.ended || host.end(1, say("pageError", what)),
    // The language chosen on a page, for the program as VORPELIX_LANGUAGE gives it on the desktop.
    preRun: language.chosen ? [() => { ENV.VORPELIX_LANGUAGE = language.code; }] : [],
    instantiateWasm,
  };
})();
