// Runs a test program built for WebAssembly under Node with the arguments given, and exits with
// its exit code.
"use strict";
const path = require("path");
const [program, ...args] = process.argv.slice(2);
require(path.resolve(program))({
  arguments: args,
  quit: (code) => process.exit(code),
}).catch((error) => {
  console.error(error);
  process.exit(1);
});
