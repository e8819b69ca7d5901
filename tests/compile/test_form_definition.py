"""The game is compiled against the layer alone, and its form definition is bound at compile time:
read from the build's own compile commands, so each check compiles exactly as the build does."""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ["SOURCE_DIR"]
BUILD = os.environ["BUILD_DIR"]
# Where the toolkit's headers are: any of them reached from the game is a failure.
TOOLKIT_INCLUDES = [path for path in os.environ["TOOLKIT_INCLUDES"].split(";") if path]
GENERATOR = os.path.join(SOURCE, "cmake", "FormDefinition.py")
DEFINITION = os.path.join(SOURCE, "game", "Unit1.ui")


def commands_in(folder):
    """The compile command of each source in folder, a generated one included."""
    with open(os.path.join(BUILD, "compile_commands.json"), encoding="utf-8") as commands:
        entries = json.load(commands)
    found = [entry for entry in entries
             if re.search(rf"[/\\]{folder}[/\\][^/\\]+\.cpp$", entry["file"])]
    assert found, f"no compile command for the sources in {folder}"
    return found


def game_commands():
    return commands_in("game")


def headers_reached(entry):
    result = subprocess.run(arguments(entry) + ["-M"], cwd=entry["directory"],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    return result.stdout.replace("\\\n", " ").split()[1:]


def arguments(entry):
    """The command without its output, to be run again with other flags."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif word not in ("-MD", "-MMD", "-c"):
            kept.append(word)
    return kept


def under_toolkit(path):
    path = os.path.realpath(path)
    return any(path.startswith(os.path.realpath(root) + os.sep) for root in TOOLKIT_INCLUDES)


class FreeOfTheToolkit(unittest.TestCase):
    def test_the_game_reaches_no_toolkit_header(self):
        layer = os.path.join(SOURCE, "platform") + os.sep
        for entry in game_commands():
            with self.subTest(source=os.path.basename(entry["file"])):
                headers = headers_reached(entry)
                self.assertTrue(any(h.startswith(layer) for h in headers), headers)
                self.assertEqual([h for h in headers if under_toolkit(h)], [])

    def test_the_implementation_does(self):
        entry = next(e for e in commands_in("qt") if e["file"].endswith("Controls.cpp"))
        self.assertTrue(any(under_toolkit(h) for h in headers_reached(entry)))


def without(text, line):
    changed = text.replace(line + "\n", "", 1)
    assert changed != text, f"{line!r} is not there to remove"
    return changed


class BoundAtCompileTime(unittest.TestCase):
    """A handler the definition names but the form lacks stops the build, and says which."""

    def compile_table(self, header_text):
        entry = next(e for e in game_commands() if e["file"].endswith("Unit1.form.cpp"))
        with tempfile.TemporaryDirectory(prefix="project1-form-") as scratch:
            with open(os.path.join(scratch, "Unit1.h"), "w", encoding="utf-8") as header:
                header.write(header_text)
            # Searched first for the quoted include of the form's header.
            command = arguments(entry) + ["-fsyntax-only", "-iquote", scratch]
            return subprocess.run(command, cwd=entry["directory"], capture_output=True,
                                  text=True)

    def test_missing_handler_fails_naming_it(self):
        with open(os.path.join(SOURCE, "game", "Unit1.h"), encoding="utf-8") as header:
            original = header.read()
        self.assertEqual(self.compile_table(original).returncode, 0)
        for handler in ("Button5Click", "Button69Click", "FormCreate", "FormClick"):
            with self.subTest(handler=handler):
                result = self.compile_table(without(original, f"    void {handler}();"))
                self.assertNotEqual(result.returncode, 0)
                self.assertRegex(result.stderr, rf"‘{handler}’|'{handler}'")


class DefinitionErrors(unittest.TestCase):
    """What the layer would not build is refused when the definition is read, never dropped."""

    def read(self, definition_text):
        with tempfile.TemporaryDirectory(prefix="project1-form-") as scratch:
            path = os.path.join(scratch, "Unit1.ui")
            with open(path, "w", encoding="utf-8") as definition:
                definition.write(definition_text)
            out = [os.path.join(scratch, name) for name in ("Unit1.form.h", "Unit1.form.cpp")]
            return subprocess.run([sys.executable, GENERATOR, path, "Unit1.h", *out],
                                  capture_output=True, text=True)

    def test_refused(self):
        with open(DEFINITION, encoding="utf-8") as definition:
            original = definition.read()
        rows = {
            "a control the layer lacks": (
                original.replace('class="TRadioGroup"', 'class="QComboBox"'), "QComboBox"),
            "an event a label does not fire": (
                original.replace("<sender>Button2</sender>", "<sender>Label1</sender>", 1),
                "Label1: no event OnClick"),
            "a property not read": (
                original.replace('<property name="title">', '<property name="flat">', 1),
                "flat"),
            "a font on a button, which takes the form's": (
                original.replace('<widget class="TButton" name="Button1">',
                                 '<widget class="TButton" name="Button1"><property '
                                 'name="FontHeight" stdset="0"><number>-20</number></property>'),
                "Button1: property FontHeight"),
            "a tab stop of no control": (
                original.replace("<tabstop>Button2</tabstop>", "<tabstop>Button70</tabstop>"),
                "Button70"),
        }
        for name, (text, named) in rows.items():
            with self.subTest(name):
                self.assertNotEqual(text, original)
                result = self.read(text)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(named, result.stderr)
        self.assertEqual(self.read(original).returncode, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
