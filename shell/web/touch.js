// A touch screen's side of the page: on-screen keys for the arrows and the space bar beside
// the window, and the window fitted whole to a screen too small for it (fit.js) whenever
// the window or the screen changes. A keyboard's page (a fine pointer) gets none of it, and
// a screen whose pointer changes (a laptop folded into a tablet) gets it or loses it then.
export function touchScreen(page) {
  const win = document.getElementById('window');
  // A fine pointer's frame and bars (page.css).
  const FINE = { frame: 18, bar: 16 };
  // The window's fitting to the screen, which the document's head began before the page
  // first painted (fit.js).
  const fitting = globalThis.Module.fitScreen;
  // The arrows as a keyboard lays them out, an inverted T; each key's code, from the rules'
  // key vocabulary (game/form.h), which the build fills in here.
  const VK = @MJ_KEY_CODES@;
  const KEYS = [
    { name: 'up', vk: VK.Up, label: '▲', title: 'Pfeil nach oben' },
    { name: 'left', vk: VK.Left, label: '◀', title: 'Pfeil nach links' },
    { name: 'down', vk: VK.Down, label: '▼', title: 'Pfeil nach unten' },
    { name: 'right', vk: VK.Right, label: '▶', title: 'Pfeil nach rechts' },
    { name: 'space', vk: VK.Space, label: 'Leertaste', title: 'Leertaste' },
  ];

  const pad = document.createElement('div');
  pad.id = 'pad';
  const arrows = document.createElement('div');
  arrows.className = 'arrows';
  pad.append(arrows);
  const codeOf = new Map(); // each key's code, by its element
  for (const k of KEYS) {
    const key = document.createElement('div');
    codeOf.set(key, k.vk);
    key.className = `key ${k.name}`;
    key.setAttribute('role', 'button');
    key.setAttribute('aria-label', k.title);
    key.textContent = k.label;
    (k.name === 'space' ? pad : arrows).append(key);
  }

  // A press is a key-down as a keyboard's; a held key repeats as Windows repeats one by
  // default, the first time after half a second, then 30 times a second. Only the latest
  // key pressed repeats, and once it is let go none does, as on a keyboard.
  const DELAY = 500, RATE = 33;
  const held = new Map(); // the key each finger holds, by its pointer's id
  let repeating = null; // { pointer, timer } of the latest key pressed while it is held
  const keyDown = (vk) => {
    if (!page.keyDown(vk)) stopRepeating();
  };
  function stopRepeating() {
    if (!repeating) return;
    clearTimeout(repeating.timer);
    clearInterval(repeating.timer);
    repeating = null;
  }
  pad.addEventListener('pointerdown', (e) => {
    const key = e.target.closest('.key');
    if (!key) return;
    e.preventDefault();
    // The key stays held while the finger slides off it, as a keyboard's does.
    key.setPointerCapture(e.pointerId);
    held.set(e.pointerId, key);
    key.classList.add('held');
    const vk = codeOf.get(key);
    stopRepeating();
    keyDown(vk);
    const r = { pointer: e.pointerId, timer: 0 };
    r.timer = setTimeout(() => { r.timer = setInterval(() => keyDown(vk), RATE); }, DELAY);
    repeating = r;
  });
  const letGo = (e) => {
    const key = held.get(e.pointerId);
    if (!key) return;
    held.delete(e.pointerId);
    if (![...held.values()].includes(key)) key.classList.remove('held');
    if (repeating && repeating.pointer === e.pointerId) stopRepeating();
  };
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    pad.addEventListener(type, letGo);
  }
  // A long press opens no menu on the game or its keys.
  const noMenu = (e) => e.preventDefault();

  // Bars of another thickness in a client area of the same size: the program lays out
  // again all the same.
  function fit(w, h) {
    const fitted = fitting.fit(w, h);
    if (fitted) page.useFrame(fitted.frame, fitted.bar);
  }

  // The keys come in once the scene shows, in a moment the page has nothing else to do:
  // laying them out is work the first frame need not wait for. A fine pointer takes them
  // away again, and the window's frame and place are a desktop's.
  let on = false;
  function follow(coarse) {
    if (coarse === on) return;
    on = coarse;
    if (coarse) {
      fitting.measure();
      page.idleAfterFirstFrame(() => { if (on) document.body.append(pad); }, { timeout: 200 });
      win.addEventListener('contextmenu', noMenu);
      pad.addEventListener('contextmenu', noMenu);
      page.fitWith(fit);
      return;
    }
    stopRepeating();
    pad.remove();
    win.removeEventListener('contextmenu', noMenu);
    pad.removeEventListener('contextmenu', noMenu);
    fitting.unfit();
    page.useFrame(FINE.frame, FINE.bar);
    page.fitWith(null);
  }
  const coarse = matchMedia('(pointer: coarse)');
  follow(coarse.matches);
  coarse.addEventListener('change', (e) => follow(e.matches));
}
