// The page's interval timers (shell/web/main_window.cpp calls these as mjTimers). A hidden
// tab's own timers tick once a second at most, a dedicated worker's keep their periods: the
// worker counts the periods and only says when one has passed; the tick itself runs here,
// on the program's thread, between the page's other events, and goes to the program by the
// timer's id, which the program looks up.
'use strict';

const mjTimers = (() => {
  // The worker. After a tick it waits until the page has handled it: periods that pass
  // meanwhile are merged into the tick that waits, as a desktop's timer message is, so a
  // page that was busy gets one tick for all it missed, not a burst of them.
  function ticker() {
    const timers = new Map();
    onmessage = ({ data: { op, id, interval } }) => {
      const timer = timers.get(id);
      if (op === 'start') {
        const t = { waiting: false };
        t.interval = setInterval(() => {
          if (!t.waiting) {
            t.waiting = true;
            postMessage(id);
          }
        }, interval);
        timers.set(id, t);
      } else if (op === 'handled' && timer) {
        timer.waiting = false;
      } else if (op === 'stop' && timer) {
        clearInterval(timer.interval);
        timers.delete(id);
      }
    };
  }

  let worker = null;
  let lastId = 0;
  const running = new Set();

  function ensureWorker() {
    if (worker) return;
    const url = URL.createObjectURL(new Blob([`(${ticker})();`], { type: 'text/javascript' }));
    worker = new Worker(url);
    worker.onerror = (e) => {
      console.error(`monsterjagd: the timers' worker failed: ${e.message || 'not loaded'}`);
    };
    worker.onmessage = ({ data: id }) => {
      // A timer stopped after the worker sent its tick gets it no more.
      if (!running.has(id)) return;
      try {
        Module._mj_tick(id);
      } finally {
        if (running.has(id)) worker.postMessage({ op: 'handled', id });
      }
    };
  }

  return {
    // Starts a timer whose first tick comes one interval from now: its id, or 0 where the
    // page can have no worker.
    start(interval) {
      try {
        ensureWorker();
      } catch (e) {
        console.error(`monsterjagd: no worker for the timers: ${e.message}`);
        return 0;
      }
      const id = ++lastId;
      running.add(id);
      worker.postMessage({ op: 'start', id, interval });
      return id;
    },
    stop(id) {
      if (running.delete(id)) worker.postMessage({ op: 'stop', id });
    },
  };
})();
