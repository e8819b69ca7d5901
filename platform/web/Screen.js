// The screen the game's forms lie on: the page's layout viewport (the screen less the browser's
// own bars), shown at one game pixel a CSS pixel, or scaled down where it is smaller than the
// main form's designed bounds, so that the form fits as it was designed; fitted again whenever
// the viewport changes. A zoom is the player's: a pinch magnifies the screen as it is, and the
// browser's own zoom while the page is open draws it larger too, what no longer fits reached by
// scrolling. The boxes on it lie in what is in view, at their designed size where it has room.
// Every size is in the game's pixels.
//
//   Screen.start(signal): makes the screen's element, in the page, and returns it; its listeners
//     go with signal.
//   Screen.need(width, height): the least size the screen is shown at (the main form's).
//   Screen.centre(box): a box put in the middle of what is in view, scaled down where it would
//     not fit there.
//   Screen.stop(): the screen gone from the page.
mergeInto(LibraryManager.library, {
  $Screen: {
    element: null,
    // The designed size the screen is never shown smaller than, and the scale that gives.
    least: { width: 0, height: 0 },
    scale: 1,
    // The browser's zoom since the page opened, and the density and the viewport's width in
    // device pixels it was last seen at: a zoom changes the density, not the device pixels.
    zoom: 1,
    seen: null,
    // What a box leaves free on each side of it where it is scaled down to fit what is in view,
    // in CSS pixels (the page's markup draws its greeting by the same margin).
    BOX_MARGIN: 8,

    start: function (signal) {
      const screen = document.createElement("div");
      screen.id = "screen";
      document.body.appendChild(screen);
      Screen.element = screen;
      Screen.zoom = 1;
      Screen.seen = null;
      delete document.body.dataset.scale;
      // The long-press menu never acts on the game.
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
      document.documentElement.classList.remove("scaled", "zoomed");
    },

    // What is in view: the visual viewport, in the layout viewport's CSS pixels.
    viewport: function () {
      return window.visualViewport ||
        { width: innerWidth, height: innerHeight, offsetLeft: 0, offsetTop: 0, scale: 1 };
    },

    // The layout viewport, which a pinch zooms over and leaves as it is.
    layout: function () {
      const view = Screen.viewport();
      return { width: view.width * view.scale, height: view.height * view.scale };
    },

    need: function (width, height) {
      Screen.least = { width: width, height: height };
      Screen.fit();
    },

    fit: function () {
      const layout = Screen.layout();
      const density = devicePixelRatio;
      const seen = Screen.seen;
      if (seen && density !== seen.density &&
          Math.abs(layout.width * density - seen.width) < 2)
        Screen.zoom *= density / seen.density;
      Screen.seen = { density: density, width: layout.width * density };
      // The viewport as it would be at the zoom the page opened at: the screen is fitted to
      // that, and so drawn larger by as much as the browser zooms in.
      const view = { width: layout.width * Screen.zoom, height: layout.height * Screen.zoom };
      const least = Screen.least;
      const scale = Math.min(1, least.width ? view.width / least.width : 1,
                             least.height ? view.height / least.height : 1);
      Screen.scale = scale;
      const width = Math.max(view.width, layout.width) / scale;
      const height = Math.max(view.height, layout.height) / scale;
      const style = Screen.element.style;
      style.width = `${width}px`;
      style.height = `${height}px`;
      style.transform = `scale(${scale})`;
      const root = document.documentElement.style;
      // The least size and the boxes' margin too, which the page's markup draws its greeting by
      // before this has run.
      root.setProperty("--least-width", `${least.width}px`);
      root.setProperty("--least-height", `${least.height}px`);
      root.setProperty("--box-margin", `${Screen.BOX_MARGIN}px`);
      root.setProperty("--scale", String(scale));
      root.setProperty("--screen-width", `${width}px`);
      document.body.dataset.scale = String(scale);
      document.documentElement.classList.toggle("scaled", scale < 1);
      // Larger than the viewport: scrolled to.
      document.documentElement.classList.toggle(
        "zoomed", width * scale > layout.width + 1 || height * scale > layout.height + 1);
      document.querySelectorAll("dialog.box").forEach(Screen.centre);
    },

    // A box in the middle of what is in view, its corner on a whole pixel, which keeps its text
    // as sharp as the form's; where it would not fit there with a margin, scaled down about its
    // centre until it does. Laid out alike at any scale: only drawn smaller.
    centre: function (box) {
      const view = Screen.viewport();
      box.classList.add("placed");
      box.style.transform = "";
      const width = box.offsetWidth;
      const height = box.offsetHeight;
      const margin = 2 * Screen.BOX_MARGIN;
      const scale = Math.min(1, (view.width - margin) / width, (view.height - margin) / height);
      box.style.setProperty("--box-scale", String(scale));
      if (scale === 1 && !view.offsetLeft && !view.offsetTop && view.scale === 1) {
        box.classList.remove("placed");
        box.style.left = box.style.top = "";
        return;
      }
      box.style.left = `${Math.round(view.offsetLeft + (view.width - width) / 2)}px`;
      box.style.top = `${Math.round(view.offsetTop + (view.height - height) / 2)}px`;
      if (scale !== 1)
        box.style.transform = `scale(${scale})`;
    },
  },
});
