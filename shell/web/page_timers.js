// The page's interval timers (shell/web/main_window.cpp calls these as Module.timers, and
// ends them with the game). A hidden
// tab's own timers tick once a second at most, a dedicated worker's keep their periods: the
// worker counts the periods and only says when one has passed; the tick itself runs here,
// on the program's thread, between the page's other events, and goes to the program by the
// timer's id, which the program gave and looks up (a stopped timer's late tick finds none).
export function pageTimers(page) {
  // The worker. After a tick it waits until the page has handled it: periods that pass
  // meanwhile are merged into the tick that waits, as a desktop's timer message is, so a
  // page that was busy gets one tick for all it missed, not a burst of them. What it returns
  // stops every timer at once, for the page's own ticker, which no one can terminate.
  function ticker(scope) {
    const timers = new Map();
    const stop = (timer) => {
      clearTimeout(timer.first);
      clearInterval(timer.interval);
    };
    scope.onmessage = ({ data: { op, id, interval, at } }) => {
      const timer = timers.get(id);
      if (op === 'start') {
        const t = { waiting: false, first: 0, interval: 0 };
        const tick = () => {
          if (!t.waiting) {
            t.waiting = true;
            scope.postMessage(id);
          }
        };
        // The timer counts from when the page started it, which may be a while before this
        // worker heard of it.
        const due = at + interval - (performance.timeOrigin + performance.now());
        t.first = setTimeout(() => {
          tick();
          t.interval = setInterval(tick, interval);
        }, Math.max(0, due));
        timers.set(id, t);
      } else if (op === 'handled' && timer) {
        timer.waiting = false;
      } else if (op === 'stop' && timer) {
        stop(timer);
        timers.delete(id);
      }
    };
    return () => {
      timers.forEach(stop);
      timers.clear();
    };
  }

  let worker = null; // the worker, or where it cannot be had, the page's own ticker
  let told = []; // what the timers said before the worker was made, in its order
  let endTicker = null; // how the page's own ticker is ended, where it ticks
  let ended = false; // once the game has ended, no timer ticks and none starts

  function makeWorker() {
    if (worker || ended) return;
    try {
      const url = URL.createObjectURL(new Blob([`(${ticker})(self);`], { type: 'text/javascript' }));
      worker = new Worker(url);
      worker.onerror = (e) => {
        console.error(`monsterjagd: the timers' worker failed: ${e.message || 'not loaded'}`);
      };
    } catch (e) {
      // A page that may make no worker (its host's content policy) ticks by its own timers,
      // which a tab in the back slows down.
      console.error(`monsterjagd: no worker for the timers, the page's own tick: ${e.message}`);
      const channel = new MessageChannel();
      endTicker = ticker(channel.port2);
      worker = channel.port1;
    }
    worker.onmessage = ({ data: id }) => {
      if (ended) return;
      try {
        Module._mj_tick(id);
      } finally {
        worker.postMessage({ op: 'handled', id });
      }
    };
    for (const message of told) worker.postMessage(message);
    told = null;
  }

  // Making the worker holds the page's main thread for a while, and the game starts its
  // timers before its first frame, which would wait for it: the worker is made once that
  // frame shows, or where no frame comes (a tab in the back, which draws none), after the
  // second a hidden tab's own timers may take anyway. A timer that fell due meanwhile ticks
  // at once.
  const NO_FRAME_MS = 1000;
  function tell(message) {
    if (ended) return;
    if (worker) {
      worker.postMessage(message);
      return;
    }
    if (told.length === 0) {
      page.afterFirstFrame(makeWorker);
      setTimeout(makeWorker, NO_FRAME_MS);
    }
    told.push(message);
  }

  return {
    // Starts a timer whose ticks come with `id`, the first one interval from now: whether
    // it started, which a page always can.
    start(id, interval) {
      tell({ op: 'start', id, interval, at: performance.timeOrigin + performance.now() });
      return true;
    },
    stop(id) { tell({ op: 'stop', id }); },
    // The game has ended: its timers with it, and the worker that counted them.
    end() {
      if (ended) return;
      ended = true;
      told = null;
      if (endTicker) {
        endTicker();
        worker.close();
      } else if (worker) {
        worker.terminate();
      }
    },
  };
}
