// A page for the browser back end's tests under node: what shell/web/page.js and
// page_timers.js give the program (Module.page, Module.timers), written down instead of
// shown, with a client area and timers the test sets. Run inside the loader, before the
// program's own script.
'use strict';

globalThis.mjFake = {
  reset() {
    this.calls = [];
    this.paints = [];
    this.client = { width: 800, height: 700 };
    this.timersLeft = 1;
    this.boxes = []; // the boxes that show, bottom to top: whether each is an error box
  },
  // The box on top dismissed by its button, as the page's boxes report it: at once.
  dismissBox() {
    this.calls.push(['dismissBox']);
    this.boxes.pop();
    Module._mj_box_dismissed();
  },
  // The names of the page's calls so far, in order.
  names() { return this.calls.map((c) => c[0]); },
  // What the program asked to run later (paints), run now.
  runSoon() { for (const f of this.paints.splice(0)) f(); },
};
mjFake.reset();

const listeners = {};
globalThis.document = {
  title: '',
  addEventListener(type, f) { listeners[type] = f; },
  removeEventListener(type, f) { if (listeners[type] === f) delete listeners[type]; },
};
// A key-down on the page by its KeyboardEvent.code: whether the program kept the page's
// default from it.
mjFake.keyDown = (code, shift, ctrl, alt, meta) => {
  let prevented = false;
  const f = listeners.keydown;
  if (!f) return 'none';
  f({ type: 'keydown', code, key: '', location: 0, shiftKey: shift, ctrlKey: ctrl,
      altKey: alt, metaKey: meta, repeat: false, charCode: 0, keyCode: 0, which: 0,
      preventDefault() { prevented = true; } });
  return prevented;
};

const log = (name) => function (...args) { mjFake.calls.push([name, ...args]); };
Module.page = {
  programFile: 'monsterjagd.wasm',
  makeWindow: log('makeWindow'),
  setFontHeight: log('setFontHeight'),
  textWidth(text) { return 6 * text.length; },
  lineHeight() { return 13; },
  loadPicture(heap, png) { mjFake.calls.push(['loadPicture', png]); return png; },
  soon(f) { mjFake.calls.push(['soon']); mjFake.paints.push(f); },
  makeGauge(...args) { mjFake.calls.push(['makeGauge', ...args]); return 0; },
  moveGauge: log('moveGauge'),
  setGauge: log('setGauge'),
  beginPaint: log('beginPaint'),
  endPaint: log('endPaint'),
  fillFace: log('fillFace'),
  drawPicture: log('drawPicture'),
  writeCaption: log('writeCaption'),
  clientWidth() { return mjFake.client.width; },
  clientHeight() { return mjFake.client.height; },
  barThickness() { return 16; },
  placeBars: log('placeBars'),
  showScroll: log('showScroll'),
  showBox(title, text, error) {
    mjFake.calls.push(['showBox', title, text, error]);
    mjFake.boxes.push(error);
  },
  dismissBox() { mjFake.dismissBox(); },
  // Which box it brought forward: its place from the bottom.
  bringBoxForward() { mjFake.calls.push(['bringBoxForward', mjFake.boxes.length - 1]); },
  end: log('end'),
  startFailed: log('startFailed'),
};
Module.timers = {
  start(id, interval) {
    if (mjFake.timersLeft === 0) return false;
    mjFake.timersLeft--;
    mjFake.calls.push(['startTimer', id, interval]);
    return true;
  },
  stop: log('stopTimer'),
  end: log('endTimers'),
};
