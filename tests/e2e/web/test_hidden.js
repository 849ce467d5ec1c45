#!/usr/bin/env node
// The patrol timer in a player's browser (Chromium's background throttling left on): while
// another tab is in front of the game's, the monster keeps walking at its period, not at
// the one tick a second a hidden tab's own timers get; a page kept busy past several
// periods gets one patrol step for all of them, not a burst; and where the page may make no
// worker, it walks by the page's own timers. The monster's place is read
// from the game's canvas, which a hidden tab still paints and hands out.
//
//   test_hidden.js <site> <assets> <replay> <chromium>
'use strict';

const path = require('path');
const { execFileSync } = require('child_process');
const { check, waitFor, statesAfter, start, run } = require('./session.js');
const [site, assets, replay, chromium] = process.argv.slice(2);

const PERIOD = require(path.resolve(assets, 'layout.json'))
  .Components.find((c) => c.Name === 'Timer2').Interval;
// How many patrol steps the hidden tab is watched for: a few seconds of them.
const HIDDEN_STEPS = 15;

// The monster's Left from the start and after each of `ticks` patrol ticks, as the rules
// driver walks it.
function walk(ticks) {
  const out = execFileSync(replay, { input: 'tick2\n'.repeat(ticks),
                                     env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  return out.toString().trim().split('\n').map((line) => {
    const m = line.match(/monster=(-?\d+),/);
    check(m, `replay printed no monster: ${line}`);
    return Number(m[1]);
  });
}

run(async () => {
  const s = await start({ site, assets, chromium }, { throttle: true });
  try {
    const { browser, page, lab } = s;
    const lefts = walk(400);
    const [scene] = statesAfter(replay, []);
    let ticks = 0;

    // How many patrol ticks the game has run, from the monster's place in its canvas: the
    // first tick from `ticks` on at which the walk stands where the canvas shows it.
    const ticksSeen = async () => {
      const png = await page.evaluate(() =>
        document.getElementById('scene').toDataURL('image/png').split(',')[1]);
      await lab.evaluate((b) => mjLab.shot(b), png);
      const candidates = [];
      for (let i = ticks; i < Math.min(lefts.length, ticks + 60); i++) candidates.push([i, lefts[i]]);
      const found = await lab.evaluate(({ state, candidates }) => {
        for (const [i, left] of candidates) {
          const s = Object.assign({}, state, { monster: [left, 120] });
          if (mjLab.mismatches(s, [left, 120, 116, 184]).count === 0) return i;
        }
        return null;
      }, { state: scene, candidates });
      check(found !== null, `the monster shows nowhere its walk leads from Left ${lefts[ticks]}`);
      return found;
    };
    const hidden = () => page.evaluate(() => document.visibilityState === 'hidden');

    // Another tab in front of the game's, in the same window: the game's tab is hidden.
    ticks = await ticksSeen();
    const from = ticks;
    const hiddenAt = Date.now();
    const other = await browser.newPage({ window: false });
    await other.bringToFront();
    check(await hidden(), 'the game\'s tab is not hidden behind another');
    await waitFor(async () => {
      check(await hidden(), 'the game\'s tab showed again while it was watched');
      ticks = await ticksSeen();
      return { ok: ticks - from >= HIDDEN_STEPS, steps: ticks - from };
    }, `${HIDDEN_STEPS} patrol steps of ${PERIOD} ms in a hidden tab`, 2 * HIDDEN_STEPS * PERIOD);
    const spent = Date.now() - hiddenAt;
    check(spent >= HIDDEN_STEPS * PERIOD / 2,
          `${ticks - from} patrol steps in ${spent} ms: faster than one per ${PERIOD} ms`);

    // The game in front again, then busy for five periods: one step for all of them. The
    // step count is held to what the time outside the busy span allows, and one more.
    await page.bringToFront();
    check(!(await hidden()), 'the game\'s tab did not come to the front again');
    const t0 = Date.now();
    ticks = await ticksSeen();
    const before = ticks;
    const busy = await page.evaluate((ms) => {
      const begin = performance.now();
      while (performance.now() - begin < ms) { /* the page does nothing else meanwhile */ }
      return performance.now() - begin;
    }, 5 * PERIOD);
    await waitFor(async () => {
      ticks = await ticksSeen();
      return { ok: ticks > before };
    }, 'the patrol to step after a busy page', 10 * PERIOD);
    const free = Date.now() - t0 - busy;
    const steps = ticks - before;
    check(steps <= Math.floor(free / PERIOD) + 2,
          `${steps} patrol steps after the page was busy for ${Math.round(busy)} ms and free for ` +
          `${free} ms: the missed ticks came one by one, not merged into one`);

    // The page's timers themselves, in the game's page beside the game's own: each one's
    // first tick one interval after it starts; and a timer stopped while its tick waits in
    // the page's queue (the page busy past its period) ticks no more after that one, which
    // the program's table finds stopped, as a timer started after it and ticking three
    // times shows.
    // Their ticks go to the program by id: this test's own, by ids the program's table
    // never gives, are kept from it.
    const timers = await page.evaluate(async (intervals) => {
      const mine = new Map();
      const program = Module._mj_tick;
      Module._mj_tick = (id) => (mine.has(id) ? mine.get(id)() : program(id));
      let lastId = 0;
      const start = (interval, tick) => {
        const id = --lastId;
        Module.timers.start(id, interval);
        mine.set(id, tick);
        return id;
      };
      const first = await Promise.all(intervals.map((interval) => new Promise((resolve) => {
        const begin = performance.now();
        const id = start(interval, () => {
          Module.timers.stop(id);
          resolve({ interval, after: performance.now() - begin });
        });
      })));
      let stoppedTicks = 0;
      const stopped = start(intervals[0], () => { stoppedTicks++; });
      const begin = performance.now();
      while (performance.now() - begin < 5 * intervals[0]) { /* its tick falls due meanwhile */ }
      Module.timers.stop(stopped);
      await new Promise((resolve) => {
        let n = 0;
        const witness = start(intervals[0], () => {
          if (++n === 3) { Module.timers.stop(witness); resolve(); }
        });
      });
      Module._mj_tick = program;
      return { first, stoppedTicks };
    }, [100, 200]);
    for (const { interval, after } of timers.first) {
      check(after >= interval / 2 && after <= 2 * interval,
            `a ${interval} ms timer's first tick came ${Math.round(after)} ms after its start`);
    }
    check(timers.stoppedTicks <= 1,
          `a timer stopped with its tick waiting still got ${timers.stoppedTicks} tick(s)`);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);

    // A page that may make no worker (its host's content policy refusing one) ticks by its
    // own timers: the monster walks all the same.
    await page.send('Page.addScriptToEvaluateOnNewDocument', {
      source: 'window.Worker = function Worker() { throw new DOMException("refused", "SecurityError"); };',
    });
    await s.reload();
    ticks = 0;
    const unworked = await ticksSeen();
    await waitFor(async () => {
      ticks = await ticksSeen();
      return { ok: ticks >= unworked + 3, steps: ticks - unworked };
    }, 'the patrol to step on a page that may make no worker', 20 * PERIOD);
    console.log(`ok: ${HIDDEN_STEPS} patrol steps in ${spent} ms in a hidden tab; ` +
                `${steps} after ${Math.round(busy)} ms busy; first ticks ` +
                timers.first.map(({ interval, after }) => `${interval}: ${Math.round(after)} ms`)
                  .join(', ') + '; no tick after a stop');
  } finally {
    await s.close();
  }
});
