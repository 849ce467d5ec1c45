// What the browser's end-to-end tests share: the site served from this machine, Chromium
// with the game's page and, in a window of its own, the lab page that composes the pictures
// (compose.js), the rules' states from the Linux build's rules driver, and waiting.
'use strict';

const path = require('path');
const { execFileSync } = require('child_process');
const { launch } = require('./chromium.js');
const { serve } = require('./serve.js');

class TestFailure extends Error {}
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

// The rules' state after each of the key codes, as the headless rules driver works it out:
// the start first, then one state a key.
function statesAfter(replay, keys) {
  const out = execFileSync(replay, { input: keys.map((k) => `key ${k}\n`).join(''),
                                     env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  return out.toString().trim().split('\n').map((line) => {
    const m = line.match(/figure=(-?\d+),(-?\d+) beam=(-?\d+),(-?\d+),(-?\d+)/);
    check(m, `replay printed no state: ${line}`);
    const v = m.slice(1).map(Number);
    return { figure: [v[0], v[1]], beam: [v[2], v[3], v[4]] };
  });
}

// What the rules driver says to its command lines: the states (one at start, one a command)
// and its other lines (`error TEXT`, `lost`, `closed`).
function replayRun(replay, commands) {
  const out = execFileSync(replay, { input: commands.map((c) => `${c}\n`).join(''),
                                     env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  const states = [];
  const said = [];
  for (const line of out.toString().trim().split('\n')) {
    const m = line.match(/figure=(-?\d+),(-?\d+) beam=(-?\d+),(-?\d+),(-?\d+)/);
    if (!m) { said.push(line); continue; }
    const v = m.slice(1).map(Number);
    states.push({ figure: [v[0], v[1]], beam: [v[2], v[3], v[4]] });
  }
  return { states, said };
}

// Serves the site (and assets/ for the lab), starts Chromium, opens the game's page and
// waits for its first frame. options: viewport, scale (device pixels per CSS pixel), throttle
// (see chromium.js), query (appended to the page's address).
async function start({ site, assets, chromium }, options = {}) {
  const { width = 1280, height = 900, throttle = false, query = '', scale = 1 } = options;
  const { server, base } = await serve({ '/assets/': path.resolve(assets) + '/',
                                         '/': path.resolve(site) + '/' });
  const browser = await launch(chromium, { throttle });
  const session = { server, base, browser };
  session.close = async () => { await browser.close(); server.close(); };
  try {
    // The lab first, in its own window: the game's page must be the one in front.
    const lab = await browser.newPage();
    await lab.goto(`${base}/assets/layout.json`);
    await lab.addScript(path.join(__dirname, 'compose.js'));
    await lab.evaluate((b) => mjLab.load(b), `${base}/assets`);
    const page = await browser.newPage({ width, height, scale });
    await page.goto(`${base}/${query}`);
    await page.waitFor(() => Number(document.body.dataset.frames || 0) > 0, undefined,
                       'the first frame', 20000);
    const client = await page.box('#scene');
    Object.assign(session, { lab, page, client });
    // Takes a screenshot of rect [x, y, w, h] of the client area (all of it by default)
    // into the lab, where mjLab's checks look at it.
    session.grab = async (rect) => {
      const [x, y, w, h] = rect || [0, 0, client.width, client.height];
      const png = await page.screenshot({ x: client.x + x, y: client.y + y, width: w, height: h });
      await lab.evaluate((b) => mjLab.shot(b), png.toString('base64'));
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

module.exports = { TestFailure, check, waitFor, statesAfter, replayRun, start, run };
