// The page's half of the layer for the browser: the elements behind the game's forms and
// controls, made and kept here by the id the C++ half knows them by. Page.h declares what the C++
// half calls here; the screen they lie on is Screen's (Screen.js), the player's input on them
// Input's (Input.js), and the boxes Boxes' (Boxes.js, in the page's start script, which hands them
// to the game as Module.boxes).
//
// Every size here is in the game's own pixels, as its form definitions give them.
mergeInto(LibraryManager.library, {
  $Page__deps: ["$Screen", "$Input"],
  $Page__postset: "Page.start();",
  $Page: {
    // Forms and controls by their id.
    elements: [],
    forms: [],
    // The control kinds and window states as Page.h and Form.h name them (PageControl,
    // TWindowState).
    PageLabel: 0,
    PageButton: 1,
    PageRadioGroup: 2,
    wsNormal: 0,
    wsMinimized: 1,
    wsMaximized: 2,
    // Listeners on the window, which go with the game (Module.stop).
    listening: null,

    start: function () {
      delete document.body.dataset.exitCode;
      Page.listening = new AbortController();
      const own = { signal: Page.listening.signal };
      Page.screen = Screen.start(own.signal);
      // Keys are the game's wherever the page has them; a box takes its own.
      const idOf = (element) => Page.elements.indexOf(element);
      addEventListener("keydown", (event) => Input.keyDown(event, Page.formOf(
        document.activeElement) || Page.forms.find((f) => f && !f.element.hidden), idOf), own);
      addEventListener("keyup", (event) => Input.keyUp(event, idOf), own);
      // The page takes the game away, once it has ended or failed, for the next one: its
      // elements, its boxes and its listeners.
      Module.stop = function () {
        Page.listening.abort();
        Module.boxes.closeAll();
        Screen.stop();
      };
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

    formOf: function (element) {
      return Page.forms.find((form) => form && form.element.contains(element));
    },

    windowState: function (form, state) {
      form.state = state;
      const element = form.element;
      const maximized = state === Page.wsMaximized;
      element.classList.toggle("maximized", maximized);
      element.hidden = !form.shown || state === Page.wsMinimized;
      if (maximized) {
        Page.place(element, 0, 0, 0, 0);
        Object.assign(element.style, { width: "100%", height: "100%" });
      } else {
        const bounds = form.bounds;
        Page.place(element, bounds.left, bounds.top, bounds.width, bounds.height);
      }
      // One button restores a maximized window and maximizes a restored one.
      form.sizeButton.className = `bar-button ${maximized ? "restore" : "maximize"}`;
      form.sizeButton.setAttribute("aria-label", maximized ? "Obnovit" : "Maximalizovat");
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
    const form = { id: id, element: element, state: Page.wsNormal, shown: false, tabOrder: [],
                   bounds: { left: left, top: top, width: width, height: height } };
    const titled = Module.boxes.captionBar(UTF8ToString(caption), [
      ["restore", "Obnovit", () => Page.windowState(
        form, form.state === Page.wsMaximized ? Page.wsNormal : Page.wsMaximized)],
      ["close", "Zavřít", () => Page.forms[id] && Input.dispatch(-1 - id)],
    ]);
    form.sizeButton = titled.bar.querySelector(".restore");
    element.setAttribute("aria-labelledby", titled.text.id);
    const client = document.createElement("div");
    client.className = "client";
    client.tabIndex = -1;
    Page.font(client, UTF8ToString(fontName), fontHeight, italic, bold);
    Input.bareClicks(client, id);
    element.append(titled.bar, client);
    form.client = client;
    Page.elements.push(element);
    Page.forms[id] = form;
    Page.screen.appendChild(element);
    Page.windowState(form, Page.wsNormal);
    // The screen is laid out for the first form, the main one, before anything shows: its
    // greeting is in proportion to it.
    if (!Screen.least.width)
      Screen.need(width, height);
    return id;
  },

  page_control__deps: ["$Page"],
  page_control: function (formId, kind) {
    const form = Page.forms[formId];
    const id = Page.elements.length;
    let element;
    if (kind === Page.PageLabel) {
      element = document.createElement("div");
      element.className = "label";
    } else if (kind === Page.PageButton) {
      element = document.createElement("button");
      element.type = "button";
      element.className = "push";
      // The Tab key takes the controls in their order (page_define), and nothing else.
      element.tabIndex = -1;
      element.addEventListener("click", () => Input.dispatch(id));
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

  // One item a line, each where the C++ half lays it out (RadioItemBounds): four numbers an item
  // in bounds, its left, top, width and height in the group.
  page_items__deps: ["$Page"],
  page_items: function (id, lines, bounds) {
    const group = Page.elements[id];
    for (const old of group.querySelectorAll("label"))
      old.remove();
    const items = UTF8ToString(lines).split("\n").filter((line, index, all) =>
      line || index < all.length - 1);
    items.forEach((text, index) => {
      const item = document.createElement("label");
      item.className = "item";
      const at = (bounds >> 2) + 4 * index;
      Page.place(item, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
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
    const first = Input.tabStops(form)[0];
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
  // Copied out by hand: the runtime's own helper for it has another name in each Emscripten
  // release (Debian 12's allocateUTF8, Debian 13's stringToNewUTF8).
  page_title__deps: ["$Page", "malloc"],
  page_title: function () {
    const name = String(thisProgram).split("/").pop().split(".")[0];
    const letters = Array.from(name);
    const title = new TextEncoder().encode(
      letters.slice(0, 1).join("") + letters.slice(1).join("").toLowerCase());
    const copy = _malloc(title.length + 1);
    HEAPU8.set(title, copy);
    HEAPU8[copy + title.length] = 0;
    return copy;
  },

  // A modal box with the game's title, the text, an error mark where it reports one, and an OK
  // (Boxes). The code that opened it waits until it is dismissed.
  page_message__deps: ["$Page", "$Asyncify", "page_title"],
  page_message: function (message, error) {
    return Asyncify.handleAsync(() => {
      const text = UTF8ToString(message);
      if (!error)
        Input.said = text;
      const shown = Module.boxes.show(UTF8ToString(_page_title()), text, !!error);
      Screen.centre(shown.box);
      return shown.closed;
    });
  },

  // A page cannot close its tab: it is told that the game has ended, with what code, and with
  // the farewell where the handler that ended it said one.
  page_end__deps: ["$Input"],
  page_end: function (code) {
    document.body.dataset.exitCode = String(code);
    if (Module.gameEnded)
      Module.gameEnded(code, Input.said);
  },
});
