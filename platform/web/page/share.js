// A level shared by a link: the level file rides in the address's fragment
// (index.html#kentta=NAME:DATA, DATA its bytes in base64url), so that no server has to hold it.
// Opened in the game, the link plays that level; opened in the editor, the editor opens it. In
// both, the level joins the game folder under a name of its own: a name that is taken by another
// level gets a free one, and nothing is ever overwritten. The editor's page also downloads the
// folder's levels as .vrx files, makes their links, and opens a .vrx file by such a link.
"use strict";

(function () {
  const host = Module.host;
  const nameLimit = 8; // characters before .vrx, as the editor names its files
  const levelKey = "kentta";

  const base64url = (bytes) => btoa(String.fromCharCode(...bytes)).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  const fromBase64url = (text) => Uint8Array.from(atob(text.replace(/-/g, "+").replace(/_/g, "/")), (c) => c.charCodeAt(0));

  // A name that a command line and every file system take: letters and digits, - and _.
  const plainName = (name) => name.replace(/\.vrx$/i, "").replace(/[^A-Za-z0-9_-]/g, "").slice(0, nameLimit) || "jaettu";

  host.levelLink = function (fileName, bytes) {
    const game = new URL("index.html", location.href);
    return `${game.origin}${game.pathname}#${levelKey}=${plainName(fileName)}:${base64url(bytes)}`;
  };

  // The level of the address: {name, bytes}, {broken: why} when the address has a level that
  // cannot be played, or null when it has none.
  function linkedLevel() {
    if (!location.hash.startsWith(`#${levelKey}=`)) return null;
    const found = new RegExp(`^#${levelKey}=([^:]*):([A-Za-z0-9_-]+)$`).exec(location.hash);
    let level = null;
    try {
      if (found) level = { name: plainName(decodeURIComponent(found[1])), bytes: fromBase64url(found[2]) };
    } catch (error) {} // not %-encoding or not base64: the link was cut or changed on its way
    if (!level) return { broken: host.say("pageLinkCut") };
    const problem = levelProblem(level.bytes);
    if (problem) return { broken: host.say("pageLinkNoLevel", level.name, problem) };
    return level;
  }

  // What keeps the bytes from being a level file as the programs read one (24 rows of 24
  // characters and the level's name, CR LF after each line), or "" when nothing does.
  // Mended: a link to anything else was saved into the game folder, where it stayed, and the game
  // then refused it with a line in the browser's console only.
  function levelProblem(bytes) {
    const lines = new TextDecoder("latin1").decode(bytes).split("\r\n"); // a byte a character
    if (lines.length < 26) return host.say("pageLinkTooFewLines");
    for (let row = 0; row < 24; ++row)
      if (lines[row].length !== 24 || /[,"]/.test(lines[row]))
        return host.say("pageLinkBadRow", row + 1);
    return "";
  }

  // The names of the game folder's files in the browser's storage, in capitals, and the bytes of
  // the level `name` when it is there (read only: the program alone writes the folder).
  function storedFolder(name) {
    const none = { names: [], own: null };
    return new Promise((resolve) => {
      if (host.storageBlocked) return resolve(none);
      try {
        const open = indexedDB.open("/vorpelix");
        open.onupgradeneeded = () => open.transaction.abort(); // no folder yet: none is made here
        open.onerror = () => resolve(none);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains("FILE_DATA")) return db.close(), resolve(none);
          const files = db.transaction("FILE_DATA").objectStore("FILE_DATA"), keys = files.getAllKeys();
          keys.onsuccess = () => {
            const names = keys.result.map((key) => String(key).split("/").pop());
            const own = names.findIndex((n) => n.toUpperCase() === name.toUpperCase() + ".VRX");
            const done = (bytes) => {
              db.close();
              resolve({ names: names.map((n) => n.toUpperCase()), own: bytes });
            };
            if (own < 0) return done(null);
            const entry = files.get(keys.result[own]);
            // bytes, whichever typed array the storage keeps them in
            entry.onsuccess = () => done(entry.result && entry.result.contents ? Array.from(entry.result.contents, (b) => b & 255) : null);
            entry.onerror = () => done(null);
          };
          keys.onerror = () => resolve(none);
        };
      } catch (error) {
        resolve(none);
      }
    });
  }

  const same = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

  // The name the level is kept under: its own unless another level has it, else the first free
  // one. A free name is one no level has and that no level's name begins (the game's /K:NAME
  // would take that level too).
  function keptName(name, bytes, taken, readTaken) {
    const levels = taken.filter((n) => n.endsWith(".VRX")).map((n) => n.slice(0, -4));
    const own = levels.indexOf(name.toUpperCase());
    if (own >= 0 && same(readTaken(levels[own]), bytes)) return { name, known: true };
    for (let n = 1; n < 1000; ++n) {
      const candidate = n === 1 ? name : (String(n) + name).slice(0, nameLimit);
      const upper = candidate.toUpperCase();
      if (!levels.some((level) => upper.startsWith(level))) return { name: candidate, known: false };
    }
    return null;
  }

  // ---- the editor's page: the folder's levels as files and links, and a file opened by its link

  const panel = document.getElementById("share");
  if (host.program === "vorpedit" && panel) {
    const list = document.getElementById("share-level"), address = document.getElementById("share-address");
    const folder = "/vorpelix/";
    const levels = () => {
      try {
        return FS.readdir(folder).filter((n) => /\.vrx$/i.test(n)).sort();
      } catch (error) {
        return []; // the program has not made its folder yet
      }
    };
    let listed = null;
    const listLevels = () => {
      const names = levels(), chosen = list.value;
      if (names.join("/") === listed) return;
      listed = names.join("/");
      list.replaceChildren(...names.map((n) => new Option(n, n, false, n === chosen)));
    };
    const chosenLevel = () => (list.value ? { name: list.value, bytes: FS.readFile(folder + list.value) } : null);
    panel.hidden = false;
    list.addEventListener("focus", listLevels);
    list.addEventListener("pointerdown", listLevels);
    host.whenWaiting = listLevels;
    document.getElementById("share-download").addEventListener("click", (event) => {
      event.currentTarget.blur();
      const level = chosenLevel();
      if (!level) return;
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([level.bytes], { type: "application/octet-stream" }));
      link.download = level.name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    });
    document.getElementById("share-link").addEventListener("click", (event) => {
      event.currentTarget.blur();
      const level = chosenLevel();
      if (!level) return;
      address.value = host.levelLink(level.name, level.bytes);
      address.hidden = false;
      address.select();
      if (navigator.clipboard) navigator.clipboard.writeText(address.value).catch(() => {});
    });
    // A file opened is opened by its link: the editor starts again with it, kept in the folder.
    document.getElementById("share-open").addEventListener("change", async (event) => {
      const file = event.target.files[0];
      event.target.value = ""; // the same file may be chosen again
      if (!file) return;
      const bytes = new Uint8Array(await file.arrayBuffer());
      openLinked(`#${levelKey}=${plainName(file.name)}:${base64url(bytes)}`, file.name);
    });
  }

  // A level link opened on a page already open changes only the address's fragment: the program
  // starts again with its level, as it does for a link opened anew. Mended: the game's page did
  // nothing.
  window.addEventListener("hashchange", () => {
    const level = linkedLevel();
    if (level) openLinked(location.hash, level.broken ? host.say("pageLinkTheLevel") : level.name + ".vrx");
  });

  // The editor starts again with the level of the fragment `hash`; a level not yet saved is
  // dropped only when the player says so. Mended: a file opened here reloaded the page at once,
  // and the level being edited was lost without a word.
  function openLinked(hash, fileName) {
    const address = location.pathname + location.search;
    if (host.unsavedWork && !host.ended &&
        !confirm(host.say("pageUnsavedOpen", fileName))) {
      history.replaceState(null, "", address); // the level stays unopened, the address as it was
      return;
    }
    host.leaving = true;
    history.replaceState(null, "", address + hash);
    location.reload();
  }

  // Called before the program starts: the linked level goes among the files the program adds to
  // its folder when they are missing (its first contents), and the command line names it.
  host.prepareLinkedLevel = async function () {
    const level = linkedLevel();
    if (!level) return;
    history.replaceState(null, "", location.pathname + location.search); // a reload does not add it again
    if (level.broken) return host.showNotice(level.broken);
    const stored = await storedFolder(level.name);
    Module.preRun = [].concat(Module.preRun || [], () => {
      const seeded = FS.readdir("/seed").filter((n) => n !== "." && n !== "..");
      const taken = [...new Set([...stored.names, ...seeded.map((n) => n.toUpperCase())])];
      const readTaken = (upper) => {
        if (stored.own) return stored.own; // the folder's own copy counts, not the shipped one
        const seed = seeded.find((n) => n.toUpperCase() === upper + ".VRX");
        return seed ? Array.from(FS.readFile("/seed/" + seed)) : [];
      };
      const kept = keptName(level.name, Array.from(level.bytes), taken, readTaken);
      if (!kept) return;
      if (!kept.known) FS.writeFile(`/seed/${kept.name}.vrx`, level.bytes);
      host.linkedLevelName = kept.name;
      Module.arguments.push(host.program === "vorpelix" ? `/K:${kept.name}` : kept.name);
    });
  };
})();
