// Runs a test program built for WebAssembly under Node with the arguments given, and exits with
// its exit code.
"use strict";
const fs = require("fs");
const path = require("path");
const [program, ...args] = process.argv.slice(2);
const script = path.resolve(program);
require(script)({
  arguments: args,
  // Read here: the runtime would fetch it as if from a web server.
  wasmBinary: fs.readFileSync(script.replace(/\.js$/, ".wasm")),
  quit: (code) => process.exit(code),
}).catch((error) => {
  console.error(error);
  process.exit(1);
});
