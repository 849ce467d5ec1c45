#!/usr/bin/env node
// Scrolling by the window's own scroll bars in headless Chromium: the arrows step a line,
// a click on the track beside the box pages by the client extent, a dragged box moves the
// content only once it is let go, and the wheel turns as on the desktops. After each, the
// scene on screen is the pictures shifted by the scroll (the places of what the rules move
// from the rules driver's `scroll`, the background and the patrol row shifted with them) and
// the gauges (<progress>) have moved with it.
//
//   test_scroll.js <site> <assets> <replay> <chromium>
'use strict';

const fs = require('fs');
const path = require('path');
const { check, waitFor, statesAfter, start, run } = require('./session.js');
const [site, assets, replay, chromium] = process.argv.slice(2);

const LINE = 8;
// A notch of the wheel (120) scrolls three lines, as the desktops are set by default.
const LINES_A_NOTCH = 3;
// The layout's labels: their text is the browser's fonts' to draw.
const LABELS = [[40, 0, 60, 16], [264, 0, 80, 16], [96, 664, 60, 16]];

const layout = JSON.parse(fs.readFileSync(path.join(assets, 'layout.json'), 'utf8'));
const GAUGES = layout.Controls.filter((c) => c.Class === 'TProgressBar');
const MONSTER = layout.Controls.find((c) => c.Name === 'Image4');
// How far the content reaches: the largest right and bottom edge of its elements.
const RANGE = [Math.max(...layout.Controls.map((c) => c.Left + c.Width)),
               Math.max(...layout.Controls.map((c) => c.Top + c.Height))];

run(async () => {
  const s = await start({ site, assets, chromium });
  try {
    const { page, lab } = s;
    await s.grab();
    const face = await lab.evaluate(() => mjLab.pixel(20, 40));
    let at = [0, 0];
    const extent = async () => { const b = await page.box('#scene'); return [b.width, b.height]; };
    const clamp = async ([x, y]) => {
      const [w, h] = await extent();
      return [Math.max(0, Math.min(x, RANGE[0] - w)), Math.max(0, Math.min(y, RANGE[1] - h))];
    };
    const gaugesAt = () => page.evaluate(() => [...document.querySelectorAll('#client progress')]
      .map((g) => [g.offsetLeft, g.offsetTop]));

    // The content scrolled to [x, y]: the gauges at their layout places less the scroll, the
    // scene the pictures shifted by it.
    const scrolledTo = async (want, what) => {
      const [x, y] = want;
      const gauges = await gaugesAt();
      const wanted = GAUGES.map((g) => [g.Left - x, g.Top - y]);
      check(JSON.stringify(gauges) === JSON.stringify(wanted),
            `${what}: the gauges stand at ${JSON.stringify(gauges)}, want ${JSON.stringify(wanted)}`);
      const state = { ...statesAfter(replay, [`scroll ${x} ${y}`]).pop(), scroll: [x, y] };
      const skip = [...LABELS.map(([l, t, w, h]) => [l - x, t - y, w, h]),
                    ...GAUGES.map((g) => [g.Left - x, g.Top - y, g.Width, g.Height])];
      // The monster walks by the fixed limits of the rules, wherever the scroll has put it.
      await waitFor(() => s.look(state, { from: 1 - MONSTER.Width, skip, face, outOfSight: true }),
                    `${what}: the scene scrolled to ${x},${y}`, 5000);
      at = want;
    };
    const bar = (which, part) => `#${which}bar ${part}`;
    const arrow = (which, lines) => bar(which, `.arrow[data-lines="${lines}"]`);
    // A click on the track beside the box, before it (-1) or after it (1).
    const besideBox = async (which, side) => {
      const track = await page.box(bar(which, '.track'));
      const box = await page.box(bar(which, '.thumb'));
      const [t0, t1, b0, b1] = which === 'h'
        ? [track.x, track.x + track.width, box.x, box.x + box.width]
        : [track.y, track.y + track.height, box.y, box.y + box.height];
      check(side < 0 ? b0 - t0 >= 4 : t1 - b1 >= 4, `no track ${side < 0 ? 'before' : 'after'} the ${which} box`);
      const along = side < 0 ? (t0 + b0) / 2 : (b1 + t1) / 2;
      if (which === 'h') await page.click(along, track.y + track.height / 2);
      else await page.click(track.x + track.width / 2, along);
    };

    await scrolledTo([0, 0], 'at the start');

    // The arrows: a line each.
    await page.clickOn(arrow('h', 1));
    await scrolledTo(await clamp([at[0] + LINE, at[1]]), 'the right arrow');
    await page.clickOn(arrow('v', 1));
    await page.clickOn(arrow('v', 1));
    await scrolledTo(await clamp([at[0], at[1] + 2 * LINE]), 'the down arrow twice');
    await page.clickOn(arrow('h', -1));
    await page.clickOn(arrow('v', -1));
    await scrolledTo(await clamp([at[0] - LINE, at[1] - LINE]), 'the left and the up arrow');

    // The wheel over the scene, down and then sideways: three lines a notch, which a
    // browser reports as 100 pixels (Chromium's mouse wheel) or as 3 lines; back up by a
    // notch in lines.
    await page.evaluate(() => {
      window.mjWheels = [];
      window.addEventListener('wheel', (e) => window.mjWheels.push([e.deltaX, e.deltaY, e.deltaMode]));
    });
    const over = await page.box('#scene');
    await page.wheel(over.x + 300, over.y + 300, 0, 100);
    const [down] = await page.evaluate(() => window.mjWheels);
    check(JSON.stringify(down) === '[0,100,0]', `the wheel turned by ${down}, want a notch of 100 pixels`);
    const notched = await clamp([at[0], at[1] + LINES_A_NOTCH * LINE]);
    await scrolledTo(notched, 'the wheel');
    await page.evaluate(() => document.getElementById('scene').dispatchEvent(new WheelEvent('wheel', {
      deltaY: -3, deltaMode: WheelEvent.DOM_DELTA_LINE, bubbles: true, cancelable: true })));
    await scrolledTo(await clamp([notched[0], notched[1] - LINES_A_NOTCH * LINE]), 'a notch of 3 lines up');
    await page.wheel(over.x + 300, over.y + 300, 100, 0);
    const [, , sideways] = await page.evaluate(() => window.mjWheels);
    check(JSON.stringify(sideways) === '[100,0,0]', `the wheel turned sideways by ${sideways}`);
    await scrolledTo(await clamp([at[0] + LINES_A_NOTCH * LINE, at[1]]), 'the wheel sideways');

    // A dragged box: the content stays until the box is let go, then goes where it was
    // dragged, here past the end of the track (side 1) and back past its start (-1).
    const drag = async (which, side, want) => {
      const box = await page.box(bar(which, '.thumb'));
      const track = await page.box(bar(which, '.track'));
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      const past = (from, length) => (side > 0 ? from + length + 20 : from - 20);
      const [tx, ty] = which === 'h' ? [past(track.x, track.width), y] : [x, past(track.y, track.height)];
      const before = await gaugesAt();
      await page.mouseDown(x, y);
      await page.mouseMove((x + tx) / 2, (y + ty) / 2);
      await page.mouseMove(tx, ty);
      const moved = await page.box(bar(which, '.thumb'));
      check(JSON.stringify(moved) !== JSON.stringify(box), `the ${which} box does not follow the mouse`);
      const during = await gaugesAt();
      check(JSON.stringify(during) === JSON.stringify(before),
            `the content moved while the ${which} box was dragged: ${JSON.stringify(during)}`);
      await scrolledTo(at, `the ${which} box held`);
      await page.mouseUp(tx, ty);
      await scrolledTo(await clamp(want), `the ${which} box let go`);
    };
    await drag('h', 1, [Infinity, at[1]]);
    await drag('v', 1, [at[0], Infinity]);
    await drag('h', -1, [0, at[1]]);
    await drag('v', -1, [at[0], 0]);
    // Half the free track along: half the content that is out of view, to a pixel.
    {
      const box = await page.box(bar('h', '.thumb'));
      const track = await page.box(bar('h', '.track'));
      const free = track.width - box.width;
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      await page.mouseDown(x, y);
      await page.mouseMove(x + free / 2, y);
      await page.mouseUp(x + free / 2, y);
      const half = (RANGE[0] - (await extent())[0]) / 2;
      const [[left]] = await gaugesAt();
      const went = GAUGES[0].Left - left;
      check(Math.abs(went - half) <= 1, `the h box dragged halfway scrolled to ${went}, want ${half}`);
      await scrolledTo([went, at[1]], 'the h box dragged halfway');
    }

    // A page is the client extent. The window made smaller, as by its corner, so that a page
    // is less than the rest of the content.
    await page.evaluate(() => {
      const w = document.getElementById('window');
      w.style.width = '400px';
      w.style.height = '300px';
    });
    await page.waitFor(() => document.getElementById('scene').width < 400, undefined,
                       'the client area to shrink');
    const [w, h] = await extent();
    check(RANGE[0] - w > w && RANGE[1] - h > h, `the client ${w}x${h} takes more than half the content`);
    await scrolledTo(at, 'the window made smaller');
    await besideBox('h', 1);
    await scrolledTo(await clamp([at[0] + w, at[1]]), 'a click after the h box');
    await besideBox('v', 1);
    await scrolledTo(await clamp([at[0], at[1] + h]), 'a click after the v box');
    await besideBox('h', 1);
    await scrolledTo(await clamp([at[0] + w, at[1]]), 'a click after the h box, to the end');
    await besideBox('v', 1);
    await scrolledTo(await clamp([at[0], at[1] + h]), 'a click after the v box, to the end');
    await besideBox('h', -1);
    await scrolledTo(await clamp([at[0] - w, at[1]]), 'a click before the h box');
    await besideBox('v', -1);
    await scrolledTo(await clamp([at[0], at[1] - h]), 'a click before the v box');
    check(at[0] > 0 && at[1] > 0, `paging back went to the start: ${at}`);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log('ok: arrows, wheel, dragged boxes and pages scroll the scene and the gauges');
  } finally {
    await s.close();
  }
});
