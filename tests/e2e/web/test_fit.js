#!/usr/bin/env node
// The window on screens of all sizes: on a touch screen too small for it, shown whole,
// scaled no larger than it is and as large as fits, on whole device pixels where that costs
// little, in either orientation and after the screen turns; the on-screen keys beside it,
// never over it, each a finger's size; a keyboard's page (a fine pointer) unchanged, with no
// keys and no scaling however small; on each the start lays the window out once.
//
//   test_fit.js <site> <assets> <replay> <chromium>
'use strict';

const { check, start, run } = require('./session.js');
const [site, assets, , chromium] = process.argv.slice(2);

const WINDOW = [731, 641];
const FINGER = 48;
// The screens: a phone upright and turned, a narrower phone of two device pixels each, one
// where a whole number of device pixels a window pixel costs a little size (2/3 for 0.69),
// a tablet with room for the whole window, and a small page on a desktop.
const SCREENS = [
  { name: 'phone', width: 390, height: 844, scale: 3, touch: true },
  { name: 'phone turned', width: 844, height: 390, scale: 3, touch: true },
  { name: 'small phone', width: 360, height: 740, scale: 2, touch: true },
  { name: 'narrow', width: 505, height: 901, scale: 3, touch: true, whole: 2 / 3 },
  { name: 'tablet', width: 1024, height: 1366, scale: 2, touch: true, whole: 1 },
  { name: 'small desktop page', width: 600, height: 500, scale: 1, touch: false },
];

// Every width the scene's canvas is given, in its order: the start lays the client area out
// once, so the canvas gets one size until the page changes.
const SIZES = `(() => {
  const width = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, 'width');
  window.mjCanvasWidths = [];
  Object.defineProperty(HTMLCanvasElement.prototype, 'width', { ...width, set(v) {
    if (this.id === 'scene') window.mjCanvasWidths.push(v);
    width.set.call(this, v);
  } });
})();`;

// Where the window and the keys show, as the page has them.
const looks = (page) => page.evaluate(() => {
  const rect = (e) => { const r = e.getBoundingClientRect();
                        return { x: r.x, y: r.y, width: r.width, height: r.height }; };
  const win = document.getElementById('window');
  return {
    win: rect(win),
    transform: getComputedStyle(win).transform,
    keys: [...document.querySelectorAll('#pad .key')].map((k) => ({ name: k.classList[1], ...rect(k) })),
    viewport: [window.innerWidth, window.innerHeight],
    scroll: [window.scrollX, window.scrollY, visualViewport.scale],
    bar: Module.page.barThickness(),
    hbar: document.getElementById('hbar').offsetHeight,
    vbar: document.getElementById('vbar').offsetWidth,
  };
});

const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width &&
                          a.y < b.y + b.height && b.y < a.y + a.height;
const inside = (r, [w, h]) => r.x >= -0.01 && r.y >= -0.01 && r.x + r.width <= w + 0.01 &&
                              r.y + r.height <= h + 0.01;

// What is wrong with the page on `screen`, or null.
function faults(screen, l) {
  const why = [];
  const [w, h] = l.viewport;
  if (w !== screen.width || h !== screen.height) why.push(`the page is ${w}x${h}`);
  const scale = l.win.width / WINDOW[0];
  if (Math.abs(l.win.height / WINDOW[1] - scale) > 0.002) why.push('the window is not scaled evenly');
  if (!screen.touch) {
    if (l.keys.length > 0) why.push('a keyboard\'s page has on-screen keys');
    if (l.transform !== 'none' || scale !== 1) why.push(`a keyboard's page scales the window by ${scale}`);
    if (l.bar !== 16) why.push(`a keyboard's page has bars ${l.bar} thick`);
    return why.length ? why : null;
  }
  if (!inside(l.win, l.viewport)) why.push(`the window is not whole on the screen: ${JSON.stringify(l.win)}`);
  if (scale > 1.0001) why.push(`the window is shown larger than it is: ${scale}`);
  const names = l.keys.map((k) => k.name).sort().join();
  if (names !== 'down,left,right,space,up') why.push(`the on-screen keys are ${names}`);
  for (const k of l.keys) {
    if (k.width < FINGER || k.height < FINGER) why.push(`key ${k.name} is ${k.width}x${k.height}`);
    if (overlap(k, l.win)) why.push(`key ${k.name} is over the window`);
    if (!inside(k, l.viewport)) why.push(`key ${k.name} is off the screen`);
    for (const o of l.keys) if (o !== k && overlap(k, o)) why.push(`keys ${k.name} and ${o.name} overlap`);
  }
  // As large as fits between the keys and the screen's edges, give or take the room about
  // the keys and a scale on whole device pixels.
  const room = [w, h];
  for (const k of l.keys) {
    if (k.y >= l.win.y + l.win.height) room[1] = Math.min(room[1], k.y);
  }
  const left = Math.max(0, ...l.keys.filter((k) => k.x + k.width <= l.win.x).map((k) => k.x + k.width));
  const right = Math.min(w, ...l.keys.filter((k) => k.x >= l.win.x + l.win.width).map((k) => k.x));
  const fits = Math.min(1, (right - left) / WINDOW[0], room[1] / WINDOW[1]);
  if (screen.whole !== undefined) {
    if (Math.abs(scale - screen.whole) > 0.001) why.push(`the window is scaled by ${scale}, want ${screen.whole}`);
    const dots = [l.win.x, l.win.y].map((v) => v * screen.scale);
    // The page's layout places by 64ths of a CSS pixel.
    if (dots.some((d) => Math.abs(d - Math.round(d)) > screen.scale / 64 + 0.001)) {
      why.push(`the window starts between device pixels: ${dots}`);
    }
  } else if (scale < 0.85 * fits) {
    why.push(`the window is scaled by ${scale} where ${fits} fits`);
  }
  // The bars as thick as the program lays out with.
  if (l.hbar && l.hbar !== l.bar) why.push(`the bar is ${l.hbar} thick, the program has ${l.bar}`);
  if (l.vbar && l.vbar !== l.bar) why.push(`the bar is ${l.vbar} thick, the program has ${l.bar}`);
  if (l.scroll.join() !== '0,0,1') why.push(`the page is scrolled or zoomed: ${l.scroll}`);
  return why.length ? why : null;
}

// Waits for the page on `screen` to show as it should: a turn takes the page a while.
async function fitted(page, screen) {
  const end = Date.now() + 20000;
  let last;
  while (Date.now() < end) {
    last = await looks(page);
    if (!faults(screen, last)) return;
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  }
  check(false, `${screen.name} (${screen.width}x${screen.height}): ${faults(screen, last).join('; ')}`);
}

run(async () => {
  for (const screen of SCREENS) {
    const s = await start({ site, assets, chromium },
                          { ...screen, mobile: screen.touch, before: SIZES });
    try {
      await fitted(s.page, screen);
      const widths = await s.page.evaluate(() => window.mjCanvasWidths);
      check(widths.length === 1, `${screen.name}: the start sized the canvas ${widths.length} ` +
            `times (widths ${widths}), not once`);
      // Turned, and turned back: the window follows.
      if (screen.touch) {
        const turned = { ...screen, name: `${screen.name} turned`, width: screen.height,
                         height: screen.width, whole: undefined };
        await s.page.emulate({ ...turned, mobile: true });
        await fitted(s.page, turned);
        await s.page.emulate({ ...screen, mobile: true });
        await fitted(s.page, { ...screen, name: `${screen.name} turned back` });
      }
      check(s.page.errors.length === 0, `the page raised: ${s.page.errors}`);
    } finally {
      await s.close();
    }
  }
  console.log('ok: the window fitted whole, the keys beside it, on every screen and turned');
});
