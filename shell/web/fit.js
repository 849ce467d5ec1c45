// The window fitted whole to a touch screen too small for it, with room beside it for the
// on-screen keys (touch.js). The build writes this script into the document's head, which
// fits the window there, before any of the page has painted: a frame shown first at a
// desktop's place would jump once the page's module ran, or wherever a slow network breaks
// the document off, and be laid out and painted twice on the way to the first frame. The
// fitting is the document's own (page.css): its class `fitted`, and the window's place and
// scale, its frame's and bars' thickness and the room the window has as its properties,
// which the window takes before its markup's own place. A classic script, as no module runs
// before the first paint; it gives the page's module its fitting on Module, the loader's own
// name.
Module.fitScreen = (() => {
  const root = document.documentElement;
  // The keys' size, their gap and the room about them, in CSS pixels: a finger's (page.css).
  const KEY = 56, GAP = 8, MARGIN = 12, EDGE = 6;
  // How tall the frame's title bar and how thick its scroll bars show on the screen.
  const FRAME = 36, BAR = 32;
  // The arrows as a keyboard lays them out, an inverted T, and the space bar.
  const ARROWS = { width: 3 * KEY + 2 * GAP, height: 2 * KEY + GAP };
  const SPACE = { wide: 2 * KEY + GAP, tall: ARROWS.height };

  // The page's size, as read while the page has little to lay out: on a phone's page
  // reading it lays the page out, which the start would wait for.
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
  // Fits a window of w by h, the window's own size where not given; returns the title bar's
  // height and the scroll bars' thickness it is drawn with, or null for a hidden window. A
  // frame or bars that make the window larger or smaller are the page's to lay out again.
  // Before the window's markup is there, a window is fitted as it will stand there.
  function fit(w, h) {
    const win = document.getElementById('window');
    if (win && win.hidden) return null;
    if (w === undefined) ({ offsetWidth: w, offsetHeight: h } = win);
    const maximised = Boolean(win && win.classList.contains('maximised'));
    let { side, room, scale } = layout(w, h);
    root.classList.add('fitted');
    root.classList.toggle('pad-below', side === 'below');
    root.classList.toggle('pad-beside', side === 'beside');
    for (const [name, v] of Object.entries(room)) root.style.setProperty(`--room-${name}`, px(v));
    if (maximised) scale = 1;
    const dots = window.devicePixelRatio || 1;
    const snap = (v) => Math.round(v * dots) / dots;
    const frame = Math.round(FRAME / scale);
    const bar = Math.round(BAR / scale);
    root.style.setProperty('--frame', px(frame));
    root.style.setProperty('--bar', px(bar));
    root.style.setProperty('--fit-transform', scale === 1 ? 'none' : `scale(${scale})`);
    if (!maximised) {
      root.style.setProperty('--fit-left', px(snap(room.x + (room.width - w * scale) / 2)));
      root.style.setProperty('--fit-top', px(snap(room.y + (room.height - h * scale) / 2)));
    }
    return { frame, bar };
  }

  // The window as a keyboard's page shows it: where the page places it, unscaled.
  const FITTING = ['--frame', '--bar', '--fit-transform', '--fit-left', '--fit-top',
                   '--room-x', '--room-y', '--room-width', '--room-height'];
  function unfit() {
    root.classList.remove('fitted', 'pad-below', 'pad-beside');
    for (const name of FITTING) root.style.removeProperty(name);
  }

  return { measure, fit, unfit };
})();
