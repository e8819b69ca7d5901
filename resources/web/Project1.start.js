"use strict";
const status = document.getElementById("status-text");
// The page's state, for whoever watches it: "loading", "running", "ended" or "failed".
const state = (name, text) => {
  document.body.dataset.game = name;
  status.hidden = name === "running";
  if (text)
    status.textContent = text;
};
const failed = (why) => state("failed", "Hru se nepodařilo spustit: " + why);
// Whatever goes wrong before the game runs ends the waiting with a line that says so.
addEventListener("error", (event) => {
  if (document.body.dataset.game === "loading")
    failed(String(event.message));
});

state("loading");
if (typeof WebAssembly !== "object") {
  state("failed", "Tento prohlížeč neumí spustit WebAssembly, které hra potřebuje. " +
                  "Otevřete ji v současném prohlížeči.");
} else {
  var Module = {
    // The name the game is started under, as a desktop's launcher would give it.
    thisProgram: "Project1",
    preRun: [() => state("running")],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (why) => failed(String(why)),
    // A page cannot close its own tab: it says that the game is over instead.
    gameEnded: () => state("ended", "Hra skončila. Novou hru spustíte znovunačtením stránky."),
  };
  const script = document.createElement("script");
  script.src = "Project1.js";
  script.onerror = () => failed("chybí soubor Project1.js.");
  document.body.appendChild(script);
  // Kept for playing offline; the page plays the same without it.
  if ("serviceWorker" in navigator)
    navigator.serviceWorker.register("Project1.sw.js").catch(() => {});
}
