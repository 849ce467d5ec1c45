// A touch screen's side of the page: on-screen keys for the arrows and the space bar beside
// the window, and the window fitted whole to a screen too small for it. A keyboard's page
// (a fine pointer) gets none of it, and a screen whose pointer changes (a laptop folded into
// a tablet) gets it or loses it then.
export function touchScreen(page) {
  const win = document.getElementById('window');
  // The keys' size, their gap and the room about them, in CSS pixels: a finger's.
  const KEY = 56, GAP = 8, MARGIN = 12, EDGE = 6;
  // How tall the frame's title bar and how thick its scroll bars show on the screen.
  const FRAME = 36, BAR = 32;
  // And a fine pointer's (page.css).
  const FINE = { frame: 18, bar: 16 };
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
  const ARROWS = { width: 3 * KEY + 2 * GAP, height: 2 * KEY + GAP };
  const SPACE = { wide: 2 * KEY + GAP, tall: ARROWS.height };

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

  // The page's size, as read before the program starts, while the page has little to lay
  // out: on a phone's page reading it lays the page out, which the start would wait for.
  const screenSize = {};
  const measure = () => {
    Object.assign(screenSize, { width: window.innerWidth, height: window.innerHeight });
  };
  window.addEventListener('resize', measure);

  // Where the keys go and how large the window shows: below it on a tall screen, the arrows
  // left of it and the space bar right of it on a wide one, whichever shows it larger; never
  // larger than it is, and on whole device pixels where that costs it little.
  function layout(w, h) {
    const { width, height } = screenSize;
    const below = { side: 'below', room: { x: 0, y: 0, width,
                                           height: height - ARROWS.height - 2 * MARGIN } };
    const left = ARROWS.width + 2 * MARGIN, right = SPACE.wide + 2 * MARGIN;
    const beside = { side: 'beside', room: { x: left, y: 0, width: width - left - right, height } };
    for (const l of [below, beside]) {
      // The frame shows whole, a little way off the screen's edges.
      const r = l.room;
      Object.assign(r, { x: r.x + EDGE, y: r.y + EDGE, width: r.width - 2 * EDGE,
                         height: r.height - 2 * EDGE });
      l.scale = Math.max(0.05, Math.min(1, l.room.width / w, l.room.height / h));
    }
    const chosen = beside.scale > below.scale ? beside : below;
    const dots = window.devicePixelRatio || 1;
    const whole = Math.floor(chosen.scale * dots) / dots;
    if (whole >= 0.9 * chosen.scale) chosen.scale = whole;
    return chosen;
  }

  const px = (n) => `${n}px`;
  function fit(w = win.offsetWidth, h = win.offsetHeight) {
    if (win.hidden) return;
    const maximised = win.classList.contains('maximised');
    // The frame and bars take their thickness before the window's size is known: a window
    // made larger or smaller by them is laid out again below.
    let { side, room, scale } = layout(w, h);
    const body = document.body;
    body.classList.toggle('pad-below', side === 'below');
    body.classList.toggle('pad-beside', side === 'beside');
    for (const [name, v] of Object.entries(room)) body.style.setProperty(`--room-${name}`, px(v));
    if (maximised) scale = 1;
    const dots = window.devicePixelRatio || 1;
    const snap = (v) => Math.round(v * dots) / dots;
    const frame = Math.round(FRAME / scale);
    win.style.setProperty('--frame', px(frame));
    const bar = Math.round(BAR / scale);
    win.style.setProperty('--bar', px(bar));
    win.style.transform = scale === 1 ? '' : `scale(${scale})`;
    if (!maximised) {
      win.style.left = px(snap(room.x + (room.width - w * scale) / 2));
      win.style.top = px(snap(room.y + (room.height - h * scale) / 2));
    }
    // Bars of another thickness in a client area of the same size: the program lays out
    // again all the same.
    page.useFrame(frame, bar);
  }

  // The keys come in once the scene shows, in a moment the page has nothing else to do:
  // laying them out is work the first frame need not wait for. A fine pointer takes them
  // away again, and the window's frame and place are a desktop's.
  let on = false;
  function follow(coarse) {
    if (coarse === on) return;
    on = coarse;
    if (coarse) {
      measure();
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
    document.body.classList.remove('pad-below', 'pad-beside');
    for (const name of ['--frame', '--bar', 'transform']) win.style.removeProperty(name);
    page.useFrame(FINE.frame, FINE.bar);
    page.fitWith(null);
  }
  const coarse = matchMedia('(pointer: coarse)');
  follow(coarse.matches);
  coarse.addEventListener('change', (e) => follow(e.matches));
}
