// What a driver watches on the game's page from outside it, run in the page before any of
// its own scripts (Page.addScriptToEvaluateOnNewDocument): the paints the program makes and
// the status it ends with, kept in `mjSeen` of the page's window. The page gives the loader
// its `Module` (shell/web/page.js); this script sees it given and wraps what it watches.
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
      const { page } = module;
      if (page && typeof page.endPaint === 'function') {
        const endPaint = page.endPaint;
        page.endPaint = function (...args) {
          const r = endPaint.apply(this, args);
          seen.frames++;
          return r;
        };
      }
    },
  });
})();
