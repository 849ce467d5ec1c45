#!/usr/bin/env node
// The game in headless Chromium, from the site as a static host serves it: the tab's title,
// the first frame pixel for pixel against the pictures composed at their layout places,
// arrows moving the figure where the rules driver (`replay`) puts it, and the space bar
// showing the beam. Keys go through the browser's input pipeline, pictures are screenshots.
//
//   test_page.js <site> <assets> <replay> <chromium> [bitmaps]
//
// With `bitmaps` the page has no ImageDecoder, as some browsers have none, and decodes its
// pictures as bitmaps instead.
'use strict';

const { check, waitFor, statesAfter, start, run } = require('./session.js');
const [site, assets, replay, chromium, how] = process.argv.slice(2);

// The layout's labels: their text is the browser's fonts' to draw.
const LABELS = [[40, 0, 60, 16], [264, 0, 80, 16], [96, 664, 60, 16]];

run(async () => {
  const s = await start({ site, assets, chromium },
                        how === 'bitmaps' ? { before: 'delete window.ImageDecoder;' } : {});
  try {
    if (how === 'bitmaps') {
      check(await s.page.evaluate(() => typeof ImageDecoder) === 'undefined',
            'the page still has an ImageDecoder');
    }
    const { page, lab, client, grab } = s;
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    const title = await page.evaluate(() => document.title);
    check(title === 'monsterjagd', `the tab's title is "${title}"`);
    const win = await page.box('#window');
    check(win.x === 185 && win.y === 113 && win.width === 731 && win.height === 641,
          `the window's outer bounds are ${JSON.stringify(win)}, want 731x641 at 185,113`);

    // Where the pictures leave the face colour: left of the background picture.
    await grab();
    const face = await lab.evaluate(() => mjLab.pixel(20, 40));

    // The first frame: every pixel of the client area that is no label's, the monster found
    // on its patrol row wherever it has walked to, the gauges' rectangles left to the
    // browser's own progress bars.
    const [first] = statesAfter(replay, []);
    const gauges = await page.evaluate(() => [...document.querySelectorAll('#client progress')]
      .map((g) => [g.offsetLeft, g.offsetTop, g.offsetWidth, g.offsetHeight]));
    check(gauges.length === 3, `${gauges.length} gauges, want 3`);
    const seen = await lab.evaluate(({ state, rect, skip, face }) => {
      const left = mjLab.monsterLeft(state);
      if (left === null) return { left };
      const all = Object.assign({}, state, { monster: [left, 120] });
      return { left, ...mjLab.mismatches(all, rect, skip, face) };
    }, { state: first, rect: [0, 0, client.width, client.height],
         skip: [...LABELS, ...gauges], face });
    check(seen.left !== null, 'the monster shows nowhere on its patrol row');
    check(seen.count === 0, `the first frame differs from the pictures in ${seen.count} pixels, ` +
          `first [x, y, seen, wanted]: ${JSON.stringify(seen.first)}`);

    // Arrows: the figure where the rules put it, checked on its own rectangle.
    const keys = [39, 39, 40, 38, 40];
    const names = { 37: 'ArrowLeft', 38: 'ArrowUp', 39: 'ArrowRight', 40: 'ArrowDown' };
    const states = statesAfter(replay, keys);
    for (let i = 0; i < keys.length; i++) {
      await page.press(names[keys[i]]);
      const want = states[i + 1];
      const [fx, fy] = want.figure;
      const rect = [fx - 12, fy - 12, 76 + 24, 121 + 24];
      await waitFor(async () => {
        await grab();
        const m = await lab.evaluate(({ s, r }) => mjLab.mismatches(s, r), { s: want, r: rect });
        return { ok: m.count === 0, figure: want.figure };
      }, `${names[keys[i]]} to show the figure at ${want.figure}`, 5000);
    }

    // The space bar: the 70 x 9 strip at the muzzle, for a tick of the shot's timer.
    const fired = statesAfter(replay, [...keys, 32]).pop();
    check(fired.beam[2] === 70, `the rules driver fires no 70 px beam: ${JSON.stringify(fired)}`);
    const beamRect = [fired.beam[0], fired.beam[1], 70, 9];
    await page.press('Space');
    await waitFor(async () => {
      await grab(beamRect);
      const m = await lab.evaluate(({ s }) => mjLab.mismatches(s, [0, 0, 70, 9]),
                                   { s: { figure: [-1000, -1000], beam: [0, 0, 70] } });
      return { ok: m.count === 0, m };
    }, 'the beam to show at the muzzle', 3000);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log('ok: title, window, first frame, arrows and beam as the rules have them');
  } finally {
    await s.close();
  }
});
