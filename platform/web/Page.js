// The page's half of the layer for the browser: the elements behind the game's forms, controls
// and boxes, the screen they are laid out on, and the player's input handed back to the game.
// Page.h declares what the C++ half calls here; the C++ half is called through its exports
// project1_click, for a control or a bare form, and nothing else.
//
// Every size here is in the game's own pixels, as its form definitions give them. The screen is
// the page's visual viewport (the screen less the browser's own bars), shown at one game pixel a
// CSS pixel, or scaled down where it is smaller than the main form's designed bounds, so that the
// form fits as it was designed.
mergeInto(LibraryManager.library, {
  $Page__postset: "Page.start();",
  $Page: {
    // Forms and controls by their id; the C++ half knows them by it.
    elements: [],
    forms: [],
    // The screen every form lies on, and the designed size it is never shown smaller than.
    screen: null,
    least: { width: 0, height: 0 },
    scale: 1,
    // While a handler runs the game takes no further input: Asyncify resumes one suspended call
    // at a time. Nor does it while a box is up (Boxes), which is modal.
    busy: false,
    // Where the primary button went down: a bare click is pressed and released on the form.
    pressed: null,
    // The button that Space went down on, which it clicks when it comes up on the same button.
    spaceOn: null,
    // Listeners on the window, which go with the game (Module.stop).
    listening: null,

    start: function () {
      const screen = document.createElement("div");
      screen.id = "screen";
      document.body.appendChild(screen);
      Page.screen = screen;
      for (const name of ["exitCode", "scale"])
        delete document.body.dataset[name];
      // The browser's own gestures (scrolling, zooming, the long-press menu) never act on the
      // game.
      screen.addEventListener("contextmenu", (event) => event.preventDefault());
      Page.listening = new AbortController();
      const own = { signal: Page.listening.signal };
      const fit = () => Page.fit();
      if (window.visualViewport) {
        visualViewport.addEventListener("resize", fit, own);
        visualViewport.addEventListener("scroll", fit, own);
      }
      addEventListener("resize", fit, own);
      addEventListener("orientationchange", fit, own);
      // Keys are the game's wherever the page has them; a box takes its own.
      addEventListener("keydown", (event) => Page.keyDown(event), own);
      addEventListener("keyup", (event) => Page.keyUp(event), own);
      // The page takes the game away, once it has ended or failed, for the next one: its
      // elements, its boxes and its listeners.
      Module.stop = function () {
        Page.listening.abort();
        Module.boxes.closeAll();
        Page.screen.remove();
        document.documentElement.classList.remove("scaled");
      };
    },

    viewport: function () {
      return window.visualViewport ||
        { width: innerWidth, height: innerHeight, offsetLeft: 0, offsetTop: 0 };
    },

    fit: function () {
      const viewport = Page.viewport();
      const least = Page.least;
      const scale = Math.min(1, least.width ? viewport.width / least.width : 1,
                             least.height ? viewport.height / least.height : 1);
      Page.scale = scale;
      const style = Page.screen.style;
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
      document.querySelectorAll("dialog.box").forEach(Page.centre);
    },

    // A box in the middle of the screen, its corner on a whole pixel, which keeps its text as
    // sharp as the form's. (The default centring leaves a box wider than the viewport before
    // it is scaled at the viewport's left edge.)
    centre: function (box) {
      if (Page.scale === 1) {
        box.style.left = box.style.top = "";
        return;
      }
      const viewport = Page.viewport();
      box.style.left = `${Math.round(viewport.offsetLeft +
                                     (viewport.width - box.offsetWidth) / 2)}px`;
      box.style.top = `${Math.round(viewport.offsetTop +
                                    (viewport.height - box.offsetHeight) / 2)}px`;
    },

    // The layer's font: a face by name (the page's style sheet carries stand-ins under the names
    // forms use), its height in pixels where negative, as a form definition gives it.
    font: function (element, name, height, italic, bold) {
      if (name)
        element.style.fontFamily = `"${name}"`;
      if (height)
        element.style.fontSize = `${Math.abs(height)}px`;
      if (italic)
        element.style.fontStyle = "italic";
      if (bold)
        element.style.fontWeight = "bold";
    },

    place: function (element, left, top, width, height) {
      Object.assign(element.style, {
        left: `${left}px`, top: `${top}px`, width: `${width}px`, height: `${height}px`,
      });
    },

    // The player acts on a control or a bare form: the game's handler runs, unless one is
    // running already or a box is up.
    dispatch: function (id) {
      if (Page.busy || Module.boxes.up())
        return;
      Page.busy = true;
      ccall("project1_click", null, ["number"], [id], { async: true })
        .finally(() => { Page.busy = false; });
    },

    // The controls of form in the order the Tab key follows, as far as they can take the focus.
    tabStops: function (form) {
      return form.tabOrder.filter((element) => !element.hidden)
        .map((element) => element.matches("fieldset")
          ? element.querySelector("input:checked") || element.querySelector("input")
          : element)
        .filter(Boolean);
    },

    formOf: function (element) {
      return Page.forms.find((form) => form && form.element.contains(element));
    },

    // The keys while no box is up; a box takes them while it is (Boxes).
    keyDown: function (event) {
      const target = document.activeElement;
      const form = Page.formOf(target) || Page.forms.find((f) => f && !f.element.hidden);
      if (!form)
        return;
      if (event.key === "Tab") {
        // Round the form's own controls, wrapping at either end, and never out to the page.
        event.preventDefault();
        if (event.ctrlKey || event.altKey || event.metaKey)
          return;
        const stops = Page.tabStops(form);
        if (!stops.length)
          return;
        const at = stops.findIndex((stop) => stop === target ||
                                   (stop.type === "radio" && stop.name === target.name));
        const next = at < 0 ? (event.shiftKey ? stops.length - 1 : 0)
          : (at + (event.shiftKey ? stops.length - 1 : 1)) % stops.length;
        stops[next].focus();
        return;
      }
      if (!target.classList.contains("push"))
        return;
      // A button clicks on Enter as it goes down and on Space as it comes up, and not with a
      // modifier that would make either a shortcut of the browser's or the system's.
      const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
      if (event.key === "Enter") {
        event.preventDefault();
        if (plain && !event.shiftKey && !event.repeat)
          Page.dispatch(Page.elements.indexOf(target));
      } else if (event.key === " ") {
        event.preventDefault();
        if (plain && !event.repeat)
          Page.spaceOn = target;
      }
    },

    keyUp: function (event) {
      if (event.key !== " ")
        return;
      const target = document.activeElement;
      const pressed = Page.spaceOn;
      Page.spaceOn = null;
      if (target.classList.contains("push")) {
        event.preventDefault();
        if (pressed === target && !event.altKey && !event.ctrlKey && !event.metaKey)
          Page.dispatch(Page.elements.indexOf(target));
      }
    },

    // Fits the page to the least size form needs.
    need: function (form) {
      Page.least = { width: form.bounds.width, height: form.bounds.height };
      Page.fit();
    },

    windowState: function (form, state) {
      form.state = state;
      const element = form.element;
      element.classList.toggle("maximized", state === 2);
      element.hidden = !form.shown || state === 1;
      if (state === 2) {
        Page.place(element, 0, 0, 0, 0);
        Object.assign(element.style, { width: "100%", height: "100%" });
      } else {
        const bounds = form.bounds;
        Page.place(element, bounds.left, bounds.top, bounds.width, bounds.height);
      }
      // One button restores a maximized window and maximizes a restored one.
      form.sizeButton.className = `bar-button ${state === 2 ? "restore" : "maximize"}`;
      form.sizeButton.setAttribute("aria-label", state === 2 ? "Obnovit" : "Maximalizovat");
    },
  },

  page_form__deps: ["$Page"],
  page_form: function (name, caption, left, top, width, height, fontName, fontHeight, italic,
                       bold) {
    const id = Page.elements.length;
    const element = document.createElement("section");
    element.className = "form";
    element.dataset.name = UTF8ToString(name);
    element.hidden = true;
    const form = { id: id, element: element, state: 0, shown: false, tabOrder: [],
                   bounds: { left: left, top: top, width: width, height: height } };
    const titled = Module.boxes.captionBar(UTF8ToString(caption), [
      ["restore", "Obnovit", () => Page.windowState(form, form.state === 2 ? 0 : 2)],
      ["close", "Zavřít", () => Page.forms[id] && Page.dispatch(-1 - id)],
    ]);
    form.sizeButton = titled.bar.querySelector(".restore");
    element.setAttribute("aria-labelledby", titled.text.id);
    const client = document.createElement("div");
    client.className = "client";
    client.tabIndex = -1;
    Page.font(client, UTF8ToString(fontName), fontHeight, italic, bold);
    // Only what takes the focus on the desktop takes it from a click: a button and a radio
    // item, not the form, a label or a group's frame.
    client.addEventListener("mousedown", (event) => {
      if (!event.target.closest(".push, .item"))
        event.preventDefault();
    });
    // A bare click is pressed and released on the form itself, and is not the second click of
    // a double-click: that one the form does not take as a click.
    client.addEventListener("pointerdown", (event) => {
      if (event.isPrimary && event.button === 0)
        Page.pressed = event.target;
    });
    client.addEventListener("click", (event) => {
      const bare = event.target === client && Page.pressed === client && event.detail % 2 === 1;
      Page.pressed = null;
      if (bare)
        Page.dispatch(id);
    });
    element.append(titled.bar, client);
    form.client = client;
    Page.elements.push(element);
    Page.forms[id] = form;
    Page.screen.appendChild(element);
    Page.windowState(form, 0);
    // The screen is laid out for the first form, the main one, before anything shows: its
    // greeting is in proportion to it.
    if (!Page.least.width)
      Page.need(form);
    return id;
  },

  page_control__deps: ["$Page"],
  page_control: function (formId, kind) {
    const form = Page.forms[formId];
    const id = Page.elements.length;
    let element;
    if (kind === 0) {
      element = document.createElement("div");
      element.className = "label";
    } else if (kind === 1) {
      element = document.createElement("button");
      element.type = "button";
      element.className = "push";
      // The Tab key takes the controls in their order (page_define), and nothing else.
      element.tabIndex = -1;
      element.addEventListener("click", () => Page.dispatch(id));
    } else {
      element = document.createElement("fieldset");
      element.className = "group";
      element.setAttribute("role", "radiogroup");
      const legend = document.createElement("legend");
      legend.id = `legend-${id}`;
      element.setAttribute("aria-labelledby", legend.id);
      element.appendChild(legend);
    }
    Page.elements.push(element);
    form.client.appendChild(element);
    return id;
  },

  page_define__deps: ["$Page"],
  page_define: function (id, name, left, top, width, height, fontName, fontHeight, italic, bold,
                         colour, tabOrder) {
    const element = Page.elements[id];
    element.dataset.name = UTF8ToString(name);
    Page.place(element, left, top, width, height);
    Page.font(element, UTF8ToString(fontName), fontHeight, italic, bold);
    if (colour >= 0)
      element.style.color = `#${colour.toString(16).padStart(6, "0")}`;
    if (tabOrder >= 0) {
      const form = Page.formOf(element);
      element.tabOrderIndex = tabOrder;
      form.tabOrder.push(element);
      form.tabOrder.sort((a, b) => a.tabOrderIndex - b.tabOrderIndex);
    }
  },

  page_caption__deps: ["$Page"],
  page_caption: function (id, text) {
    const element = Page.elements[id];
    const target = element.matches("fieldset") ? element.querySelector("legend") : element;
    target.textContent = UTF8ToString(text);
  },

  // One item a line; the group arranges them in one column below its caption, sharing out the
  // height left evenly, with half of what does not divide above the first.
  page_items__deps: ["$Page"],
  page_items: function (id, lines) {
    const group = Page.elements[id];
    for (const old of group.querySelectorAll("label"))
      old.remove();
    const items = UTF8ToString(lines).split("\n").filter((line, index, all) =>
      line || index < all.length - 1);
    if (!items.length)
      return;
    const textHeight = 13;
    const height = parseInt(group.style.height, 10);
    const room = height - textHeight - 5;
    const itemHeight = Math.max(0, Math.floor(room / items.length));
    const top = textHeight + 1 + Math.floor(Math.max(0, room % items.length) / 2);
    items.forEach((text, index) => {
      const item = document.createElement("label");
      item.className = "item";
      Page.place(item, 8, top + index * itemHeight, parseInt(group.style.width, 10) - 10,
                 itemHeight);
      const radio = document.createElement("input");
      radio.type = "radio";
      radio.name = `group-${id}`;
      radio.tabIndex = -1;
      const caption = document.createElement("span");
      caption.textContent = text;
      item.append(radio, caption);
      group.appendChild(item);
    });
  },

  page_item_index__deps: ["$Page"],
  page_item_index: function (id) {
    return [...Page.elements[id].querySelectorAll("input")].findIndex((radio) => radio.checked);
  },

  page_set_item_index__deps: ["$Page"],
  page_set_item_index: function (id, index) {
    Page.elements[id].querySelectorAll("input").forEach((radio, at) => {
      radio.checked = at === index;
    });
  },

  // A control that hides with the focus hands it to its form, not to the next control.
  page_visible__deps: ["$Page"],
  page_visible: function (id, visible) {
    const element = Page.elements[id];
    const focused = element.contains(document.activeElement);
    element.hidden = !visible;
    if (!visible && focused) {
      const form = Page.formOf(element);
      if (form)
        form.client.focus();
    }
  },

  page_window_state__deps: ["$Page"],
  page_window_state: function (id, state) {
    Page.windowState(Page.forms[id], state);
  },

  // The state the form is in, which the player may have changed with its caption's button.
  page_form_state__deps: ["$Page"],
  page_form_state: function (id) {
    return Page.forms[id].state;
  },

  page_show_form__deps: ["$Page"],
  page_show_form: function (id) {
    const form = Page.forms[id];
    form.shown = true;
    Page.windowState(form, form.state);
    performance.mark("project1: window shown");
    const first = Page.tabStops(form)[0];
    (first || form.client).focus();
  },

  page_close_form__deps: ["$Page"],
  page_close_form: function (id) {
    const form = Page.forms[id];
    form.shown = false;
    form.element.hidden = true;
  },

  // The game's title, as a desktop shows a program's: the name it was started under, up to its
  // first dot, capitalised.
  page_title__deps: ["$Page"],
  page_title: function () {
    const name = String(thisProgram).split("/").pop().split(".")[0];
    const letters = Array.from(name);
    return allocateUTF8(letters.slice(0, 1).join("") + letters.slice(1).join("").toLowerCase());
  },

  // A modal box with the game's title, the text, an error mark where it reports one, and an OK
  // (Boxes). The code that opened it waits until it is dismissed.
  page_message__deps: ["$Page", "$Asyncify", "page_title"],
  page_message: function (message, error) {
    return Asyncify.handleAsync(() => {
      const shown = Module.boxes.show(UTF8ToString(_page_title()), UTF8ToString(message), !!error);
      Page.centre(shown.box);
      return shown.closed;
    });
  },

  // A page cannot close its tab: it is told that the game has ended, and with what code.
  page_end: function (code) {
    document.body.dataset.exitCode = String(code);
    if (Module.gameEnded)
      Module.gameEnded(code);
  },
});
