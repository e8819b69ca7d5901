// The page's message boxes and caption bars, and what screen readers hear of the boxes. Part of
// the page's start script, which runs before the game's module has come: the greeting is drawn
// by the page's own markup from its first paint (the build puts it there, made by this code for
// the game's text), and it plays from then on, before the game has asked for it.
//
//   Boxes.show(title, text, error): opens a modal box with the title in its caption bar, the text,
//     an error mark where error is set, and an OK, and returns { box, closed }: closed settles
//     once the player has dismissed it (OK, Enter, Space on OK, Escape, the caption's close).
//     The first box a game asks for with the drawn greeting's title and text is that box: up
//     still, or dismissed already, when closed has settled.
//   Boxes.up(): how many boxes are up; Boxes.onChange(listener): told whenever that changes.
//   Boxes.closeAll(): takes the game's boxes away with the game, none of them settled.
//   Boxes.captionBar(title, buttons): a caption bar, for the forms' windows as for the boxes.
//
// A box shuts out the rest of the page until it is gone: the rest takes no pointer, a press
// beside the box takes the focus nowhere, the keys are the box's wherever the focus is, Tab
// keeps it on the OK, and a focus the rest gets goes back to the OK. The rest stays in what
// screen readers read, though their own moves keep to the box: one that finds the control it was
// on taken out of that before it hears of the box's focus (and it may hear late) moves there
// silently, announcing no box.
//
// What screen readers hear: a box is drawn, and takes the keys, at once; screen readers are given
// it, readable with its OK focused, in one task, only once the page has loaded and has had the
// focus a moment (HEARD_MS), which waits for nobody who sees the box. A screen reader takes the
// first focus of a page just loaded silently and reads the page out from there: a box readable
// from the start is never announced, or read out with the page; one given to it once it has heard
// of the page is announced as it opens, its title, its whole text and its OK. Until then the box
// is out of what screen readers read, and its OK shows the focus that the keys act on. A page
// that gets no focus (in another page's frame, say) gives its box a moment after it has loaded.
"use strict";
const Boxes = (() => {
  const HEARD_MS = 1000;
  const UNFOCUSED_WAIT_MS = 1000;
  // The boxes up, the last on top: each { box, ok, closed, settle, returnTo, readable, game }.
  const up = [];
  const listeners = [];
  // The greeting the page's markup drew, until a game takes it as its own.
  let drawn = null;
  let titles = 0;
  let heard = false;

  const changed = () => {
    document.body.dataset.boxes = String(up.length);
    document.body.classList.toggle("boxed", up.length > 0);
    listeners.forEach((listener) => listener());
  };

  // Where a button takes a finger's touches beyond what is drawn of it (the page's style).
  const touchArea = () => {
    const area = document.createElement("span");
    area.className = "touch";
    return area;
  };

  // A caption bar: the title, and buttons that never take the focus from the game.
  const captionBar = (title, buttons) => {
    const bar = document.createElement("div");
    bar.className = "caption";
    const text = document.createElement("span");
    text.className = "title";
    titles += 1;
    text.id = `title-${titles}`;
    text.textContent = title;
    bar.appendChild(text);
    for (const [kind, label, action] of buttons) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = `bar-button ${kind}`;
      button.tabIndex = -1;
      button.setAttribute("aria-label", label);
      button.addEventListener("mousedown", (event) => event.preventDefault());
      if (action)
        button.addEventListener("click", action);
      button.appendChild(touchArea());
      bar.appendChild(button);
    }
    return { bar: bar, text: text };
  };

  // A box's elements, as the page's markup has the greeting's.
  const make = (title, text, error) => {
    const box = document.createElement("dialog");
    box.className = "box";
    box.setAttribute("role", "alertdialog");
    // Modal to screen readers too, whose own moves (to the next button, say) then keep to the
    // box; and the caption's close is the pointer's, as a desktop's frame is: their one button
    // in the box is its OK, as the keys' is.
    box.setAttribute("aria-modal", "true");
    const caption = captionBar(title, [["close", "Zavřít", null]]);
    caption.bar.querySelector(".close").setAttribute("aria-hidden", "true");
    box.setAttribute("aria-labelledby", caption.text.id);
    const body = document.createElement("div");
    body.className = "message";
    if (error) {
      const mark = document.createElement("div");
      mark.className = "error-mark";
      mark.setAttribute("aria-hidden", "true");
      body.appendChild(mark);
    }
    const paragraph = document.createElement("p");
    paragraph.id = `${caption.text.id}-text`;
    paragraph.textContent = text;
    body.appendChild(paragraph);
    box.setAttribute("aria-describedby", paragraph.id);
    // A plain row, not a form: a screen reader in some engines announces no box whose OK
    // stands in a form.
    const row = document.createElement("div");
    row.className = "buttons";
    const ok = document.createElement("button");
    ok.type = "button";
    ok.className = "ok";
    ok.textContent = "OK";
    ok.appendChild(touchArea());
    row.appendChild(ok);
    box.append(caption.bar, body, row);
    return box;
  };

  // The box's own ways to be dismissed.
  const wire = (entry, box) => {
    entry.box = box;
    entry.ok = box.querySelector(".ok");
    entry.ok.addEventListener("click", entry.dismiss);
    box.querySelector(".bar-button.close").addEventListener("click", entry.dismiss);
    box.addEventListener("close", entry.dismiss);
  };

  // The box given to screen readers: exchanged, in one task, for the same box, readable, which
  // is drawn alike. Some engines tell screen readers of no box whose own attribute only has let
  // them read it.
  const readable = (entry) => {
    entry.readable = true;
    const hidden = entry.box;
    const box = hidden.cloneNode(true);
    box.removeAttribute("aria-hidden");
    box.querySelector(".ok").classList.remove("focus");
    wire(entry, box);
    hidden.replaceWith(box);
  };

  // The box up and shutting out the rest, readable at once where screen readers have heard of
  // the page. The box the page's markup drew is up already, and hidden from them.
  const open = (box, game) => {
    const entry = { game: game, readable: false, returnTo: document.activeElement };
    entry.closed = new Promise((settle) => { entry.settle = settle; });
    // The browser's close event comes a task later: the box is gone at once, for whatever
    // comes next. The focus goes back where it was by the page's hand, not the browser's,
    // which some engines do only then, over whatever the game has focused meanwhile.
    entry.dismiss = () => {
      const at = up.indexOf(entry);
      if (at < 0)
        return;
      up.splice(at, 1);
      // A screen reader that moved its caret into the box finds it gone with the box, unless
      // it goes first, and then announces nothing of the focus that follows.
      const selection = getSelection();
      if (selection.rangeCount && entry.box.contains(selection.anchorNode))
        selection.removeAllRanges();
      entry.box.remove();
      performance.mark("project1: box dismissed");
      const back = entry.returnTo;
      if (back && back !== document.body && back.isConnected)
        back.focus();
      changed();
      entry.settle();
    };
    wire(entry, box);
    if (!box.isConnected)
      document.body.appendChild(box);
    if (!box.open)
      box.show();
    up.push(entry);
    if (heard) {
      entry.readable = true;
      entry.ok.focus();
    } else {
      box.setAttribute("aria-hidden", "true");
      entry.ok.classList.add("focus");
      if (document.activeElement && document.activeElement !== document.body)
        document.activeElement.blur();
    }
    changed();
    return entry;
  };

  const top = () => up[up.length - 1];

  // The keys are the top box's wherever the focus is, and not the form's as well, which has
  // them again once the box is gone. Enter and Escape dismiss it, Space on OK as it comes up;
  // until screen readers have the box, the keys act on the OK its look shows focused.
  const onOk = (entry, event) => !entry.readable || event.target === entry.ok;
  addEventListener("keydown", (event) => {
    const entry = top();
    if (!entry)
      return;
    event.stopPropagation();
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.key === "Enter" || event.key === "Escape") {
      event.preventDefault();
      if (!event.repeat)
        entry.dismiss();
    } else if (event.key === " ") {
      event.preventDefault();
      entry.space = onOk(entry, event) && !event.repeat;
    } else if (event.key === "Tab" && plain) {
      // One button: the focus stays on it, and never leaves the page.
      event.preventDefault();
      if (entry.readable)
        entry.ok.focus();
    }
  }, true);
  addEventListener("keyup", (event) => {
    const entry = top();
    if (!entry)
      return;
    event.stopPropagation();
    if (event.key === " ") {
      event.preventDefault();
      if (entry.space && onOk(entry, event))
        entry.dismiss();
      entry.space = false;
    }
  }, true);
  // A press beside the top box takes the focus nowhere; nor does one on it while screen readers
  // are yet to have it. A focus that goes elsewhere, by a script, a screen reader's own moves or
  // the browser's (to the box itself, or its caption's close), comes back to its OK.
  addEventListener("mousedown", (event) => {
    const entry = top();
    if (entry && (!entry.readable || !entry.box.contains(event.target)))
      event.preventDefault();
  }, true);
  // Nor does a click there that no pointer made, such as a screen reader's press of a control
  // it has found under the box.
  addEventListener("click", (event) => {
    const entry = top();
    if (entry && !entry.box.contains(event.target)) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  }, true);
  addEventListener("focusin", (event) => {
    const entry = top();
    if (!entry || event.target === entry.ok)
      return;
    if (!entry.readable) {
      event.target.blur();
      return;
    }
    entry.ok.focus();
  });

  // Once the page has loaded and has the focus, and a moment more: on a busy machine screen
  // readers hear of both late. Then the boxes up are theirs, the top one's OK focused, two
  // frames after the moment, by when the browser has told them of whatever changed before.
  const loadedAndFocused = new Promise((done) => {
    // Since when the page has been loaded and focused; where it was as it started, since its
    // navigation.
    const since = { load: document.readyState === "complete" ? 0 : null,
                    focus: document.hasFocus() ? 0 : null };
    let late = null;
    const ready = () => {
      if (document.readyState !== "complete")
        return;
      since.load = since.load === null ? performance.now() : since.load;
      late = late || setTimeout(done, UNFOCUSED_WAIT_MS);
      if (!document.hasFocus())
        return;
      // Focused: the wait for a page with no focus is over.
      clearTimeout(late);
      since.focus = since.focus === null ? performance.now() : since.focus;
      const moment = Math.max(since.load, since.focus) + HEARD_MS;
      setTimeout(done, Math.max(0, moment - performance.now()));
    };
    addEventListener("load", ready);
    addEventListener("focus", ready);
    ready();
  });
  loadedAndFocused.then(() => new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(done)))).then(() => {
    heard = true;
    up.forEach(readable);
    if (up.length)
      top().ok.focus();
  });

  const greeting = document.getElementById("greeting");
  if (greeting) {
    drawn = open(greeting, false);
    drawn.title = greeting.querySelector(".title").textContent;
    drawn.text = greeting.querySelector("p").textContent;
  }

  return {
    show: (title, text, error) => {
      performance.mark("project1: box asked");
      if (drawn && !error && drawn.title === title && drawn.text === text) {
        const taken = drawn;
        drawn = null;
        taken.game = true;
        return taken;
      }
      return open(make(title, text, error), true);
    },
    up: () => up.length,
    onChange: (listener) => listeners.push(listener),
    closeAll: () => {
      for (const entry of up.filter((each) => each.game)) {
        up.splice(up.indexOf(entry), 1);
        entry.box.remove();
      }
      changed();
    },
    captionBar: captionBar,
  };
})();
