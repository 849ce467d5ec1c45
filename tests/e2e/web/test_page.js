#!/usr/bin/env node
// The game in headless Chromium, from the site as a static host serves it: the tab's title,
// the first frame pixel for pixel against the pictures composed at their layout places,
// arrows moving the figure where the rules driver (`replay`) puts it, and the space bar
// showing the beam. Keys go through the browser's input pipeline, pictures are screenshots.
//
//   test_page.js <site> <assets> <replay> <chromium> <node_modules>
'use strict';

const path = require('path');
const { execFileSync } = require('child_process');
const [site, assets, replay, chromiumPath, modules] = process.argv.slice(2);
const { chromium } = require(path.resolve(modules, 'playwright-core'));
const { serve } = require('./serve.js');

class TestFailure extends Error {}
const check = (ok, what) => { if (!ok) throw new TestFailure(what); };

// The rules' state after each key, as the headless rules driver works it out.
function statesAfter(keys) {
  const out = execFileSync(replay, { input: keys.map((k) => `key ${k}\n`).join(''),
                                     env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  return out.toString().trim().split('\n').map((line) => {
    const m = line.match(/figure=(-?\d+),(-?\d+) beam=(-?\d+),(-?\d+),(-?\d+)/);
    check(m, `replay printed no state: ${line}`);
    const v = m.slice(1).map(Number);
    return { figure: [v[0], v[1]], beam: [v[2], v[3], v[4]] };
  });
}

// Polls `look` until it returns a true value; a loaded machine may take longer, never
// forever.
async function waitFor(look, what, timeout = 10000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await look();
    if (last && last.ok) return last;
  }
  throw new TestFailure(`timed out waiting for ${what}: ${JSON.stringify(last)}`);
}

// The layout's labels: their text is the browser's fonts' to draw.
const LABELS = [[40, 0, 60, 16], [264, 0, 80, 16], [96, 664, 60, 16]];

async function main() {
  const { server, base } = await serve({ '/assets/': path.resolve(assets) + '/',
                                         '/': path.resolve(site) + '/' });
  const browser = await chromium.launch({ executablePath: chromiumPath,
                                          args: ['--no-sandbox', '--force-color-profile=srgb'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const lab = await browser.newPage();
    await lab.goto(`${base}/assets/layout.json`);
    await lab.addScriptTag({ path: path.join(__dirname, 'compose.js') });
    await lab.evaluate((b) => mjLab.load(b), `${base}/assets`);

    await page.goto(`${base}/`);
    await page.waitForFunction(() => Number(document.body.dataset.frames || 0) > 0, null,
                               { timeout: 20000 });
    check(errors.length === 0, `the page raised: ${errors}`);
    check(await page.title() === 'monsterjagd', `the tab's title is "${await page.title()}"`);
    const win = await page.locator('#window').boundingBox();
    check(win.x === 185 && win.y === 113 && win.width === 731 && win.height === 641,
          `the window's outer bounds are ${JSON.stringify(win)}, want 731x641 at 185,113`);

    const client = await page.locator('#scene').boundingBox();
    const grab = async (rect) => {
      const [x, y, w, h] = rect || [0, 0, client.width, client.height];
      const png = await page.screenshot({ clip: { x: client.x + x, y: client.y + y, width: w, height: h } });
      await lab.evaluate((b) => mjLab.shot(b), png.toString('base64'));
    };
    // Where the pictures leave the face colour: left of the background picture.
    await grab();
    const face = await lab.evaluate(() => mjLab.pixel(20, 40));

    // The first frame: every pixel of the client area that is no label's, the monster found
    // on its patrol row wherever it has walked to, the gauges' rectangles left to the
    // browser's own progress bars.
    const [start] = statesAfter([]);
    const gauges = await page.$$eval('#client progress', (all) => all.map((g) =>
      [g.offsetLeft, g.offsetTop, g.offsetWidth, g.offsetHeight]));
    check(gauges.length === 3, `${gauges.length} gauges, want 3`);
    const first = await lab.evaluate(({ state, rect, skip, face }) => {
      const left = mjLab.monsterLeft(state);
      if (left === null) return { left };
      const all = Object.assign({}, state, { monster: [left, 120] });
      return { left, ...mjLab.mismatches(all, rect, skip, face) };
    }, { state: start, rect: [0, 0, client.width, client.height],
         skip: [...LABELS, ...gauges], face });
    check(first.left !== null, 'the monster shows nowhere on its patrol row');
    if (process.env.MJ_DEBUG) console.log('monster', first.left);
    check(first.count === 0, `the first frame differs from the pictures in ${first.count} pixels, ` +
          `first [x, y, seen, wanted]: ${JSON.stringify(first.first)}`);

    // Arrows: the figure where the rules put it, checked on its own rectangle.
    const keys = [39, 39, 40, 38, 40];
    const names = { 37: 'ArrowLeft', 38: 'ArrowUp', 39: 'ArrowRight', 40: 'ArrowDown' };
    const states = statesAfter(keys);
    for (let i = 0; i < keys.length; i++) {
      await page.keyboard.press(names[keys[i]]);
      const want = states[i + 1];
      const [fx, fy] = want.figure;
      const rect = [fx - 12, fy - 12, 76 + 24, 121 + 24];
      await waitFor(async () => {
        await grab();
        return { ok: (await lab.evaluate(({ s, r }) => mjLab.mismatches(s, r), { s: want, r: rect })).count === 0,
                 figure: want.figure };
      }, `${names[keys[i]]} to show the figure at ${want.figure}`, 5000);
    }

    // The space bar: the 70 x 9 strip at the muzzle, for a tick of the shot's timer.
    const fired = statesAfter([...keys, 32]).pop();
    check(fired.beam[2] === 70, `the rules driver fires no 70 px beam: ${JSON.stringify(fired)}`);
    const beamRect = [fired.beam[0], fired.beam[1], 70, 9];
    await page.keyboard.press('Space');
    await waitFor(async () => {
      await grab(beamRect);
      const m = await lab.evaluate(({ s }) => mjLab.mismatches(s, [0, 0, 70, 9]),
                                   { s: { figure: [-1000, -1000], beam: [0, 0, 70] } });
      return { ok: m.count === 0, m };
    }, 'the beam to show at the muzzle', 3000);
    check(errors.length === 0, `the page raised: ${errors}`);
    console.log('ok: title, window, first frame, arrows and beam as the rules have them');
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e instanceof TestFailure ? `FAIL: ${e.message}` : e);
  process.exit(1);
});
