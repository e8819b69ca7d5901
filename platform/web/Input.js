// The player's input handed back to the game: clicks on controls and on bare forms, and the keys
// of a form, as the desktop takes them. The game is called through its export project1_click,
// as a call that may be suspended (a handler may open a box), and nothing else.
//
//   Input.dispatch(id): the player acted on control or bare form id (-1 - id: asked for form
//     id to close): its handler runs, unless one is running already or a box is up.
//   Input.bareClicks(client, id): the clicks a form's client area takes as its own.
//   Input.keyDown(event, form, idOf), Input.keyUp(event, idOf): the keys while no box is up (a
//     box takes them while it is: Boxes), on form, whose controls idOf names by id.
//   Input.tabStops(form): the controls of form in the order the Tab key follows.
mergeInto(LibraryManager.library, {
  $Input: {
    // While a handler runs the game takes no further input: Asyncify resumes one suspended call
    // at a time. Nor does it while a box is up (Boxes), which is modal.
    busy: false,
    // Where the primary button went down: a bare click is pressed and released on the form.
    pressed: null,
    // The button that Space went down on, which it clicks when it comes up on the same button.
    spaceOn: null,
    // What the handler running said last in a box, an error's aside: where it ends the game,
    // its farewell.
    said: null,

    dispatch: function (id) {
      if (Input.busy || Module.boxes.up())
        return;
      Input.busy = true;
      Input.said = null;
      ccall("project1_click", null, ["number"], [id], { async: true })
        .finally(() => { Input.busy = false; });
    },

    bareClicks: function (client, id) {
      // Only what takes the focus on the desktop takes it from a click: a button and a radio
      // item, not the form, a label or a group's frame.
      client.addEventListener("mousedown", (event) => {
        if (!event.target.closest(".push, .item"))
          event.preventDefault();
      });
      // A bare click is pressed and released on the form itself, and is not the second click
      // of a double-click: that one the form does not take as a click.
      client.addEventListener("pointerdown", (event) => {
        if (event.isPrimary && event.button === 0)
          Input.pressed = event.target;
      });
      client.addEventListener("click", (event) => {
        const bare = event.target === client && Input.pressed === client &&
          event.detail % 2 === 1;
        Input.pressed = null;
        if (bare)
          Input.dispatch(id);
      });
    },

    // As far as they can take the focus: a group by its checked item, or its first.
    tabStops: function (form) {
      return form.tabOrder.filter((element) => !element.hidden)
        .map((element) => element.matches("fieldset")
          ? element.querySelector("input:checked") || element.querySelector("input")
          : element)
        .filter(Boolean);
    },

    keyDown: function (event, form, idOf) {
      if (!form)
        return;
      const target = document.activeElement;
      if (event.key === "Tab") {
        // Round the form's own controls, wrapping at either end, and never out to the page.
        event.preventDefault();
        if (event.ctrlKey || event.altKey || event.metaKey)
          return;
        const stops = Input.tabStops(form);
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
          Input.dispatch(idOf(target));
      } else if (event.key === " ") {
        event.preventDefault();
        if (plain && !event.repeat)
          Input.spaceOn = target;
      }
    },

    keyUp: function (event, idOf) {
      if (event.key !== " ")
        return;
      const target = document.activeElement;
      const pressed = Input.spaceOn;
      Input.spaceOn = null;
      if (target.classList.contains("push")) {
        event.preventDefault();
        if (pressed === target && !event.altKey && !event.ctrlKey && !event.metaKey)
          Input.dispatch(idOf(target));
      }
    },
  },
});
