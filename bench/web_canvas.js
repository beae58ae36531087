// What putting a changing picture on the screen costs the whole browser, drawn in each of
// several ways, on pages without the program that wake by timers 111 times a second (the ticks at
// 100 %) and change a 640 x 480 picture 17 times a second (as the demonstration changes its
// picture), beside a blank page of the same run. The parts are those of web_cpu.js.
//   node bench/web_canvas.js [seconds] [variant ...]     (default: 10 s each, every variant once)
// A variant named again is measured again, so that alternating rows show the drift of a run.
//
// Figures of 1 Jan 2027, headless Chromium (software compositing) on the shared 15-core machine
// while other developers' builds ran beside it, 10 s a row, 3 s after the page was ready: share
// of one core for the whole browser, points over the blank page of the same run (0.3 to 0.5).
//                                   run 1   run 2   run 3 (three rounds)
//   base: 2d, opaque, 640 x 480      6.50    4.46    6.85  7.36  6.48
//   alpha true                       8.04
//   desynchronized                   6.80    6.45    7.13  6.09  3.56
//   will-change on the canvas        8.27
//   contain: strict on its parent    7.30
//   bitmaprenderer, createImageBitmap of the whole picture          11.12
//   bitmaprenderer, an OffscreenCanvas's transferToImageBitmap      10.35
//   viewport 640 x 480 (800 x 600 elsewhere)  5.36  6.11    8.42  7.24  6.44
//   viewport 1366 x 768              5.70
//   CSS 1.5 x, smooth, at 1366 x 768 6.53
//   CSS 2 x, pixelated, at 1366 x 1024        6.09          8.45  6.57  3.13
//   drawn 2 x (a 1280 x 960 canvas)  7.71
//   drawn at once, no animation frame          8.75
//   8 / 34 frames a second                     4.66 / 10.97
//   a 64 x 48 canvas shown 640 x 480           6.86
//   no canvas: a 20 x 20 div's colour changes  8.44    8.43  7.18  4.63
//   WebGL, texSubImage2D                       10.39
// Between rows of one run the same page moves by 2 points or more, so no way of drawing stands
// out of that by a point, while changing a plain div's colour as often costs as much as any
// canvas: the cost is the browser's frame (3 to 4 ms of a core each, split about evenly among
// page, compositor and display), not the way the picture gets to it. Ways that keep a second
// copy of the picture (bitmaprenderer, WebGL) cost more.
// Desynchronized in the game's own page (the demonstration, /T:12, 15 s after the page was
// ready, pairs of rows alternating with the page as it is, 11 pairs in three runs) cut the
// whole browser by 1.8 points on average (from -1.2 to 4.9; in the quietest run by 1.0), the
// compositor in every pair (by 0.8 on average), but part of that went back to the display. The
// page keeps its synchronized canvas: a desynchronized one may be shown above what the page puts
// over it (the name's input line, the end message) on a real display, which the headless
// browser cannot show, for a cut that is not clear of the drift.
"use strict";
const { launch } = require("../tests/web/browser.js");
const { measure, parts } = require("./web_cpu_measure.js");

const seconds = Number(process.argv[2] || 10);

// A page that wakes every 9 ms and, fps times a second, changes a 20 x 20 block of the picture
// in an animation frame. `draw` is the script that sets up drawing and returns the function that
// draws frame n.
const page = ({ canvas = 'width="640" height="480"', style = "", body = "", draw, fps = 17, raf = true }) => `<!DOCTYPE html>
<style>html, body { margin: 0; background: #000; } ${style}</style>${body}
<div id="stage"><canvas id="screen" ${canvas}></canvas></div><script>
  const canvas = document.getElementById("screen");
  const drawFrame = (() => { ${draw} })();
  let deadline = performance.now(), ticks = 0, shown = 0;
  window.framesShown = 0;
  const tick = () => {
    deadline += 9;
    if (++ticks * 9 * ${fps} >= (shown + 1) * 1000) {
      ++shown;
      if (${raf}) requestAnimationFrame(() => drawFrame(++window.framesShown));
      else drawFrame(++window.framesShown);
    }
    setTimeout(tick, Math.max(0, Math.ceil(deadline - performance.now())));
  };
  tick();
</script>`;

const put = (options, scale = 1) => `
  const context = canvas.getContext("2d", ${options});
  const block = context.createImageData(20 * ${scale}, 20 * ${scale});
  return (n) => {
    block.data.fill(n % 2 ? 255 : 0);
    context.putImageData(block, (20 * ${scale} * n) % (620 * ${scale}), 0);
  };`;
// The whole picture kept in an ImageData and handed over as a bitmap.
const bitmap = `
  const context = canvas.getContext("bitmaprenderer");
  const image = new ImageData(640, 480), words = new Uint32Array(image.data.buffer);
  words.fill(0xff000000);
  return (n) => {
    for (let y = 0; y < 20; ++y) words.fill(n % 2 ? 0xffffffff : 0xff000000, y * 640 + (20 * n) % 620, y * 640 + (20 * n) % 620 + 20);
    createImageBitmap(image).then((b) => context.transferFromImageBitmap(b));
  };`;
// An OffscreenCanvas drawn into and handed over as a bitmap each frame.
const offscreen = `
  const context = canvas.getContext("bitmaprenderer");
  const off = new OffscreenCanvas(640, 480), draw = off.getContext("2d", { alpha: false });
  const block = draw.createImageData(20, 20);
  return (n) => {
    block.data.fill(n % 2 ? 255 : 0);
    draw.putImageData(block, (20 * n) % 620, 0);
    context.transferFromImageBitmap(off.transferToImageBitmap());
  };`;

const opaque = "{ alpha: false }";
const variants = {
  "base (alpha false)": { html: page({ draw: put(opaque) }) },
  "alpha true": { html: page({ draw: put("{}") }) },
  "desynchronized": { html: page({ draw: put("{ alpha: false, desynchronized: true }") }) },
  "will-change canvas": { html: page({ style: "#screen { will-change: transform; }", draw: put(opaque) }) },
  "contain strict stage": { html: page({ style: "#stage { contain: strict; width: 640px; height: 480px; }", draw: put(opaque) }) },
  "bitmaprenderer": { html: page({ draw: bitmap }) },
  "offscreen transfer": { html: page({ draw: offscreen }) },
  "viewport 640x480": { html: page({ draw: put(opaque) }), viewport: { width: 640, height: 480 } },
  "viewport 1366x768": { html: page({ draw: put(opaque) }), viewport: { width: 1366, height: 768 } },
  "css 1.5x smooth 1366": { html: page({ style: "#screen { width: 960px; height: 720px; }", draw: put(opaque) }),
                            viewport: { width: 1366, height: 768 } },
  "css 2x pixelated": { html: page({ style: "#screen { width: 1280px; height: 960px; image-rendering: pixelated; }", draw: put(opaque) }),
                        viewport: { width: 1366, height: 1024 } },
  "drawn 2x (1280x960)": { html: page({ canvas: 'width="1280" height="960"', draw: put(opaque, 2) }),
                           viewport: { width: 1366, height: 1024 } },
  "no animation frame": { html: page({ draw: put(opaque), raf: false }) },
  "8 frames a second": { html: page({ draw: put(opaque), fps: 8 }) },
  "34 frames a second": { html: page({ draw: put(opaque), fps: 34 }) },
  "canvas 64x48 css 640x480": { html: page({ canvas: 'width="64" height="48"', style: "#screen { width: 640px; height: 480px; image-rendering: pixelated; }",
                                             draw: "const c = canvas.getContext('2d', { alpha: false }); return (n) => { c.fillStyle = n % 2 ? '#fff' : '#000'; c.fillRect(n % 62, 0, 2, 2); };" }) },
  "a div's colour, no canvas": { html: page({ canvas: "hidden", body: '<div id="box" style="width:20px;height:20px"></div>',
                                              draw: "const box = document.getElementById('box'); return (n) => { box.style.background = n % 2 ? '#fff' : '#000'; };" }) },
  "webgl texSubImage2D": { html: page({ draw: `
    const gl = canvas.getContext("webgl", { alpha: false, antialias: false });
    const t = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 640, 480, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    const fb = gl.createFramebuffer(); gl.bindFramebuffer(gl.READ_FRAMEBUFFER || 0x8CA8, fb);
    const block = new Uint8Array(20 * 20 * 4);
    return (n) => { block.fill(n % 2 ? 255 : 0); gl.clearColor(0, 0, (n % 2), 1); gl.clear(gl.COLOR_BUFFER_BIT);
                    gl.texSubImage2D(gl.TEXTURE_2D, 0, (20 * n) % 620, 0, 20, 20, gl.RGBA, gl.UNSIGNED_BYTE, block); };` }) },
};

(async () => {
  const chosen = process.argv.slice(3);
  const browser = await launch();
  const rows = [["blank page", { blank: true }], ...(chosen.length ? chosen : Object.keys(variants)).map((n) => [n, variants[n]]),
                ["blank page again", { blank: true }]];
  console.log(`${"".padEnd(24)}  whole   over  ${parts.map((p) => p.padStart(Math.max(7, p.length))).join(" ")}  frames`);
  let blank = 0;
  for (const [name, { blank: isBlank, html, viewport }] of rows) {
    const { whole, shares, framesPerSecond } = await measure(browser, async (p) => {
      if (viewport) await p.setViewport(viewport);
      if (isBlank) await p.goto("about:blank");
      else await p.setContent(html);
    }, seconds, 3);
    if (name === "blank page") blank = whole;
    console.log(`${name.padEnd(24)} ${whole.toFixed(2).padStart(6)} ${(whole - blank).toFixed(2).padStart(6)}  ` +
                parts.map((p) => shares[p].toFixed(2).padStart(Math.max(7, p.length))).join(" ") +
                `  ${framesPerSecond.toFixed(1).padStart(6)}`);
  }
  await browser.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
