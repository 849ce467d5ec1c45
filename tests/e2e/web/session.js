// What the browser's end-to-end tests share: the site served from this machine, Chromium
// with the game's page and, in a window of its own, the lab page that composes the pictures
// (compose.js), the rules' states from the Linux build's rules driver, and waiting.
'use strict';

const path = require('path');
const { execFileSync } = require('child_process');
const { launch } = require('../../../support/web/chromium.js');
const { serve } = require('../../../support/web/serve.js');

class TestFailure extends Error {}
// The box on top of those that show: the page shows each in a dialog of its own.
const TOP_BOX = 'dialog:last-of-type';
const check = (ok, what) => { if (!ok) throw new TestFailure(what); };

// Polls `look` until its result has `ok`; a loaded machine may take longer, never forever.
async function waitFor(look, what, timeout = 10000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await look();
    if (last && last.ok) return last;
  }
  throw new TestFailure(`timed out waiting for ${what}: ${JSON.stringify(last)}`);
}

// A state line of the rules driver as an object, or null for any other line.
function stateOf(line) {
  const m = line.match(/figure=(-?\d+),(-?\d+) beam=(-?\d+),(-?\d+),(-?\d+) monster=(-?\d+),(-?\d+) lives=(\d+) ammo=(\d+) score=(\d+)/);
  if (!m) return null;
  const v = m.slice(1).map(Number);
  return { figure: [v[0], v[1]], beam: [v[2], v[3], v[4]], monster: [v[5], v[6]],
           lives: v[7], ammo: v[8], score: v[9] };
}

// What the headless rules driver says to the inputs: the states (the start first, then one
// an input) and its other lines (`error TEXT`, `lost`, `closed`). A number is a key-down of
// that code, a string one of the driver's own lines ("tick2", "scroll 0 8", "notimers").
function replayRun(replay, inputs) {
  const script = inputs.map((i) => (typeof i === 'number' ? `key ${i}` : i) + '\n').join('');
  const out = execFileSync(replay, { input: script,
                                     env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  const states = [];
  const said = [];
  for (const line of out.toString().trim().split('\n')) {
    const state = stateOf(line);
    if (state) states.push(state); else said.push(line);
  }
  return { states, said };
}

// The rules' state after each of the inputs, where the driver says nothing else.
function statesAfter(replay, inputs) {
  const { states, said } = replayRun(replay, inputs);
  check(said.length === 0, `replay printed no state: ${said[0]}`);
  return states;
}

// How many patrol ticks after `inputs` the rules driver's monster first stands at `left`.
function ticksTo(replay, inputs, left) {
  const states = statesAfter(replay, [...inputs, ...Array(200).fill('tick2')]);
  const k = states.findIndex((st, i) => i > inputs.length && st.monster[0] === left);
  check(k > 0, `the rules driver's monster never walks to ${left}`);
  return k - inputs.length;
}

// The states after `inputs`, the monster's walk to `left` and then key `vk`, with the monster
// where it was seen and up to `late` ticks on (three by default): it may walk on between a
// shot that sees it and the key.
function outcomesAt(replay, inputs, left, vk, late = 3) {
  const k = ticksTo(replay, inputs, left);
  return Array.from({ length: late + 1 }, (_, d) =>
    statesAfter(replay, [...inputs, ...Array(k + d).fill('tick2'), vk]).pop());
}

// Serves the site (and assets/ for the lab), starts Chromium, opens the game's page and
// waits for its first frame. options: viewport, scale (device pixels per CSS pixel), throttle
// (see chromium.js), query (appended to the page's address), before (a script run in the
// page before any of its own), redirects (serve.js's).
// Waits for the game's first frame and, on a touch screen, for the on-screen keys, which
// come in after it.
async function shown(page, touch) {
  await page.waitFor(() => mjSeen.frames > 0, undefined,
                     'the first frame', 20000);
  if (touch) {
    await page.waitFor(() => document.querySelectorAll('#pad .key').length > 0, undefined,
                       'the on-screen keys');
  }
}

async function start({ site, assets, chromium }, options = {}) {
  const { width = 1280, height = 900, throttle = false, query = '', scale = 1, before,
          mobile = false, touch = false } = options;
  const { server, base } = await serve({ '/assets/': path.resolve(assets) + '/',
                                         '/': path.resolve(site) + '/' }, options.redirects);
  const browser = await launch(chromium, { throttle });
  const session = { server, base, browser };
  session.close = async () => { await browser.close(); server.close(); };
  try {
    // The lab first, in its own window: the game's page must be the one in front.
    const lab = await browser.newPage();
    await lab.goto(`${base}/assets/layout.json`);
    await lab.addScript(path.join(__dirname, 'compose.js'));
    await lab.evaluate((b) => mjLab.load(b), `${base}/assets`);
    const page = await browser.newPage({ width, height, scale, mobile, touch });
    if (before) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: before });
    await page.goto(`${base}/${query}`);
    await shown(page, touch);
    const client = await page.box('#scene');
    Object.assign(session, { lab, page, client });
    // Takes a screenshot of rect [x, y, w, h] of the client area (all of it by default,
    // wherever the window stands now) into the lab, where mjLab's checks look at it.
    session.grab = async (rect) => {
      // A window shown scaled (fitted to a small screen) is looked at in its canvas, which
      // holds the scene as the program paints it, without the gauges.
      if (options.canvas) {
        const png = await page.evaluate((r) => {
          const c = document.getElementById('scene');
          const [x, y, w, h] = r || [0, 0, c.width, c.height];
          const part = document.createElement('canvas');
          part.width = w; part.height = h;
          part.getContext('2d').drawImage(c, x, y, w, h, 0, 0, w, h);
          return part.toDataURL('image/png').split(',')[1];
        }, rect);
        await lab.evaluate((b) => mjLab.shot(b), png);
        return;
      }
      const at = await page.box('#scene');
      const [x, y, w, h] = rect || [0, 0, at.width, at.height];
      const png = await page.screenshot({ x: at.x + x, y: at.y + y, width: w, height: h });
      await lab.evaluate((b) => mjLab.shot(b), png.toString('base64'));
    };
    // One shot of the client area against a state of the rules: the monster, which walks
    // whenever it likes, looked for between Lefts `from` and `to` and drawn where it shows
    // (or, without `from`, where the state has it); `skip` rectangles not looked at, `rect`
    // the client area by default. With `outOfSight`, a monster seen nowhere is taken to be
    // out of the client area: the scene must then show none.
    session.look = async (state, { rect, skip = [], face = null, from, to, outOfSight } = {}) => {
      await session.grab();
      return lab.evaluate(({ state, rect, skip, face, from, to, outOfSight }) => {
        let seen = state;
        let left;
        if (from !== undefined) {
          left = mjLab.monsterLeft(state, from, to);
          if (left === null && !outOfSight) return { ok: false, left, why: 'no monster' };
          const top = 120 - (state.scroll ? state.scroll[1] : 0);
          seen = Object.assign({}, state, { monster: left === null ? null : [left, top] });
        }
        const m = mjLab.mismatches(seen, rect || [0, 0, mjLab.last.w, mjLab.last.h], skip, face);
        return { ok: m.count === 0, left, ...m };
      }, { state, rect, skip, face, from, to, outOfSight });
    };
    // Waits until the monster, walking left, has come to `left` or nearer (looked for in
    // the scene of `state`); where it is then.
    session.monsterComes = async (state, left) => {
      const seen = await waitFor(async () => {
        const m = await session.look(state, { from: 0, to: left + 100, rect: [0, 0, 0, 0] });
        return { ok: m.left !== null && m.left <= left, left: m.left };
      }, `the monster to walk to ${left}`, 15000);
      return seen.left;
    };
    // The gauges' values, lives, ammunition and score as the page's progress bars have
    // them (the three ranges start at 0).
    session.gauges = () => page.evaluate(() => {
      const [lives, ammo, score] = [...document.querySelectorAll('#client progress')]
        .map((g) => g.value);
      return { lives, ammo, score };
    });
    // The boxes that show, bottom to top: each one's title, text, whether it is an error box,
    // and which of its buttons has the focus ('ok', 'close' or '').
    session.boxes = () => page.evaluate(() => [...document.querySelectorAll('dialog')].map((d) => ({
      title: d.querySelector('.box-title').textContent,
      text: d.querySelector('.box-text').textContent,
      error: d.classList.contains('error'),
      open: d.open,
      focus: document.activeElement === d.querySelector('.box-ok') ? 'ok'
        : document.activeElement === d.querySelector('.box-close') ? 'close' : '',
    })));
    // A new game: the page loaded again.
    session.reload = async () => {
      await page.goto(`${base}/${query}`);
      await shown(page, touch);
    };
    return session;
  } catch (e) {
    await session.close();
    throw e;
  }
}

// Runs a test's body with its session; a failed check fails the program with its message.
function run(body) {
  body().then(() => process.exit(0), (e) => {
    console.error(e instanceof TestFailure ? `FAIL: ${e.message}` : e);
    process.exit(1);
  });
}

module.exports = { TestFailure, TOP_BOX, check, waitFor, statesAfter, replayRun, ticksTo, outcomesAt, start, shown,
                   run };
