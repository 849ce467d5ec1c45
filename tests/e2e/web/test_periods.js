#!/usr/bin/env node
// The timers' periods in the browser, held to what the desktops' are held to (check_periods
// in tests/harness/mjtest/timing.py, whose tolerances this test takes): a shot from the start
// place lasts about 100 ms, its beam timed from the frames the page shows; the monster walks
// about one step per 200 ms, its steps counted over a few seconds. A loaded machine makes
// ticks late, so a shot or a span is measured again before it counts as wrong.
//
// end: once the game has ended, so has the timers' worker; and where the page may make no
// worker, the game's end raises nothing.
//
//   test_periods.js <site> <assets> <replay> <chromium> <python3> <tests/harness> [periods|end]
'use strict';

const { execFileSync } = require('child_process');
const { check, waitFor, statesAfter, start, run } = require('./session.js');
const [site, assets, replay, chromium, python, harness, which = 'periods'] = process.argv.slice(2);

const T = JSON.parse(execFileSync(python, ['-m', 'mjtest.timing'], { cwd: harness }));
const [LOW, HIGH] = T.bounds;
const fits = (seen, period) => LOW * period <= seen && seen <= HIGH * period;
// A count of ticks over elapsed seconds, one either way for where in its period the span
// began and ended.
function ticksFit(ticks, elapsed, period) {
  const expected = elapsed / period;
  const low = expected / HIGH - 1, high = expected / LOW + 1;
  return { fit: low <= ticks && ticks <= high, low, high };
}
const BEAM_HEIGHT = 9;

// The monster's Left from the start and after each of `ticks` patrol ticks, as the rules
// driver walks it.
const walk = (ticks) => statesAfter(replay, Array(ticks).fill('tick2')).map((st) => st.monster[0]);

// When the beam first showed in the canvas and when it first showed no more, in the page's
// clock, from the frames after the space bar. The beam's rectangle is held to what it showed
// before the shot; the monster walks far above it.
async function shotLifetime(page, rect) {
  await page.evaluate((r) => {
    const canvas = document.getElementById('scene');
    const g = canvas.getContext('2d');
    const pixels = () => g.getImageData(...r).data;
    const still = pixels();
    const same = (p) => p.every((v, i) => v === still[i]);
    window.mjTestBeam = new Promise((resolve) => {
      let shown = null;
      const end = performance.now() + 3000;
      const look = (now) => {
        const plain = same(pixels());
        if (shown === null && !plain) shown = now;
        if (shown !== null && plain) return resolve({ shown, gone: now });
        if (now > end) return resolve({ shown, gone: null });
        requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
  }, rect);
  await page.keyDown('Space');
  await page.keyUp('Space');
  const { shown, gone } = await page.evaluate(() => window.mjTestBeam);
  check(shown !== null, 'the beam did not show on the space bar');
  check(gone !== null, 'the beam still showed 3 s after the space bar');
  return (gone - shown) / 1000;
}

async function periods() {
  const s = await start({ site, assets, chromium });
  try {
    const { page, lab } = s;
    const [scene, firing] = statesAfter(replay, [32]);
    const [lx, ly, lw] = firing.beam;
    check(lw > 0, `the rules driver's first shot shows no beam: ${JSON.stringify(firing)}`);

    const lifetimes = [];
    for (let i = 0; i <= T.attempts; i++) {
      lifetimes.push(await shotLifetime(page, [lx, ly, lw, BEAM_HEIGHT]));
      if (fits(lifetimes[i], T.shot_period)) break;
    }
    const shots = lifetimes.map((t) => Math.round(t * 1000)).join(', ');
    console.log(`shots lasted ${shots} ms`);
    check(lifetimes.some((t) => fits(t, T.shot_period)),
          `no shot of ${lifetimes.length} lasted about ${T.shot_period * 1000} ms: ${shots} ms`);

    // How many patrol ticks the game has run, and when the canvas showed it so: the first
    // tick from `from` on at which the walk stands where the canvas shows the monster.
    const lefts = walk(400);
    const ticksSeen = async (from) => {
      const { png, at } = await page.evaluate(() => ({
        png: document.getElementById('scene').toDataURL('image/png').split(',')[1],
        at: performance.now() / 1000,
      }));
      await lab.evaluate((b) => mjLab.shot(b), png);
      const candidates = [];
      for (let i = from; i < Math.min(lefts.length, from + 60); i++) candidates.push([i, lefts[i]]);
      const found = await lab.evaluate(({ state, candidates }) => {
        for (const [i, left] of candidates) {
          const st = Object.assign({}, state, { monster: [left, 120] });
          if (mjLab.mismatches(st, [left, 120, 116, 184]).count === 0) return i;
        }
        return null;
      }, { state: scene, candidates });
      check(found !== null, `the monster shows nowhere its walk leads from Left ${lefts[from]}`);
      return { tick: found, at };
    };
    const spans = [];
    let ticks = (await ticksSeen(0)).tick;
    for (let attempt = 0; attempt < T.attempts; attempt++) {
      const first = await ticksSeen(ticks);
      let last = first;
      while (last.at - first.at < T.patrol_span) last = await ticksSeen(last.tick);
      ticks = last.tick;
      const steps = last.tick - first.tick, took = last.at - first.at;
      const { fit, low, high } = ticksFit(steps, took, T.patrol_period);
      spans.push(`${steps} in ${took.toFixed(2)} s`);
      console.log(`monster: ${steps} steps in ${took.toFixed(2)} s, ${low.toFixed(1)} to ` +
                  `${high.toFixed(1)} fit ${T.patrol_period * 1000} ms`);
      // Steps come late under load but never early: too many is wrong at once.
      check(steps <= high, `the monster walked ${steps} steps in ${took.toFixed(2)} s: ` +
                           `faster than a step per ${T.patrol_period * 1000} ms`);
      if (fit) {
        check(page.errors.length === 0, `the page raised: ${page.errors}`);
        console.log(`ok: a shot of ${shots} ms, ${spans[spans.length - 1]}`);
        return;
      }
    }
    check(false, `the monster walked too slowly for a step per ${T.patrol_period * 1000} ms ` +
                 `in every span: ${spans.join('; ')}`);
  } finally {
    await s.close();
  }
}

// The page's dedicated workers as DevTools sees them come and go.
function watchWorkers(page) {
  const live = new Map();
  // Only the page's own workers: its service worker is the site's, not the game's.
  page.browser.listen(page.sessionId, 'Target.attachedToTarget', ({ sessionId, targetInfo }) => {
    if (targetInfo.type === 'worker') live.set(sessionId, targetInfo.url);
  });
  page.browser.listen(page.sessionId, 'Target.detachedFromTarget', ({ sessionId }) => {
    live.delete(sessionId);
  });
  return page.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false,
                                             flatten: true }).then(() => live);
}

const over = (page) => page.waitFor(() => !document.getElementById('over').hidden, undefined,
                                    'the page to say the game is over');

async function end() {
  const s = await start({ site, assets, chromium });
  try {
    const { page } = s;
    const workers = await watchWorkers(page);
    // DevTools' events come between the looks.
    const count = (n) => async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
      return { ok: workers.size === n, workers: [...workers.values()] };
    };
    await waitFor(count(1), 'the timers\' worker');
    await page.clickOn('#close');
    await over(page);
    await waitFor(count(0), 'the timers\' worker to end with the game');

    // A page that may make no worker ticks by its own timers, which end with the game too.
    await page.send('Page.addScriptToEvaluateOnNewDocument', {
      source: 'window.Worker = function Worker() { throw new DOMException("refused", "SecurityError"); };',
    });
    await s.reload();
    await page.clickOn('#close');
    await over(page);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log('ok: the timers\' worker ended with the game; without one the end raises nothing');
  } finally {
    await s.close();
  }
}

run(which === 'end' ? end : periods);
