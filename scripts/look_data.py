"""The looks of the generated scenes and templates: which theme style each UI element wears
(data/ui/theme.json defines the styles).

make_data.py calls restyle() once it has written its files; the layouts stay there, the looks
are decided here by object name.
"""
import json
import pathlib
import re

# Object name (a full match) -> the theme style its element wears.
STYLES = [
    (r"Canvas", "canvas"),
    (r"ScoreRow\d+", "row"),
    (r"ScoreText\d+", "rowText"),
    (r"EndGameUI", "panel"),
    (r"EndName\d+", "endName"),
    (r"EndPoints\d+", "endPoints"),
    (r"CloseButton", "button"),
    (r"CloseText", "buttonText"),
    (r"WinTitle|TimeTitle|DeathTitle", "title"),
]


def style_of(name):
    for pattern, style in STYLES:
        if re.fullmatch(pattern, name):
            return style
    return None


def dress(o):
    """Gives the object, and every object below it, the style its name asks for."""
    style = style_of(o.get("name", ""))
    components = o.setdefault("components", [])
    if style and not any(c["type"] == "Themed" for c in components):
        components.append({"type": "Themed", "style": style})
    if not components:
        del o["components"]
    for child in o.get("children", []):
        dress(child)


def write_json(path, content):
    path.write_text(json.dumps(content, indent=1) + "\n")


def restyle_file(path):
    content = json.loads(path.read_text())
    roots = content["objects"] if "objects" in content else [content]
    for o in roots:
        dress(o)
    write_json(path, content)


def restyle(data):
    data = pathlib.Path(data)
    for folder in ("scenes", "templates"):
        for path in sorted((data / folder).glob("*.json")):
            restyle_file(path)
