#!/usr/bin/env node
// On a screen of two device pixels to the CSS pixel the scene keeps its CSS size (the
// density rule never rescales in a browser: 96 dots to the CSS inch) and each picture's
// pixel shows as a sharp 2 x 2 block, not blurred: the figure and the background around it
// at the start, pixel for pixel.
//
//   test_density.js <site> <assets> <replay> <chromium>
'use strict';

const { check, statesAfter, start, run } = require('./session.js');
const [site, assets, replay, chromium] = process.argv.slice(2);
const SCALE = 2;

run(async () => {
  const s = await start({ site, assets, chromium }, { scale: SCALE });
  try {
    const { page, lab, client } = s;
    const win = await page.box('#window');
    check(win.width === 731 && win.height === 641,
          `at ${SCALE} device pixels a CSS pixel the window is ${win.width}x${win.height} CSS pixels`);
    // Left of the monster's walk, below its row: the figure on the road and the earth.
    const rect = [0, 310, 400, 140];
    const png = await page.screenshot({ x: client.x, y: client.y, width: 400, height: 450,
                                        scale: 1 });
    const size = await lab.evaluate((b) => mjLab.shot(b), png.toString('base64'));
    check(size[0] === 400 * SCALE, `the shot is ${size} device pixels`);
    const [first] = statesAfter(replay, []);
    const m = await lab.evaluate(({ st, r, scale }) => mjLab.mismatches(st, r, [], null, Infinity, scale),
                                 { st: first, r: rect, scale: SCALE });
    check(m.count === 0, `${m.count} pixels are not sharp ${SCALE}x${SCALE} blocks of the ` +
          `pictures' colours, first [x, y, seen, wanted]: ${JSON.stringify(m.first)}`);
    console.log(`ok: at ${SCALE} device pixels a CSS pixel the pictures show sharp`);
  } finally {
    await s.close();
  }
});
