// Drives Debian's Chromium over its DevTools pipe (fds 3 and 4, one JSON message per NUL):
// no package from a registry, so the browser's tests run offline on any machine that has
// chromium and node. Keys and the mouse go through the browser's input pipeline
// (Input.dispatch*), pictures are the compositor's screenshots.
//
//   const browser = await launch(chromiumPath, { throttle: true });
//   const page = await browser.newPage({ width: 1280, height: 900 });
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const OBSERVE = fs.readFileSync(path.join(__dirname, 'observe.js'), 'utf8');

// The keys the tests press: KeyboardEvent.key, .code, the Windows key code and the text a
// key-down types.
const KEYS = {
  ArrowLeft: { code: 'ArrowLeft', vk: 37 },
  ArrowUp: { code: 'ArrowUp', vk: 38 },
  ArrowRight: { code: 'ArrowRight', vk: 39 },
  ArrowDown: { code: 'ArrowDown', vk: 40 },
  PageUp: { code: 'PageUp', vk: 33 },
  PageDown: { code: 'PageDown', vk: 34 },
  Home: { code: 'Home', vk: 36 },
  End: { code: 'End', vk: 35 },
  Space: { key: ' ', code: 'Space', vk: 32, text: ' ' },
  Enter: { code: 'Enter', vk: 13, text: '\r' },
  Escape: { code: 'Escape', vk: 27 },
  Tab: { code: 'Tab', vk: 9 },
  Backspace: { code: 'Backspace', vk: 8 },
  Shift: { code: 'ShiftLeft', vk: 16, location: 1, modifier: 8 },
  Control: { code: 'ControlLeft', vk: 17, location: 1, modifier: 2 },
  Alt: { code: 'AltLeft', vk: 18, location: 1, modifier: 1 },
  Meta: { code: 'MetaLeft', vk: 91, location: 1, modifier: 4 },
};
for (let n = 1; n <= 12; n++) KEYS[`F${n}`] = { code: `F${n}`, vk: 111 + n };
for (let c = 65; c <= 90; c++) {
  const letter = String.fromCharCode(c);
  KEYS[letter.toLowerCase()] = { key: letter.toLowerCase(), code: `Key${letter}`, vk: c,
                                 text: letter.toLowerCase() };
}
for (let d = 0; d <= 9; d++) KEYS[String(d)] = { key: String(d), code: `Digit${d}`, vk: 48 + d, text: String(d) };

class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.errors = [];
    this.held = new Set();
    this.modifiers = 0;
    this.buttons = 0;
    this.mouseAt = { x: 0, y: 0 };
    this.touches = new Map(); // the fingers on the screen by their id, where they are
    browser.listen(sessionId, 'Runtime.exceptionThrown', (p) => {
      const d = p.exceptionDetails;
      this.errors.push((d.exception && d.exception.description) || d.text);
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async goto(url) {
    const loaded = this.browser.once(this.sessionId, 'Page.loadEventFired');
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText) throw new Error(`cannot load ${url}: ${errorText}`);
    await loaded;
  }

  // fn is a function's source run in the page with arg (JSON), its promise awaited.
  async evaluate(fn, arg) {
    const expression = `(${fn.toString()})(${arg === undefined ? '' : JSON.stringify(arg)})`;
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true,
                                                    returnByValue: true, userGesture: true });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(`in the page: ${(d.exception && d.exception.description) || d.text}`);
    }
    return r.result.value;
  }

  async addScript(file) {
    const r = await this.send('Runtime.evaluate', { expression: fs.readFileSync(file, 'utf8') });
    if (r.exceptionDetails) throw new Error(`${file}: ${r.exceptionDetails.text}`);
  }

  // Polls until fn(arg) is true in the page; a loaded machine may take longer, never forever.
  async waitFor(fn, arg, what, timeout = 10000) {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
      last = await this.evaluate(fn, arg);
      if (last) return last;
      await new Promise((r) => setTimeout(r, 20));
    }
    throw new Error(`timed out waiting for ${what}: ${JSON.stringify(last)}`);
  }

  // The element's border box in CSS pixels of the viewport.
  box(selector) {
    return this.evaluate((s) => {
      const e = document.querySelector(s);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    }, selector);
  }

  // A PNG of the viewport or of clip {x, y, width, height}, as a Buffer.
  async screenshot(clip) {
    const params = { format: 'png' };
    if (clip) params.clip = { scale: 1, ...clip };
    const { data } = await this.send('Page.captureScreenshot', params);
    return Buffer.from(data, 'base64');
  }

  async keyDown(name) {
    const k = KEYS[name];
    if (!k) throw new Error(`no key ${name}`);
    const autoRepeat = this.held.has(name);
    this.held.add(name);
    if (k.modifier) this.modifiers |= k.modifier;
    // Ctrl, Alt or Meta with a key types nothing, as a desktop browser has it.
    const text = k.text && !(this.modifiers & 7) ? k.text : undefined;
    await this.send('Input.dispatchKeyEvent', {
      type: text ? 'keyDown' : 'rawKeyDown', modifiers: this.modifiers, key: k.key || name,
      code: k.code, windowsVirtualKeyCode: k.vk, nativeVirtualKeyCode: k.vk, text,
      unmodifiedText: text, autoRepeat, location: k.location || 0,
    });
  }

  async keyUp(name) {
    const k = KEYS[name];
    this.held.delete(name);
    if (k.modifier) this.modifiers &= ~k.modifier;
    await this.send('Input.dispatchKeyEvent', {
      type: 'keyUp', modifiers: this.modifiers, key: k.key || name, code: k.code,
      windowsVirtualKeyCode: k.vk, nativeVirtualKeyCode: k.vk, location: k.location || 0,
    });
  }

  // "Shift+Tab": the modifiers down in order, the key pressed, the modifiers up in reverse.
  async press(combo) {
    const names = combo.split('+').map((n) => n || '+');
    for (const n of names) await this.keyDown(n);
    for (const n of names.reverse()) await this.keyUp(n);
  }

  async mouse(type, x, y, extra = {}) {
    this.mouseAt = { x, y };
    await this.send('Input.dispatchMouseEvent', { type, x, y, modifiers: this.modifiers,
                                                   buttons: this.buttons, ...extra });
  }
  async mouseMove(x, y) { await this.mouse('mouseMoved', x, y); }
  async mouseDown(x, y) {
    await this.mouseMove(x, y);
    this.buttons = 1;
    await this.mouse('mousePressed', x, y, { button: 'left', clickCount: 1 });
  }
  async mouseUp(x, y) {
    this.buttons = 0;
    await this.mouse('mouseReleased', x, y, { button: 'left', clickCount: 1 });
  }
  async click(x, y) { await this.mouseDown(x, y); await this.mouseUp(x, y); }
  async wheel(x, y, deltaX, deltaY) {
    await this.mouse('mouseWheel', x, y, { deltaX, deltaY });
  }

  // Fingers on a touch screen (the page made with touch: true): a finger put down or moved
  // is told with all the fingers on the screen, the browser telling the page of the one that
  // changed; a finger lifted is told alone (Chromium's touchEnd lifts the fingers it lists),
  // the last by an empty touchEnd, which ends the gesture.
  // The events' times go on from the last one's, `pause` seconds later than now at the
  // least (a finger held still that long without the test waiting for it).
  async touch(type, fingers, pause = 0) {
    const touchPoints = [...fingers].map(([id, { x, y }]) => ({ id, x, y, radiusX: 4,
                                                                radiusY: 4, force: 1 }));
    this.touchTime = Math.max(Date.now() / 1000, (this.touchTime || 0) + 0.001) + pause;
    await this.send('Input.dispatchTouchEvent', { type, touchPoints, modifiers: 0,
                                                  timestamp: this.touchTime });
  }
  async touchDown(id, x, y) {
    this.touches.set(id, { x, y });
    await this.touch('touchStart', this.touches);
  }
  async touchMove(id, x, y) {
    this.touches.set(id, { x, y });
    await this.touch('touchMove', this.touches);
  }
  // still: the finger rests before it lifts, as at the end of a drag that is to fling
  // nothing (Chromium takes the tap that stops a fling for the fling's).
  async touchUp(id, { still = false } = {}) {
    if (still) await this.touch('touchMove', this.touches, 0.3);
    const lifted = [[id, this.touches.get(id)]];
    this.touches.delete(id);
    await this.touch('touchEnd', this.touches.size > 0 ? lifted : []);
  }
  async tap(x, y, id = 0) { await this.touchDown(id, x, y); await this.touchUp(id); }
  async tapOn(selector, id = 0) {
    const b = await this.box(selector);
    if (!b) throw new Error(`no ${selector} to tap`);
    await this.tap(b.x + b.width / 2, b.y + b.height / 2, id);
  }
  async touchOn(selector, id) {
    const b = await this.box(selector);
    if (!b) throw new Error(`no ${selector} to touch`);
    await this.touchDown(id, b.x + b.width / 2, b.y + b.height / 2);
  }

  // The screen as a phone's or a tablet's (mobile: its viewport meta counts, touch: a touch
  // screen of five fingers, the page's pointer coarse); turned by swapping its sides.
  async emulate({ width, height, scale = 1, mobile = false, touch = false }) {
    await this.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor: scale, mobile,
      screenOrientation: width > height ? { type: 'landscapePrimary', angle: 90 }
        : { type: 'portraitPrimary', angle: 0 } });
    await this.touchScreen(touch);
  }
  // A touch screen of five fingers comes or goes, the page's pointer coarse or fine with it,
  // as when a laptop folds into a tablet and back.
  async touchScreen(on) {
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: on, maxTouchPoints: 5 });
  }

  async clickOn(selector) {
    const b = await this.box(selector);
    if (!b) throw new Error(`no ${selector} to click`);
    await this.click(b.x + b.width / 2, b.y + b.height / 2);
  }

  // Brings the tab to the front of its window: the others in it are hidden behind it.
  async bringToFront() { await this.send('Page.bringToFront'); }

  async close() { await this.browser.send('Target.closeTarget', { targetId: this.targetId }); }
}

class Browser {
  constructor(proc, profile) {
    this.proc = proc;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.exited = new Promise((resolve) => proc.once('exit', resolve));
    this.toBrowser = proc.stdio[3];
    let buffered = '';
    proc.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        this.dispatch(JSON.parse(buffered.slice(0, end)));
        buffered = buffered.slice(end + 1);
      }
    });
    proc.once('exit', (code, signal) => {
      for (const { reject, method } of this.pending.values()) {
        reject(new Error(`Chromium ended (${signal || code}) before answering ${method}`));
      }
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const p = this.pending.get(message.id);
      if (!p) return;
      this.pending.delete(message.id);
      if (message.error) p.reject(new Error(`${p.method}: ${message.error.message}`));
      else p.resolve(message.result);
      return;
    }
    for (const l of this.listeners) {
      if (l.method === message.method && l.sessionId === message.sessionId) l.handler(message.params);
    }
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.toBrowser.write(JSON.stringify(message) + '\0');
    });
  }

  listen(sessionId, method, handler) {
    const l = { sessionId, method, handler };
    this.listeners.push(l);
    return () => { this.listeners = this.listeners.filter((x) => x !== l); };
  }

  once(sessionId, method) {
    return new Promise((resolve) => {
      const stop = this.listen(sessionId, method, (p) => { stop(); resolve(p); });
    });
  }

  // A tab of its own window (window: true) or of the first one, sized as a player's
  // viewport, at `scale` device pixels per CSS pixel.
  async newPage({ width = 1280, height = 900, window = true, scale = 1, mobile = false,
                  touch = false } = {}) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank',
                                                                  newWindow: window });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    // What the driver watches on the game's page (its paints, its end) it watches from outside.
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: OBSERVE });
    if (mobile || touch) await page.emulate({ width, height, scale, mobile, touch });
    else {
      await page.send('Emulation.setDeviceMetricsOverride', { width, height,
                                                              deviceScaleFactor: scale, mobile });
    }
    return page;
  }

  async close() {
    if (this.proc.exitCode === null && this.proc.signalCode === null) {
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => this.proc.kill('SIGKILL'), 5000);
      await this.exited;
      clearTimeout(timer);
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// throttle: false keeps a hidden tab's timers at full speed (what a test of the game's own
// timing wants); true leaves Chromium's background throttling as a player's browser has it.
async function launch(executablePath, { throttle = false, args = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mj-chromium-'));
  const flags = [
    '--headless', '--remote-debugging-pipe', `--user-data-dir=${profile}`, '--no-sandbox',
    '--no-first-run', '--no-default-browser-check', '--disable-extensions',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-dev-shm-usage', '--force-color-profile=srgb',
    '--hide-scrollbars', '--mute-audio', '--password-store=basic', '--use-mock-keychain',
    ...(throttle ? [] : ['--disable-background-timer-throttling',
                         '--disable-backgrounding-occluded-windows',
                         '--disable-renderer-backgrounding']),
    ...args, 'about:blank',
  ];
  const proc = spawn(executablePath, flags, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stdio[2].on('data', (c) => { stderr = (stderr + c).slice(-4000); });
  const browser = new Browser(proc, profile);
  try {
    await Promise.race([
      browser.send('Browser.getVersion'),
      browser.exited.then((code) => { throw new Error(`Chromium did not start (${code}): ${stderr}`); }),
    ]);
  } catch (e) {
    await browser.close();
    throw e;
  }
  return browser;
}

module.exports = { launch, KEYS };
