// What a driver watches on the game's page from outside it, run in the page before any of
// its own scripts (Page.addScriptToEvaluateOnNewDocument): the paints the program makes and
// the status it ends with, kept in `mjSeen` of the page's window. The page gives the loader
// its `Module` (begun in index.html's head, filled in by shell/web/page.js); this script sees
// it given and wraps what it watches.
// The page itself keeps nothing for a driver.
(() => {
  const seen = { frames: 0, exitStatus: undefined };
  Object.defineProperty(globalThis, 'mjSeen', { value: seen });
  let given;
  Object.defineProperty(globalThis, 'Module', {
    configurable: true,
    enumerable: true,
    get: () => given,
    set(module) {
      if (module === given) return; // the loader takes up the page's Module again
      given = module;
      if (!module || typeof module !== 'object') return;
      const onExit = module.onExit;
      module.onExit = (status) => {
        seen.exitStatus = status;
        if (onExit) onExit(status);
      };
      // The page's side comes with the Module the document's head begins or later
      // (page.js), whichever way it is given.
      const watch = (page) => {
        if (!page || typeof page.endPaint !== 'function' || page.endPaint.watched) return;
        const endPaint = page.endPaint;
        page.endPaint = function (...args) {
          const r = endPaint.apply(this, args);
          seen.frames++;
          return r;
        };
        page.endPaint.watched = true;
      };
      let page = module.page;
      watch(page);
      Object.defineProperty(module, 'page', {
        configurable: true,
        enumerable: true,
        get: () => page,
        set(p) { page = p; watch(p); },
      });
    },
  });
})();
