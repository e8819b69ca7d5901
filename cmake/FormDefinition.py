#!/usr/bin/env python3
"""Reads a form definition made in Qt's designer (.ui) into the layer's own table.

Writes a header with the fields of the form's controls (namespace Designed) and a source with
the table the layer builds the form from. Each event is bound to the handler the definition
names as a member-function pointer, so a handler the form lacks fails the build, naming it.
Anything in the definition the layer would not build is an error here, never dropped.

    FormDefinition.py DEFINITION.ui FORM_HEADER OUT.h OUT.cpp
"""

import sys
import xml.etree.ElementTree as ElementTree

CONTROL_CLASSES = {
    "TLabel": "TControlClass::Label",
    "TButton": "TControlClass::Button",
    "TRadioGroup": "TControlClass::RadioGroup",
}
# The events each kind of component fires.
FORM_EVENTS = {"OnCreate", "OnClick"}
CONTROL_EVENTS = {"TButton": {"OnClick"}}


class DefinitionError(Exception):
    pass


def literal(text):
    """A C++ string literal holding text as UTF-8."""
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return f'"{escaped}"'


def number(element):
    return int(element.text.strip())


def value_of(prop):
    """The value of a <property>: its one child element."""
    children = list(prop)
    if len(children) != 1:
        raise DefinitionError(f"property {prop.get('name')} has no single value")
    return children[0]


def rect(value):
    return {part: number(value.find(part)) for part in ("x", "y", "width", "height")}


def font_of(properties):
    """The font a component's properties give: family, height, italic, bold and colour."""
    font = {"name": "", "height": 0, "italic": False, "bold": False, "color": None}
    if "font" in properties:
        value = properties.pop("font")
        for part in value:
            if part.tag == "family":
                font["name"] = part.text or ""
            elif part.tag in ("italic", "bold"):
                font[part.tag] = part.text.strip() == "true"
            else:
                raise DefinitionError(f"font {part.tag} is not read")
    if "FontHeight" in properties:
        font["height"] = number(properties.pop("FontHeight"))
    if "FontColor" in properties:
        value = properties.pop("FontColor")
        red, green, blue = (number(value.find(part)) for part in ("red", "green", "blue"))
        font["color"] = (red << 16) | (green << 8) | blue
    return font


def font_literal(font):
    color = "clDefault" if font["color"] is None else f"0x{font['color']:06x}"
    return (f"{{{literal(font['name'])}, {font['height']}, {str(font['italic']).lower()}, "
            f"{str(font['bold']).lower()}, {color}}}")


def properties_of(widget):
    return {prop.get("name"): value_of(prop) for prop in widget.findall("property")}


def refuse_rest(properties, where):
    if properties:
        raise DefinitionError(f"{where}: property {', '.join(sorted(properties))} is not read")


def read(path):
    root = ElementTree.parse(path).getroot()
    form_class = root.findtext("class")
    top = root.find("widget")
    form_name = top.get("name")
    properties = properties_of(top)
    bounds = rect(properties.pop("geometry"))
    form = {
        "class": form_class,
        "name": form_name,
        "caption": properties.pop("windowTitle").text if "windowTitle" in properties else "",
        "left": number(properties.pop("Left")) if "Left" in properties else bounds["x"],
        "top": number(properties.pop("Top")) if "Top" in properties else bounds["y"],
        "width": bounds["width"],
        "height": bounds["height"],
        "font": font_of(properties),
        "ppi": number(properties.pop("PixelsPerInch")) if "PixelsPerInch" in properties else 96,
        "textHeight": number(properties.pop("TextHeight")) if "TextHeight" in properties else 13,
        "events": {},
    }
    refuse_rest(properties, form_name)

    controls = []
    for widget in top.findall("widget"):
        name = widget.get("name")
        kind = widget.get("class")
        if kind not in CONTROL_CLASSES:
            raise DefinitionError(f"{name}: the layer has no control {kind}")
        if widget.find("widget") is not None:
            raise DefinitionError(f"{name}: a control holds no controls of its own")
        properties = properties_of(widget)
        caption = ""
        for key in ("text", "title"):
            if key in properties:
                caption = properties.pop(key).text or ""
        # Only a label has a font of its own; the other controls take the form's.
        font = font_of(properties) if kind == "TLabel" else font_of({})
        items = []
        if kind == "TRadioGroup" and "Items" in properties:
            items = [item.text or "" for item in properties.pop("Items").findall("string")]
        controls.append({
            "name": name,
            "class": kind,
            "bounds": rect(properties.pop("geometry")),
            "caption": caption,
            "font": font,
            "items": items,
            "tabOrder": -1,
            "events": {},
        })
        refuse_rest(properties, name)

    by_name = {control["name"]: control for control in controls}
    for place, name in enumerate(stop.text for stop in root.iterfind("tabstops/tabstop")):
        if name not in by_name:
            raise DefinitionError(f"tab stop {name}: no such control")
        by_name[name]["tabOrder"] = place

    for connection in root.iterfind("connections/connection"):
        sender = connection.findtext("sender")
        signal = connection.findtext("signal").removesuffix("()")
        receiver = connection.findtext("receiver")
        slot = connection.findtext("slot").removesuffix("()")
        if receiver != form_name:
            raise DefinitionError(f"{sender}.{signal}: handlers belong to {form_name}")
        if sender == form_name:
            fires = FORM_EVENTS
            target = form
        elif sender in by_name:
            target = by_name[sender]
            fires = CONTROL_EVENTS.get(target["class"], set())
        else:
            raise DefinitionError(f"{sender}.{signal}: no such component")
        if signal not in fires:
            raise DefinitionError(f"{sender}: no event {signal}")
        target["events"][signal] = slot
    return form, controls


def handler(form_class, events, event):
    return f"&{form_class}::{events[event]}" if event in events else "nullptr"


def header(form, controls):
    cls = form["class"]
    lines = [
        "// Made from the form definition when the program is built: edit that, not this.",
        "#pragma once",
        "",
        '#include "Controls.h"',
        '#include "FormDefinition.h"',
        "",
        f"class {cls};",
        "",
        "namespace Designed {",
        "",
        f"// The controls of {form['name']}, each in the field of its name.",
        f"struct {cls}",
        "{",
    ]
    lines += [f"    {control['class']} *{control['name']} = nullptr;" for control in controls]
    lines += [
        "};",
        "",
        "} // namespace Designed",
        "",
        f"const TFormDefinition<{cls}> &DefinitionOf(const {cls} *);",
        "",
    ]
    return "\n".join(lines)


def source(form, controls, form_header):
    cls = form["class"]
    lines = [
        "// Made from the form definition when the program is built: edit that, not this.",
        f'#include "{form_header}"',
        "",
        "namespace {",
        "",
        "// clang-format off",
    ]
    for control in controls:
        if control["items"]:
            items = ", ".join(literal(item) for item in control["items"])
            lines.append(f"const char *const {control['name']}Items[] = {{{items}}};")
    lines.append(f"const TControlDefinition<{cls}> Controls[] = {{")
    for control in controls:
        b = control["bounds"]
        items = f"{control['name']}Items" if control["items"] else "{}"
        lines.append(
            f"    {{{{{CONTROL_CLASSES[control['class']]}, {literal(control['name'])}, "
            f"{{{b['x']}, {b['y']}, {b['width']}, {b['height']}}}, {literal(control['caption'])}, "
            f"{font_literal(control['font'])}, {items}, {control['tabOrder']}}}, "
            f"BindControl<{cls}, &{cls}::{control['name']}>, "
            f"{handler(cls, control['events'], 'OnClick')}}},")
    lines += [
        "};",
        f"const TFormDefinition<{cls}> Definition = {{",
        f"    {{{literal(form['name'])}, {literal(form['caption'])}, "
        f"{{{form['left']}, {form['top']}, {form['width']}, {form['height']}}}, "
        f"{font_literal(form['font'])}, {form['ppi']}, {form['textHeight']}}},",
        f"    {handler(cls, form['events'], 'OnCreate')},",
        f"    {handler(cls, form['events'], 'OnClick')},",
        "    Controls,",
        "};",
        "// clang-format on",
        "",
        "} // namespace",
        "",
        f"const TFormDefinition<{cls}> &DefinitionOf(const {cls} *)",
        "{",
        "    return Definition;",
        "}",
        "",
    ]
    return "\n".join(lines)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def main():
    definition, form_header, header_path, source_path = sys.argv[1:]
    try:
        form, controls = read(definition)
    except (DefinitionError, ElementTree.ParseError, AttributeError, KeyError, ValueError) as error:
        sys.exit(f"{definition}: {error}")
    write_if_changed(header_path, header(form, controls))
    write_if_changed(source_path, source(form, controls, form_header))


if __name__ == "__main__":
    main()
