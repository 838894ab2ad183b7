"""The menu scene's quality level: the AutoQuality that rates the device and applies a level
when the menu opens, and the small control that steps the level by hand.

Imported by make_data.py, which adds menu_objects() to the scene "Match-Launcher".
"""
from make_data import comp, label, obj, rect

PANEL_COLOUR = [0.12, 0.14, 0.2, 0.8]
BUTTON_COLOUR = [0.95, 0.75, 0.3, 1]


def auto_quality():
    """The desktop program's look follows the chosen level (maxQualityForPcs -1), and a change
    of resolution applies at once."""
    return obj("AutoQuality", [comp("AutoQuality", maxQualityForPcs=-1, applyExpensive=True)])


def step_button(name, text, x, method):
    mid = (0.5, 0.5)
    return obj(name, [rect(mid, mid, (x, 0), (44, 44)), comp("Image", color=BUTTON_COLOUR),
                      comp("Button", onClick=[{"target": "QualityPanel", "method": method}])],
               [label(name + "Text", text, mid, (0, 0), (44, 44), 30)])


def quality_panel():
    corner = (1, 0)
    return obj("QualityPanel", [rect(corner, corner, (-170, 50), (300, 56)),
                                comp("Image", color=PANEL_COLOUR),
                                comp("QualityControl", label="QualityLabel")], [
        step_button("QualityLower", "<", -122, "Lower"),
        label("QualityLabel", "Quality", (0.5, 0.5), (0, 0), (190, 44), 24),
        step_button("QualityRaise", ">", 122, "Raise"),
    ])


def menu_objects():
    return [
        auto_quality(),
        obj("QualityCanvas", [comp("Canvas", scaleMode="ScaleWithScreenSize",
                                   referenceResolution=[1280, 720], sortOrder=10),
                              rect((0, 0), (1, 1))], [quality_panel()]),
    ]
