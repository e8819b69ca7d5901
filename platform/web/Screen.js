// The screen the game's forms lie on: the page's visual viewport (the screen less the browser's
// own bars), shown at one game pixel a CSS pixel, or scaled down where it is smaller than the
// main form's designed bounds, so that the form fits as it was designed; fitted again whenever
// the viewport changes, and the boxes on it centred with it. Every size is in the game's pixels.
//
//   Screen.start(signal): makes the screen's element, in the page, and returns it; its listeners
//     go with signal.
//   Screen.need(width, height): the least size the screen is shown at (the main form's).
//   Screen.centre(box): a box put in the middle of the screen.
//   Screen.stop(): the screen gone from the page.
mergeInto(LibraryManager.library, {
  $Screen: {
    element: null,
    // The designed size the screen is never shown smaller than, and the scale that gives.
    least: { width: 0, height: 0 },
    scale: 1,

    start: function (signal) {
      const screen = document.createElement("div");
      screen.id = "screen";
      document.body.appendChild(screen);
      Screen.element = screen;
      delete document.body.dataset.scale;
      // The browser's own gestures (scrolling, zooming, the long-press menu) never act on the
      // game.
      screen.addEventListener("contextmenu", (event) => event.preventDefault());
      const own = { signal: signal };
      const fit = () => Screen.fit();
      if (window.visualViewport) {
        visualViewport.addEventListener("resize", fit, own);
        visualViewport.addEventListener("scroll", fit, own);
      }
      addEventListener("resize", fit, own);
      addEventListener("orientationchange", fit, own);
      return screen;
    },

    stop: function () {
      Screen.element.remove();
      document.documentElement.classList.remove("scaled");
    },

    viewport: function () {
      return window.visualViewport ||
        { width: innerWidth, height: innerHeight, offsetLeft: 0, offsetTop: 0 };
    },

    need: function (width, height) {
      Screen.least = { width: width, height: height };
      Screen.fit();
    },

    fit: function () {
      const viewport = Screen.viewport();
      const least = Screen.least;
      const scale = Math.min(1, least.width ? viewport.width / least.width : 1,
                             least.height ? viewport.height / least.height : 1);
      Screen.scale = scale;
      const style = Screen.element.style;
      style.width = `${viewport.width / scale}px`;
      style.height = `${viewport.height / scale}px`;
      style.transform =
        `translate(${viewport.offsetLeft}px, ${viewport.offsetTop}px) scale(${scale})`;
      const root = document.documentElement.style;
      // The least size too, which the page's markup draws its greeting by before this has run.
      root.setProperty("--least-width", `${least.width}px`);
      root.setProperty("--least-height", `${least.height}px`);
      root.setProperty("--scale", String(scale));
      root.setProperty("--screen-width", `${viewport.width / scale}px`);
      document.body.dataset.scale = String(scale);
      document.documentElement.classList.toggle("scaled", scale < 1);
      document.querySelectorAll("dialog.box").forEach(Screen.centre);
    },

    // A box in the middle of the screen, its corner on a whole pixel, which keeps its text as
    // sharp as the form's. (The default centring leaves a box wider than the viewport before
    // it is scaled at the viewport's left edge.)
    centre: function (box) {
      if (Screen.scale === 1) {
        box.style.left = box.style.top = "";
        return;
      }
      const viewport = Screen.viewport();
      box.style.left = `${Math.round(viewport.offsetLeft +
                                     (viewport.width - box.offsetWidth) / 2)}px`;
      box.style.top = `${Math.round(viewport.offsetTop +
                                    (viewport.height - box.offsetHeight) / 2)}px`;
    },
  },
});
