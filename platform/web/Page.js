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
    // While a handler runs, and while a box is up, the game takes no further input: Asyncify
    // resumes one suspended call at a time, and a box is modal.
    busy: false,
    boxes: 0,
    // Where the primary button went down: a bare click is pressed and released on the form.
    pressed: null,
    // The button that Space went down on, which it clicks when it comes up on the same button.
    spaceOn: null,
    // Caption bars made, which name their windows for screen readers by a title's id.
    titles: 0,

    // Listeners on the window, which go with the game (Module.stop).
    listening: null,
    // Settled once the page has loaded and has the focus, and the browser has said so.
    loaded: null,
    // While a box is up: what lets the rest of the page back in (shut).
    reopen: null,
    // How long a page that gets no focus waits, once it has loaded, before it shows a box; and
    // how long it has loaded and has the focus before it shows one, for screen readers to hear.
    UNFOCUSED_WAIT_MS: 1000,
    HEARD_MS: 1000,

    start: function () {
      const screen = document.createElement("div");
      screen.id = "screen";
      document.body.appendChild(screen);
      Page.screen = screen;
      for (const name of ["exitCode", "boxes", "scale"])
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
      // A box waits until the page has loaded and has the focus, and a moment more, for screen
      // readers to hear of both: on a busy machine they hear late. One that hears of the box's
      // focus before the page's passes over the page's, takes the box's for the page's first,
      // moves there silently and announces no box; one that reads a loaded page out still does
      // as the box opens, and reads the box out with the page, its focus unannounced. A page
      // that gets no focus (in another page's frame, say) shows its box all the same, a moment
      // after it has loaded.
      Page.loaded = new Promise((done) => {
        // Since when the page has been loaded and focused; where it was as it started, since its
        // navigation.
        const since = { load: document.readyState === "complete" ? 0 : null,
                        focus: document.hasFocus() ? 0 : null };
        let late = null;
        const ready = () => {
          if (document.readyState !== "complete")
            return;
          since.load = since.load === null ? performance.now() : since.load;
          late = late || setTimeout(done, Page.UNFOCUSED_WAIT_MS);
          if (!document.hasFocus())
            return;
          // Focused: the wait for a page with no focus is over.
          clearTimeout(late);
          since.focus = since.focus === null ? performance.now() : since.focus;
          const heard = Math.max(since.load, since.focus) + Page.HEARD_MS;
          setTimeout(done, Math.max(0, heard - performance.now()));
        };
        addEventListener("load", ready, own);
        addEventListener("focus", ready, own);
        ready();
      }).then(Page.told);
      // The page takes the game away, once it has ended or failed, for the next one: its
      // elements, its boxes and its listeners.
      Module.stop = function () {
        Page.listening.abort();
        if (Page.reopen)
          Page.reopen();
        Page.screen.remove();
        document.querySelectorAll("dialog.box").forEach((box) => box.remove());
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

    // A caption bar: the title, and buttons that never take the focus from the game.
    captionBar: function (title, buttons) {
      const bar = document.createElement("div");
      bar.className = "caption";
      const text = document.createElement("span");
      text.className = "title";
      Page.titles += 1;
      text.id = `title-${Page.titles}`;
      text.textContent = title;
      bar.appendChild(text);
      for (const made of buttons) {
        const kind = made[0], label = made[1], action = made[2];
        const button = document.createElement("button");
        button.type = "button";
        button.className = `bar-button ${kind}`;
        button.tabIndex = -1;
        button.setAttribute("aria-label", label);
        button.addEventListener("mousedown", (event) => event.preventDefault());
        button.addEventListener("click", action);
        bar.appendChild(button);
      }
      return { bar: bar, text: text };
    },

    // The player acts on a control or a bare form: the game's handler runs, unless one is
    // running already or a box is up.
    dispatch: function (id) {
      if (Page.busy || Page.boxes)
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

    keyDown: function (event) {
      if (Page.boxes)
        return;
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
      if (event.key !== " " || Page.boxes)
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

    // Resolves once the browser has drawn two more frames: by then it has told screen readers
    // of whatever the page changed before.
    told: function () {
      return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    },

    // What a box shuts out until it is gone: the rest of the page takes no pointer, a press
    // beside the box takes the focus nowhere, and a focus the rest gets goes back to the OK.
    // The rest stays in what screen readers read: one that finds the control it was on taken
    // out of that before it hears of the box's focus (and it may hear late) moves there
    // silently, announcing no box. Returns, and keeps for the game's end, what lets the rest
    // back in.
    shut: function (box, ok) {
      const rest = [...document.body.children].filter((element) => element !== box);
      rest.forEach((element) => element.classList.add("shut"));
      const back = (event) => {
        if (!box.contains(event.target))
          ok.focus();
      };
      const kept = (event) => {
        if (!box.contains(event.target))
          event.preventDefault();
      };
      document.addEventListener("focusin", back);
      document.addEventListener("mousedown", kept, true);
      Page.reopen = () => {
        Page.reopen = null;
        document.removeEventListener("focusin", back);
        document.removeEventListener("mousedown", kept, true);
        rest.forEach((element) => element.classList.remove("shut"));
      };
      return Page.reopen;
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
    const titled = Page.captionBar(UTF8ToString(caption), [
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

  // A modal box with the game's title, the text, an error mark where it reports one, and an OK:
  // OK, Enter, Space on OK, Escape and the close button dismiss it. The code that opened it
  // waits until then.
  page_message__deps: ["$Page", "$Asyncify", "page_title"],
  page_message: function (message, error) {
    return Asyncify.handleAsync(() => new Promise((done) => {
      const text = UTF8ToString(message);
      const title = UTF8ToString(_page_title());
      const box = document.createElement("dialog");
      box.className = "box";
      box.setAttribute("role", "alertdialog");
      const caption = Page.captionBar(title, [["close", "Zavřít", () => dismiss()]]);
      const titleText = caption.text;
      box.setAttribute("aria-labelledby", titleText.id);
      const body = document.createElement("div");
      body.className = "message";
      if (error) {
        const mark = document.createElement("div");
        mark.className = "error-mark";
        mark.setAttribute("aria-hidden", "true");
        body.appendChild(mark);
      }
      const paragraph = document.createElement("p");
      paragraph.id = `${titleText.id}-text`;
      paragraph.textContent = text;
      body.appendChild(paragraph);
      box.setAttribute("aria-describedby", paragraph.id);
      const row = document.createElement("div");
      row.className = "buttons";
      const ok = document.createElement("button");
      ok.type = "button";
      ok.className = "ok";
      ok.textContent = "OK";
      // Dismissed at once, for whatever comes next: the browser's close event comes a task
      // later. The focus goes back where it was by the page's hand, not the browser's, which
      // some engines do only then, over whatever the game has focused meanwhile.
      const returnTo = document.activeElement;
      let open = true;
      let reopen = null;
      const dismiss = () => {
        if (!open)
          return;
        open = false;
        reopen();
        box.remove();
        if (returnTo && returnTo !== document.body && returnTo.isConnected)
          returnTo.focus();
        Page.boxes -= 1;
        document.body.dataset.boxes = String(Page.boxes);
        done();
      };
      ok.addEventListener("click", dismiss);
      box.addEventListener("close", dismiss);
      // The box's keys are its own, as the form's are (Page.keyDown): Enter and Escape dismiss
      // it wherever its focus is, Space on OK as it comes up.
      let spaceOnOk = false;
      box.addEventListener("keydown", (event) => {
        // Not the form's as well, which it is again once the box is gone.
        event.stopPropagation();
        if (event.key === "Enter" || event.key === "Escape") {
          event.preventDefault();
          if (!event.repeat)
            dismiss();
        } else if (event.key === " ") {
          event.preventDefault();
          spaceOnOk = event.target === ok && !event.repeat;
        }
      });
      box.addEventListener("keyup", (event) => {
        event.stopPropagation();
        if (event.key === " ") {
          event.preventDefault();
          if (spaceOnOk && event.target === ok)
            dismiss();
          spaceOnOk = false;
        }
      });
      row.appendChild(ok);
      box.append(caption.bar, body, row);
      Page.boxes += 1;
      Page.loaded.then(() => {
        document.body.dataset.boxes = String(Page.boxes);
        document.body.appendChild(box);
        reopen = Page.shut(box, ok);
        box.show();
        Page.centre(box);
        ok.focus();
      });
    }));
  },

  // A page cannot close its tab: it is told that the game has ended, and with what code.
  page_end: function (code) {
    document.body.dataset.exitCode = String(code);
    if (Module.gameEnded)
      Module.gameEnded(code);
  },
});
