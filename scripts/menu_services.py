"""The menu scene's quality level and leaderboard screen: the AutoQuality that rates the
device and applies a level when the menu opens, the small control that steps the level by
hand, and the screen the game-services client shows a mode's best players on.

Imported by make_data.py, which adds menu_objects() to the scene "Match-Launcher".
"""
from make_data import comp, label, obj, rect

PANEL_COLOUR = [0.12, 0.14, 0.2, 0.85]
BUTTON_COLOUR = [0.95, 0.75, 0.3, 1]
TEXT_ON_PANEL = [1, 1, 1, 1]


def light_label(name, text, anchor, pos, size, font, align="MiddleCenter"):
    """A text on the dark panels."""
    return obj(name, [rect(anchor, anchor, pos, size),
                      comp("Text", text=text, fontSize=font, alignment=align,
                           color=TEXT_ON_PANEL, raycastTarget=False)])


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
        light_label("QualityLabel", "Quality", (0.5, 0.5), (0, 0), (190, 44), 24),
        step_button("QualityRaise", ">", 122, "Raise"),
    ])


LEADERBOARD_ROWS = 10


def leaderboard_panel():
    """Hidden until the game-services client shows a board on it; the close button hides it."""
    mid, top, bottom = (0.5, 0.5), (0.5, 1), (0.5, 0)
    close = obj("LeaderboardClose", [rect(bottom, bottom, (0, 45), (200, 52)),
                                     comp("Image", color=BUTTON_COLOUR),
                                     comp("Button", onClick=[{"target": "LeaderboardScreen",
                                                              "method": "Close"}])],
                [label("LeaderboardCloseText", "Close", mid, (0, 0), (190, 48), 30)])
    return obj("LeaderboardPanel", [rect(mid, mid, (0, 0), (560, 600)),
                                    comp("Image", color=PANEL_COLOUR)], [
        light_label("LeaderboardTitle", "Leaderboard", top, (0, -45), (520, 60), 40),
        light_label("LeaderboardStatus", "", top, (0, -90), (520, 30), 22),
        light_label("LeaderboardRows", "", mid, (0, -5), (460, 380), 28, "UpperLeft"),
        close,
    ], active=False)


def menu_objects():
    return [
        auto_quality(),
        obj("MenuServicesCanvas", [comp("Canvas", scaleMode="ScaleWithScreenSize",
                                        referenceResolution=[1280, 720], sortOrder=10),
                                   rect((0, 0), (1, 1))], [quality_panel(), leaderboard_panel()]),
        obj("LeaderboardScreen", [comp("LeaderboardScreen", panel="LeaderboardPanel",
                                       title="LeaderboardTitle", rows="LeaderboardRows",
                                       status="LeaderboardStatus", rowCount=LEADERBOARD_ROWS)]),
    ]
