// The page's side of the window system (shell/web/main_window.cpp calls these as
// Module.page): the window's frame, its canvas, gauges and scroll bars, the modal boxes and
// the end. The page's one module: the loader (monsterjagd.js, after it in the document)
// finds what it needs in `Module`, the only name the page gives the window's scope, which
// the document's head begins with the program.
import { pageTimers } from './page_timers.js';
import { touchScreen } from './touch.js';

// The program, fetched and compiled from the document's head while the rest arrives
// (index.html): this module runs only once the document is parsed and its first look has
// painted, which would begin the longest step of the start late.
const { programFile: PROGRAM, program } = globalThis.Module;

const page = (() => {
  const $ = (id) => document.getElementById(id);
  const win = $('window');
  const client = $('client');
  const canvas = $('scene');
  const ctx = canvas.getContext('2d', { alpha: false });
  // The boxes that show are the page's dialogs, made from the template, bottom to top.
  const boxTemplate = $('box').content.firstElementChild;
  const boxes = document.getElementsByTagName('dialog');
  const topBox = () => boxes[boxes.length - 1];
  const bars = { h: $('hbar'), v: $('vbar') };
  // The window's frame as page.css draws it: its border, its title bar's height and its
  // scroll bars' thickness; a touch screen's are larger, for a finger (shell/web/touch.js).
  const BORDER = 2;
  const frame = { title: 18, bar: 16 };
  const BAR = () => frame.bar;
  const TITLE = () => frame.title;
  let fontName = 'MS Sans Serif';
  let fontHeight = 11;
  let ascent = 0;
  let lineHeight = 0;
  const pictures = [];
  const decoding = [];
  const byAddress = new Map(); // picture by where its bytes are: each is decoded once
  // A browser's image decoder works on threads of its own and needs the page's main thread
  // only for a turn on its way (given before main, which holds the thread until it paints);
  // where a browser has none, its bitmaps, which need more. Either way the canvas gets a
  // bitmap, which it draws the soonest.
  const options = { premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none' };
  const decode = (bytes) => (typeof ImageDecoder === 'function'
    ? new ImageDecoder({ data: bytes, type: 'image/png', ...options }).decode()
      .then(({ image }) => createImageBitmap(image).finally(() => image.close()))
    : createImageBitmap(new Blob([bytes], { type: 'image/png' }), options));
  let waiting = null; // the paints asked for while pictures were decoding, in their order
  let queued = 0;
  const gauges = []; // each gauge's <progress> and its range's start
  const state = { h: { max: 0, extent: 0, pos: 0 }, v: { max: 0, extent: 0, pos: 0 } };
  // Where the window belongs when the page has room: as the page's markup places it until
  // the program makes it (the build writes the layout's place into the markup).
  let stored = { left: parseFloat(win.style.left) || 0, top: parseFloat(win.style.top) || 0 };
  let fit = null; // where the window is fitted to the screen in place of placing it
  let shown = []; // what waits for the first frame, until it shows
  // While the program makes its window, in one go, the client area's size is what the page
  // made it, the window's less its frame: asking the page would lay it out in the middle of
  // the start and again once the window is whole. From then on the page's layout says (and
  // a frame other than this one is no more than a second layout, the program told of it).
  let made = null;
  let ended = false;

  const call = (name, ...args) => { Module['_' + name](...args); };

  function useFont() {
    ctx.font = `${fontHeight}px "${fontName}", sans-serif`;
    const m = ctx.measureText('Hg');
    ascent = Math.ceil(m.fontBoundingBoxAscent);
    lineHeight = ascent + Math.ceil(m.fontBoundingBoxDescent);
  }

  // Where the page has no room for the whole window, it moves in so that it stays whole.
  // The window's size, where known, spares the page a layout.
  function place(w = win.offsetWidth, h = win.offsetHeight) {
    if (fit && stored) {
      fit(w, h);
      return;
    }
    if (!stored || win.classList.contains('maximised')) return;
    win.style.left = Math.max(0, Math.min(stored.left, window.innerWidth - w)) + 'px';
    win.style.top = Math.max(0, Math.min(stored.top, window.innerHeight - h)) + 'px';
  }

  function layBar(which) {
    const bar = bars[which], s = state[which];
    const thumb = bar.querySelector('.thumb');
    // The track is the bar less its two arrows (page.css): known without asking the page
    // for its layout, which would lay it out anew after each change the program makes.
    const length = Math.max(0, s.extent - 2 * BAR());
    const range = s.max + s.extent;
    const size = range > 0 ? Math.max(8, Math.round(length * s.extent / range)) : length;
    const at = s.max > 0 ? Math.round((length - size) * s.pos / s.max) : 0;
    if (which === 'h') { thumb.style.width = size + 'px'; thumb.style.left = at + 'px'; }
    else { thumb.style.height = size + 'px'; thumb.style.top = at + 'px'; }
    return { length, size };
  }

  function wireBar(which) {
    const bar = bars[which], vertical = which === 'v' ? 1 : 0;
    const track = bar.querySelector('.track'), thumb = bar.querySelector('.thumb');
    // A press on an arrow or the track is a step at once, whatever points: a mouse, a pen
    // or a finger; only the primary button.
    const pressed = (e) => {
      if (!e.isPrimary || e.button !== 0) return false;
      e.preventDefault();
      return true;
    };
    for (const arrow of bar.querySelectorAll('.arrow')) {
      arrow.addEventListener('pointerdown', (e) => {
        if (pressed(e)) call('mj_scroll_lines', vertical, Number(arrow.dataset.lines));
      });
    }
    track.addEventListener('pointerdown', (e) => {
      if (e.target === thumb || !pressed(e)) return;
      const r = thumb.getBoundingClientRect();
      const before = vertical ? e.clientY < r.top : e.clientX < r.left;
      call('mj_scroll_pages', vertical, before ? -1 : 1);
    });
    // The content follows a dragged box only once it is let go, on a window that may be
    // shown scaled (fitted to a small screen), wherever the pointer goes meanwhile.
    thumb.addEventListener('pointerdown', (e) => {
      if (!pressed(e)) return;
      const s = state[which];
      const { length, size } = layBar(which);
      const scale = win.getBoundingClientRect().width / win.offsetWidth || 1;
      const start = vertical ? e.clientY : e.clientX;
      const from = parseFloat(vertical ? thumb.style.top : thumb.style.left) || 0;
      let pos = s.pos;
      const dragging = new AbortController();
      const mine = { signal: dragging.signal };
      const move = (m) => {
        if (m.pointerId !== e.pointerId) return;
        const by = ((vertical ? m.clientY : m.clientX) - start) / scale;
        const at = Math.max(0, Math.min(length - size, from + by));
        if (vertical) thumb.style.top = at + 'px'; else thumb.style.left = at + 'px';
        pos = length > size ? Math.round(at * s.max / (length - size)) : 0;
      };
      const up = (m) => {
        if (m.pointerId !== e.pointerId) return;
        dragging.abort();
        call('mj_scroll_along', vertical, pos);
        layBar(which);
      };
      window.addEventListener('pointermove', move, mine);
      for (const l of ['pointerup', 'pointercancel']) window.addEventListener(l, up, mine);
    });
  }

  // A wheel's turn in the desktops' units, a notch 120: a browser reports a notch as 3 lines
  // or 100 pixels (and a page as a page), positive towards the content's end.
  const NOTCH = [120 / 100, 120 / 3, 120];
  const notches = (delta, mode) => Math.round(delta * (NOTCH[mode] ?? NOTCH[0]));

  return {
    makeWindow(caption, left, top, width, height, font, fontPixels) {
      fontName = font;
      fontHeight = fontPixels;
      $('caption').textContent = caption;
      win.style.width = width + 'px';
      win.style.height = height + 'px';
      stored = { left, top };
      win.hidden = false;
      place(width, height);
      made = { width: width - 2 * BORDER, height: height - 2 * BORDER - TITLE() };
      queueMicrotask(() => { made = null; });
      useFont();
      wireBar('h');
      wireBar('v');
      client.addEventListener('wheel', (e) => {
        e.preventDefault();
        call('mj_wheel', notches(e.deltaX, e.deltaMode), notches(e.deltaY, e.deltaMode),
             e.shiftKey ? 1 : 0, e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0);
      }, { passive: false });
      $('close').addEventListener('click', () => call('mj_close_box'));
      $('maximise').addEventListener('click', () => {
        win.classList.toggle('maximised');
        win.classList.remove('minimised');
        place();
      });
      $('minimise').addEventListener('click', () => win.classList.toggle('minimised'));
      new ResizeObserver(() => call('mj_resized')).observe(client);
      window.addEventListener('resize', () => place());
    },
    setFontHeight(px) { fontHeight = px; useFont(); },
    textWidth(text) { return Math.ceil(ctx.measureText(text).width); },
    lineHeight() { return lineHeight; },
    // The program hands each picture over as a PNG file's bytes in its memory, all of them
    // as it starts (DecodeStoredPictures) and each again when its window loads it; the
    // browser decodes them meanwhile, and the first paint waits for them (soon()).
    loadPicture(heap, png, width, height) {
      if (byAddress.has(png)) return byAddress.get(png);
      const view = new DataView(heap.buffer);
      let end = png + 8;
      for (let last = false; !last; end += 12 + view.getUint32(end)) {
        last = view.getUint32(end + 4) === 0x49454e44; // IEND
      }
      const i = pictures.length;
      pictures.push(null);
      byAddress.set(png, i);
      decoding.push(decode(heap.slice(png, end)).then((bitmap) => {
        if (bitmap.width !== width || bitmap.height !== height) {
          throw new Error(`picture ${i}: ${bitmap.width}x${bitmap.height}, not ${width}x${height}`);
        }
        pictures[i] = bitmap;
      })
        // A picture that cannot be had is said, and the scene painted without it.
        .catch((e) => queueMicrotask(() => { throw e; })));
      return i;
    },
    // Runs f once the program has returned to the page and every picture is decoded, the
    // paints asked for meanwhile in their order.
    soon(f) {
      if (decoding.length > 0) {
        const all = Promise.all(decoding.splice(0));
        waiting = waiting ? waiting.then(() => all) : all;
      }
      if (!waiting) {
        queueMicrotask(f);
        return;
      }
      queued++;
      waiting = waiting.then(f).catch((e) => queueMicrotask(() => { throw e; })).then(() => {
        if (--queued === 0) waiting = null;
      });
    },
    // A gauge is named as its label shows it, for a screen reader.
    makeGauge(name, left, top, width, height, min, max, position) {
      const g = document.createElement('progress');
      if (name) g.setAttribute('aria-label', name);
      g.max = Math.max(max - min, 0);
      g.value = position - min;
      client.insertBefore(g, bars.h);
      gauges.push({ g, min });
      this.moveGauge(gauges.length - 1, left, top, width, height);
      return gauges.length - 1;
    },
    moveGauge(i, left, top, width, height) {
      const s = gauges[i].g.style;
      s.left = left + 'px'; s.top = top + 'px'; s.width = width + 'px'; s.height = height + 'px';
    },
    setGauge(i, position) { gauges[i].g.value = position - gauges[i].min; },
    beginPaint(left, top, width, height) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(left, top, width, height);
      ctx.clip();
    },
    endPaint() {
      ctx.restore();
      if (shown) {
        // Two animation frames on, the first frame is on the screen.
        const now = shown;
        shown = null;
        requestAnimationFrame(() => requestAnimationFrame(() => now.splice(0).forEach((f) => f())));
      }
    },
    // Runs f once the first frame the program painted is on the screen: what the page may do
    // any time, the first frame need not wait for.
    afterFirstFrame(f) {
      if (shown) shown.push(f);
      else requestAnimationFrame(f);
    },
    // The same, in a moment after it when the page has nothing else to do.
    idleAfterFirstFrame(f, options) {
      const idle = window.requestIdleCallback || ((g) => setTimeout(g, 0));
      this.afterFirstFrame(() => idle(f, options));
    },
    fillFace(left, top, width, height) {
      ctx.fillStyle = getComputedStyle(win).backgroundColor;
      ctx.fillRect(left, top, width, height);
    },
    drawPicture(i, left, top, width, height) {
      if (!pictures[i]) return;
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(pictures[i], 0, 0, width, height, left, top, width, height);
    },
    writeCaption(left, top, width, height, text) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(left, top, width, height);
      ctx.clip();
      ctx.fillStyle = getComputedStyle(win).color;
      ctx.textBaseline = 'alphabetic';
      ctx.fillText(text, left, top + ascent);
      ctx.restore();
    },
    clientWidth() { return made ? made.width : client.clientWidth; },
    clientHeight() { return made ? made.height : client.clientHeight; },
    barThickness() { return BAR(); },
    // f(width, height) fits the window to the screen wherever it would be placed; null
    // places it again.
    fitWith(f) {
      fit = f;
      if (!win.hidden) place();
    },
    // The title bar's height and the scroll bars' thickness the frame is drawn with; bars
    // of another thickness are laid out again by the program.
    useFrame(title, bar) {
      const again = bar !== frame.bar;
      Object.assign(frame, { title, bar });
      if (again && Module._mj_resized && !ended) call('mj_resized');
    },
    // A key-down of the on-screen keys, by its virtual-key code: nothing once the game has
    // ended or before it has started.
    keyDown(vk) {
      if (ended || !Module._mj_key_down) return false;
      call('mj_key_down', vk);
      return true;
    },
    placeBars(hVisible, hMax, hExtent, x, vVisible, vMax, vExtent, y) {
      if (canvas.width !== hExtent || canvas.height !== vExtent) {
        canvas.width = Math.max(hExtent, 0);
        canvas.height = Math.max(vExtent, 0);
        canvas.style.width = canvas.width + 'px';
        canvas.style.height = canvas.height + 'px';
        useFont();
      }
      state.h = { max: hMax, extent: hExtent, pos: x };
      state.v = { max: vMax, extent: vExtent, pos: y };
      const h = bars.h.style, v = bars.v.style;
      bars.h.hidden = !hVisible;
      bars.v.hidden = !vVisible;
      h.top = vExtent + 'px'; h.width = hExtent + 'px';
      v.left = hExtent + 'px'; v.height = vExtent + 'px';
      const corner = $('corner');
      corner.hidden = !(hVisible && vVisible);
      corner.style.left = hExtent + 'px';
      corner.style.top = vExtent + 'px';
      if (hVisible) layBar('h');
      if (vVisible) layBar('v');
    },
    showScroll(x, y) {
      state.h.pos = x;
      state.v.pos = y;
      if (!bars.h.hidden) layBar('h');
      if (!bars.v.hidden) layBar('v');
    },
    // A box over the boxes that show. The box's keys are the program's to decide (its
    // key-down takes them all, dismissBox()). Its button and close box dismiss it at once,
    // so that a key or a close that comes in the same turn finds it gone; its close event
    // catches whatever else the browser closes a dialog by. Either way the program hears of
    // it once: the box then has no more to say.
    showBox(title, text, error) {
      const box = boxTemplate.cloneNode(true);
      box.querySelector('.box-title').textContent = title;
      box.querySelector('.box-text').textContent = text;
      box.classList.toggle('error', error);
      const saying = new AbortController();
      const dismissed = (e) => {
        e.preventDefault(); // the button's form would close the box later
        saying.abort();
        box.close();
        box.remove();
        if (topBox()) this.bringBoxForward();
        call('mj_box_dismissed');
      };
      const once = { signal: saying.signal };
      box.querySelector('.box-ok').addEventListener('click', dismissed, once);
      box.querySelector('.box-close').addEventListener('click', dismissed, once);
      box.addEventListener('close', dismissed, once);
      document.body.append(box);
      box.showModal();
      this.bringBoxForward();
    },
    // The box on top dismissed as its button dismisses it.
    dismissBox() { topBox().querySelector('.box-ok').click(); },
    // The program's file as the page fetched it: its name gives the tab's title.
    programFile: PROGRAM,
    bringBoxForward() { topBox().querySelector('.box-ok').focus(); },
    end() {
      ended = true;
      win.hidden = true;
      $('over').hidden = false;
    },
    startFailed(title, text) {
      ended = true;
      win.hidden = true;
      const over = $('over');
      over.textContent = `${title}: ${text}`;
      over.hidden = false;
    },
  };
})();


// What the loader is given, beside the program the document's head compiles: the page's side
// of the window system and the timers. Main runs once the pictures are decoding; it returns to the page,
// whose events drive the game, and the program stays until its window's close ends it.
Object.assign(globalThis.Module, {
  page,
  timers: pageTimers(page),
  noInitialRun: true,
  noExitRuntime: true,
  // Before main the program hands its pictures to the browser's decoder, then the page has
  // a turn, which the decoder needs on its way: the start holds the page's main thread
  // from main to the first paint.
  onRuntimeInitialized() {
    Module._mj_decode_pictures();
    setTimeout(() => Module.callMain([]), 0);
  },
  instantiateWasm(imports, done) {
    program.then((module) => WebAssembly.instantiate(module, imports)
      .then((instance) => done(instance, module)))
      // A program that cannot be had is said on the page, not left as an empty one.
      .catch((e) => page.startFailed('monsterjagd', String((e && e.message) || e)));
    return {};
  },
});
touchScreen(page);

// The site is an app (manifest.webmanifest, the icon) and kept for play without a network
// (sw.js) once the page has shown its first frame, in a moment the page has nothing else to
// do: a browser fetches the manifest and the icon as soon as the page links them, and
// keeping the site asks the host for every file once more, none of which a first visit's
// start must wait for. Where a service worker cannot be had (a page from a file, a browser
// without them) the game plays all the same.
(() => {
  const keep = () => {
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.append(manifest);
    const icon = document.querySelector('link[rel=icon]');
    icon.sizes = '192x192';
    icon.href = 'icon-192.png';
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' })
      // A site kept before asks its host for a newer build, which it takes at the next visit.
      .then((kept) => { if (kept.active) return kept.update(); })
      .catch(() => {});
  };
  page.idleAfterFirstFrame(keep);
})();
