#!/usr/bin/env node
// The game by touch on a phone's screen (390 by 844 CSS pixels, three device pixels each,
// five fingers), against the rules driver (`replay`), the scene looked at in its canvas:
//   keys        a tap on each on-screen key is that key's key-down; a held key repeats
//               after half a second, then 30 times a second; of two fingers the latest
//               key repeats, and once it is let go none does; the page neither scrolls,
//               zooms nor opens a menu under the fingers.
//   pinch       two fingers spread beside the window zoom the page; on the scene or an
//               on-screen key they do not, and give the rules nothing but that key's.
//   pointer     a laptop's page (a fine pointer) whose screen becomes a touch screen: the
//               keys come and a tap reaches the rules; fine again, the desktop's window.
//   hit         the figure stepped right by taps, the space bar tapped as the monster comes
//               to the beam's tip: a hit in the gauges as the rules have it.
//   lost.ok     four lives lost by taps; the lost box dismissed by a tap on its OK button
//   lost.close  or on its close box; the game ends with status 0.
//
//   test_touch.js <site> <assets> <replay> <chromium> <part>
'use strict';

const fs = require('fs');
const path = require('path');
const { TOP_BOX, check, waitFor, statesAfter, outcomesAt, start, run } = require('./session.js');
const [site, assets, replay, chromium, part] = process.argv.slice(2);

const PHONE = { width: 390, height: 844, scale: 3, mobile: true, touch: true, canvas: true };
// A laptop's screen, its pointer fine until the test makes it coarse.
const LAPTOP = { width: 1366, height: 768, scale: 1, canvas: true };
const FIGURE = [76, 121];
const KEY = { 37: '#pad .left', 38: '#pad .up', 39: '#pad .right', 40: '#pad .down',
              32: '#pad .space' };
const after = (inputs) => statesAfter(replay, inputs).pop();

// A rectangle around the figure and the beam of each state, within the canvas.
function around(canvas, ...states) {
  let [l, t, r, b] = [Infinity, Infinity, -Infinity, -Infinity];
  for (const { figure: [fx, fy], beam: [bx, by, bw] } of states) {
    l = Math.min(l, fx, bx); t = Math.min(t, fy, by);
    r = Math.max(r, fx + FIGURE[0], bx + bw); b = Math.max(b, fy + FIGURE[1], by + 9);
  }
  [l, t] = [Math.max(0, l - 8), Math.max(0, t - 8)];
  [r, b] = [Math.min(canvas[0], r + 8), Math.min(canvas[1], b + 8)];
  return [l, t, r - l, b - t];
}

// The key-downs the on-screen keys give the program, with the page's time of each.
async function recordKeys(page) {
  await page.evaluate(() => {
    window.mjKeys = [];
    if (window.mjKeysKept) return;
    window.mjKeysKept = true;
    // The loader puts the program's own function in place of its first call's: kept under.
    let keyDown = Module._mj_key_down;
    const kept = (vk) => { window.mjKeys.push([vk, performance.now()]); keyDown(vk); };
    Object.defineProperty(Module, '_mj_key_down', { get: () => kept, set: (f) => { keyDown = f; } });
  });
}
const keysGiven = (page) => page.evaluate(() => window.mjKeys);
// Waits until the page has given `n` key-downs or more; all it has given then.
const untilKeys = (page, n, what) => page.waitFor((k) => window.mjKeys.length >= k &&
  window.mjKeys, n, what);
// Waits until `ms` of the page's time have passed since its key-down `i` (or now): what
// must not come meanwhile has had time to.
const quietFor = (page, ms, i) => page.evaluate(({ ms, i }) => {
  const from = i === undefined ? performance.now() : window.mjKeys[i][1];
  return new Promise((r) => { const look = () => (performance.now() - from >= ms ? r() : setTimeout(look, 20)); look(); });
}, { ms, i });

const PARTS = {
  async keys(s) {
    const { page } = s;
    const canvas = await page.evaluate(() => [document.getElementById('scene').width,
                                              document.getElementById('scene').height]);
    const shows = (state, what, previous = state) =>
      waitFor(() => s.look(state, { rect: around(canvas, state, previous) }), what);
    const untouched = async (what) => {
      const where = await page.evaluate(() => [window.scrollX, window.scrollY,
                                               document.scrollingElement.scrollTop,
                                               visualViewport.scale, visualViewport.offsetTop,
                                               visualViewport.offsetLeft]);
      check(where.join() === '0,0,0,1,0,0', `${what} scrolled or zoomed the page: ${where}`);
    };

    // A tap on each key, one after the other.
    await recordKeys(page);
    const taps = [39, 40, 37, 38, 39, 32];
    for (let n = 1; n <= taps.length; n++) {
      await page.tapOn(KEY[taps[n - 1]], n);
      // The shot's beam shows for a tenth of a second: looked for once it has gone.
      const want = after([...taps.slice(0, n), ...(taps[n - 1] === 32 ? ['tick1'] : [])]);
      await shows(want, `the tap on ${taps[n - 1]} to show the figure at ${want.figure}, ` +
                        `the beam at ${want.beam}`, after(taps.slice(0, n - 1)));
    }
    const tapped = (await keysGiven(page)).map(([vk]) => vk);
    check(tapped.join() === taps.join(), `the taps gave ${tapped}, want ${taps}`);
    await untouched('the taps');

    // A held key: a key-down, the first repeat half a second later, then one each 33 ms,
    // each a step of the figure; none once it is let go.
    await s.reload();
    await recordKeys(page);
    await page.touchOn(KEY[39], 1);
    await untilKeys(page, 5, 'the held key to repeat');
    // Held, the key shows pressed, and it alone.
    const pressed = () => page.evaluate(() => [...document.querySelectorAll('#pad .key')]
      .filter((k) => getComputedStyle(k).borderTopStyle === 'inset').map((k) => k.classList[1]).join());
    check(await pressed() === 'right', `the keys shown pressed are "${await pressed()}", want right`);
    await page.touchUp(1);
    const held = await keysGiven(page);
    await quietFor(page, 300);
    const heldAll = await keysGiven(page);
    check(await pressed() === '', `let go, the keys shown pressed are "${await pressed()}"`);
    check(heldAll.length <= held.length + 1,
          `the key went on repeating after it was let go: ${heldAll.length - held.length} more`);
    check(heldAll.every(([vk]) => vk === 39), `the held key gave ${heldAll.map(([vk]) => vk)}`);
    const gaps = heldAll.slice(1).map(([, t], i) => t - heldAll[i][1]);
    // Loosely: a loaded machine's timers come late, never early.
    check(gaps[0] >= 480 && gaps[0] < 1500, `the first repeat came after ${gaps[0]} ms, want 500`);
    const later = gaps.slice(1).sort((a, b) => a - b);
    const median = later[Math.floor(later.length / 2)];
    check(median >= 16 && median < 100, `the repeats came every ${median} ms, want 33`);
    const rights = Array(heldAll.length).fill(39);
    await shows(after(rights), `the figure ${rights.length} steps right`, after([]));

    // Two fingers: the right arrow held, then the left; the left repeats, the right no more;
    // let go, the left stops and the right, still held, does not start again.
    await recordKeys(page);
    await page.touchOn(KEY[39], 2);
    await untilKeys(page, 3, 'the right arrow to repeat');
    await page.touchOn(KEY[37], 3);
    const bothFrom = (await keysGiven(page)).length;
    await page.waitFor((i) => window.mjKeys.slice(i).filter(([vk]) => vk === 37).length >= 3,
                       bothFrom, 'the left arrow, the latest, to repeat');
    await page.touchUp(3);
    let given = await keysGiven(page);
    await quietFor(page, 300);
    const stillHeld = await keysGiven(page);
    await page.touchUp(2);
    check(stillHeld.length <= given.length + 1,
          `a key went on repeating once the latest was let go: ${stillHeld.slice(given.length)}`);
    given = stillHeld.map(([vk]) => vk);
    const firstLeft = given.indexOf(37);
    check(firstLeft > 0 && given.slice(firstLeft).every((vk) => vk === 37),
          `the right arrow repeated once the left was pressed: ${given}`);
    const twoFingers = [...rights, ...given];
    await shows(after(twoFingers), 'the figure where the two fingers put it', after(rights));

    // A finger on the scene: pinched, swept and tapped twice, the page stays as it is; a
    // long press opens no menu.
    const scene = await page.box('#scene');
    const [cx, cy] = [scene.x + 40, scene.y + 40];
    await page.touchDown(4, cx, cy);
    await page.touchDown(5, cx + 10, cy + 10);
    for (let d = 10; d <= 100; d += 10) {
      await page.touchMove(4, cx - d / 4, cy - d / 4);
      await page.touchMove(5, cx + d, cy + d);
    }
    await page.touchUp(5);
    await page.touchUp(4);
    await page.touchDown(4, cx, cy + 60);
    for (let d = 0; d <= 150; d += 15) await page.touchMove(4, cx + d / 3, cy + 60 - d);
    await page.touchUp(4);
    for (let i = 0; i < 2; i++) await page.tap(cx, cy);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    await untouched('a pinch, a sweep or a double tap');
    const menu = await page.evaluate(() => !document.getElementById('scene').dispatchEvent(
      new MouseEvent('contextmenu', { bubbles: true, cancelable: true })));
    check(menu, 'a long press would open the page\'s menu');
    const selected = await page.evaluate(() => String(window.getSelection()));
    check(selected === '', `the touches selected "${selected}"`);
    const more = (await keysGiven(page)).length - stillHeld.length;
    check(more === 0, `the touches on the scene gave ${more} key-downs`);
    return 'a tap on each key, a held key, two fingers; the page stays put';
  },

  // Two fingers spread apart beside the window zoom the page, as on any page; on the window
  // or on an on-screen key they are the game's, and the page stays as it is. Each pinch on
  // the page loaded anew, unzoomed, and looked at after the same two frames: the pinch
  // beside, which must show, tells that they are time enough for the others' to.
  async pinch(s) {
    const { page } = s;
    const PLACES = [
      { where: 'beside the window', zooms: true },
      { where: 'on the scene', on: '#scene' },
      { where: 'on the up arrow', on: KEY[38], vk: 38 },
      { where: 'on the space bar', on: KEY[32], vk: 32 },
    ];
    for (const { where, on, vk, zooms } of PLACES) {
      await s.reload();
      await recordKeys(page);
      let at;
      if (on) {
        const b = await page.box(on);
        at = [b.x + b.width / 2, b.y + b.height / 2];
      } else {
        // Halfway between the window and the keys below it, where the page shows nothing.
        const [w, k] = [await page.box('#window'), await page.box('#pad .arrows')];
        at = [w.x + w.width / 2, (w.y + w.height + k.y) / 2];
      }
      const [x, y] = at;
      const under = await page.evaluate(([x, y]) => [x - 10, x + 10].map((fx) => {
        const e = document.elementFromPoint(fx, y);
        return e === document.body ? 'body' : e.id ? `#${e.id}` : `.${[...e.classList].join('.')}`;
      }), at);
      check(under.every((e) => (on ? under[0] === e && e !== 'body' : e === 'body')),
            `the fingers ${where} are on ${under}`);
      const zoom = await page.evaluate(() => visualViewport.scale);
      check(zoom === 1, `${where}: the page starts zoomed by ${zoom}`);
      // Put down 20 pixels apart, spread to 140 across, a finger a step.
      await page.touchDown(1, x - 10, y);
      await page.touchDown(2, x + 10, y);
      for (let d = 5; d <= 60; d += 5) {
        await page.touchMove(1, x - 10 - d, y);
        await page.touchMove(2, x + 10 + d, y);
      }
      await page.touchUp(2);
      await page.touchUp(1);
      const seen = await page.evaluate(() => new Promise((r) => requestAnimationFrame(() =>
        requestAnimationFrame(() => r([visualViewport.scale, window.scrollX, window.scrollY])))));
      if (zooms) check(seen[0] > 1, `a pinch ${where} left the page unzoomed: ${seen}`);
      else check(seen.join() === '1,0,0', `a pinch ${where} zoomed or scrolled the page: ${seen}`);
      // On the scene the fingers give the rules nothing; on a key, that key's key-downs.
      const given = (await keysGiven(page)).map(([k]) => k);
      if (vk) check(given.length > 0 && given.every((k) => k === vk), `a pinch ${where} gave ${given}`);
      else check(given.length === 0, `a pinch ${where} gave the key-downs ${given}`);
    }
    return 'a pinch zooms the page beside the window, not on it or on its keys';
  },

  // A laptop folded into a tablet: loaded with a fine pointer, the page has no keys; once
  // the screen's pointer is coarse the keys come and a tap on one reaches the rules; fine
  // again, they go and the window is as the desktop had it.
  async pointer(s) {
    const { page } = s;
    const looks = () => page.evaluate(() => {
      const win = document.getElementById('window');
      const r = win.getBoundingClientRect();
      const scene = document.getElementById('scene');
      const client = document.getElementById('client');
      const shown = (id, thickness) => {
        const bar = document.getElementById(id);
        return bar.hidden ? 0 : bar[thickness];
      };
      return {
        window: [r.x, r.y, r.width, r.height],
        transform: getComputedStyle(win).transform,
        title: document.getElementById('titlebar').offsetHeight,
        bar: Module.page.barThickness(),
        scene: [scene.width, scene.height],
        keys: document.querySelectorAll('#pad .key').length,
        pad: [...document.body.classList].filter((c) => c.startsWith('pad-')).join(),
        // The scene and the bars as they show fill the client area: the program laid it out
        // with the bars the frame has.
        filled: scene.width + shown('vbar', 'offsetWidth') === client.clientWidth &&
                scene.height + shown('hbar', 'offsetHeight') === client.clientHeight,
      };
    });
    const desktop = await looks();
    check(desktop.keys === 0 && desktop.title === 18 && desktop.bar === 16 &&
          desktop.transform === 'none' && desktop.filled,
          `a fine pointer's page is ${JSON.stringify(desktop)}`);

    await page.touchScreen(true);
    await waitFor(async () => {
      const l = await looks();
      return { ok: l.keys === 5 && l.title > 18 && l.bar > 16 && l.filled, ...l };
    }, 'the on-screen keys and a finger\'s frame, laid out, once the pointer is coarse');
    const canvas = await page.evaluate(() => [document.getElementById('scene').width,
                                              document.getElementById('scene').height]);
    await recordKeys(page);
    await page.tapOn(KEY[39], 1);
    await untilKeys(page, 1, 'the tap on the right arrow');
    const tapped = (await keysGiven(page)).map(([vk]) => vk);
    check(tapped.join() === '39', `the tap gave ${tapped}, want 39`);
    const want = after([39]);
    await waitFor(() => s.look(want, { rect: around(canvas, want, after([])) }),
                  `the tap to show the figure at ${want.figure}`);

    await page.touchScreen(false);
    await waitFor(async () => {
      const l = await looks();
      return { ok: JSON.stringify(l) === JSON.stringify(desktop), ...l };
    }, `the window as the desktop had it, ${JSON.stringify(desktop)}, once the pointer is fine`);
    return 'the keys come with a coarse pointer after the load, work, and go with a fine one';
  },

  async hit(s) {
    const { page } = s;
    const STEPS = 25;
    const RIGHT = Array(STEPS).fill(39);
    const stepped = after(RIGHT);
    const hit = (o) => o.score === stepped.score + 1 && o.ammo === stepped.ammo - 1 &&
                       o.lives === stepped.lives;
    const walk = statesAfter(replay, [...RIGHT, ...Array(80).fill('tick2')]).slice(STEPS);
    const shots = walk.map((_, k) => after([...RIGHT, ...Array(k).fill('tick2'), 32]));
    const first = shots.findIndex(hit);
    check(first > 0, 'the rules driver\'s shot never hits the monster');
    const aim = walk[first].monster[0];
    for (let attempt = 1; ; attempt++) {
      for (let i = 0; i < STEPS; i++) await page.tapOn(KEY[39], 1);
      const g = await s.gauges();
      if (g.score !== stepped.score || g.lives !== stepped.lives) {
        check(attempt < 3, `three times the taps came too late: ${JSON.stringify(g)}`);
        await s.reload();
        continue;
      }
      const left = await s.monsterComes(stepped, aim);
      await page.tapOn(KEY[32], 2);
      const got = await waitFor(async () => {
        const now = await s.gauges();
        return { ok: now.score !== g.score || now.ammo !== g.ammo || now.lives !== g.lives, ...now };
      }, 'the gauges to change after the tap on the space bar');
      const outcomes = outcomesAt(replay, RIGHT, left, 32, 40);
      const late = outcomes.findIndex((o) => o.score === got.score && o.ammo === got.ammo &&
                                             o.lives === got.lives);
      check(late >= 0, `after the tap the gauges are ${JSON.stringify(got)}, which no moment ` +
                       `of the rules driver's walk from ${left} gives`);
      if (hit(outcomes[late])) break;
      check(attempt < 3, `three taps came too late for the monster seen at ${left}`);
      await s.reload();
    }
    return 'a hit by touch, in the gauges as the rules have it';
  },

  // The window's own controls by touch, the window shown scaled: the bars' arrows and
  // boxes scroll the scene (the gauges, at their layout places less the scroll, tell how
  // far), the maximise button fills the room beside the keys unscaled, the close box ends.
  async frame(s) {
    const { page } = s;
    const layout = JSON.parse(fs.readFileSync(path.join(assets, 'layout.json'), 'utf8'));
    const [first] = layout.Controls.filter((c) => c.Class === 'TProgressBar');
    const range = Math.max(...layout.Controls.map((c) => c.Left + c.Width));
    const scroll = () => page.evaluate(([l, t]) => {
      const g = document.querySelector('#client progress');
      return [l - g.offsetLeft, t - g.offsetTop];
    }, [first.Left, first.Top]);
    const scrolled = (want, what) => page.waitFor(([l, t, x, y]) => {
      const g = document.querySelector('#client progress');
      return Math.abs(l - g.offsetLeft - x) <= 1 && Math.abs(t - g.offsetTop - y) <= 1;
    }, [first.Left, first.Top, ...want], `${what} to scroll to ${want}`).catch(async (e) => {
      check(false, `${e.message}: at ${await scroll()}`);
    });
    await page.tapOn('#vbar .arrow[data-lines="1"]');
    await page.waitFor((t) => document.querySelector('#client progress').offsetTop < t,
                       first.Top, 'a tap on the down arrow to scroll');
    const [across] = await scroll();
    check(across === 0, `a tap on the down arrow scrolled across to ${across}`);
    await page.tapOn('#vbar .arrow[data-lines="-1"]');
    await scrolled([0, 0], 'a tap on the up arrow');
    // The box dragged by a finger halfway along its free track: half the hidden content,
    // however the window is scaled.
    const box = await page.box('#hbar .thumb');
    const track = await page.box('#hbar .track');
    const free = track.width - box.width;
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    await page.touchDown(1, x, y);
    for (let d = 1; d <= 4; d++) await page.touchMove(1, x + free / 8 * d, y);
    await page.touchUp(1, { still: true });
    const extent = await page.evaluate(() => document.getElementById('scene').width);
    const half = (range - extent) / 2;
    await page.waitFor((x0) => document.querySelector('#client progress').offsetLeft !== x0,
                       first.Left, 'the dragged box to scroll');
    const [went] = await scroll();
    // A scaled box moves by whole CSS pixels of the window: a few of the content's each.
    check(Math.abs(went - half) <= 4, `the box dragged halfway scrolled to ${went}, want ${half}`);

    await page.tapOn('#maximise');
    await page.waitFor(() => {
      const win = document.getElementById('window');
      const r = win.getBoundingClientRect();
      const keys = [...document.querySelectorAll('#pad .key')].map((k) => k.getBoundingClientRect());
      return win.classList.contains('maximised') && r.width === win.offsetWidth &&
        r.x >= 0 && r.y >= 0 && r.right <= innerWidth && r.bottom <= innerHeight &&
        keys.every((k) => k.right <= r.x || k.x >= r.right || k.bottom <= r.y || k.y >= r.bottom);
    }, undefined, 'the maximised window to fill the room beside the keys, unscaled');
    await page.tapOn('#close');
    await page.waitFor(() => mjSeen.exitStatus !== undefined, undefined,
                       'the program to end by the close box');
    const status = await page.evaluate(() => mjSeen.exitStatus);
    check(status === 0, `the program ended with status ${status}`);
    return 'the bars, the maximise button and the close box by touch';
  },

  async lost(s, how) {
    const { page, lab, grab } = s;
    const monsterLeft = async () => {
      await grab([0, 0, 400, 120 + 184]);
      return lab.evaluate(() => mjLab.monsterLeft({ figure: [-1000, -1000], beam: [0, 0, 0] }));
    };
    // As web.lost has it: four contacts while the monster walks in the figure's reach.
    const near = await waitFor(async () => {
      const left = await monsterLeft();
      return { ok: left !== null && left >= 55 && left <= 65, left };
    }, 'the monster to come into the figure\'s reach', 60000);
    for (let i = 0; i < 4; i++) await page.tapOn(KEY[32], i + 1);
    const lives = await page.evaluate(() => document.querySelector('#client progress').value);
    await page.waitFor(() => document.querySelector('dialog') !== null, undefined,
                       `the lost box after four contacts from ${near.left} (${lives} lives left)`);
    const target = await page.box(`${TOP_BOX} ${how === 'ok' ? '.box-ok' : '.box-close'}`);
    check(target.width >= 44 && target.height >= 36,
          `the box's ${how} is ${target.width}x${target.height}, too small for a finger`);
    await page.tapOn(`${TOP_BOX} ${how === 'ok' ? '.box-ok' : '.box-close'}`, 9);
    await page.waitFor(() => mjSeen.exitStatus !== undefined, undefined,
                       'the program to end', 10000);
    const end = await page.evaluate(() => ({
      status: mjSeen.exitStatus,
      window: !document.getElementById('window').hidden,
      pad: !!document.querySelector('#pad') && getComputedStyle(document.querySelector('#pad')).display !== 'none',
    }));
    check(end.status === 0, `the program ended with status ${end.status}`);
    check(!end.window && !end.pad, `after the end the window (${end.window}) or keys (${end.pad}) show`);
    return `four lives lost by taps, the lost box's ${how} tapped, the game ended with 0`;
  },
};

run(async () => {
  const [name, how] = part.split('.');
  check(PARTS[name], `no part "${part}"`);
  const s = await start({ site, assets, chromium }, name === 'pointer' ? LAPTOP : PHONE);
  try {
    const said = await PARTS[name](s, how);
    check(s.page.errors.length === 0, `the page raised: ${s.page.errors}`);
    console.log(`ok: ${said}`);
  } finally {
    await s.close();
  }
});
