"""The menu scene's quality level and leaderboard screen: the AutoQuality that rates the
device and applies a level when the menu opens, the small control that steps the level by
hand, and the screen the game-services client shows a mode's best players on.

Imported by make_data.py, which adds menu_objects() to the scene "Match-Launcher".
"""
import make_data as md  # its building blocks, looked up when the objects are built

PANEL_COLOUR = [0.12, 0.14, 0.2, 0.85]
BUTTON_COLOUR = [0.95, 0.75, 0.3, 1]
TEXT_ON_PANEL = [1, 1, 1, 1]


def light_label(name, text, anchor, pos, size, font, align="MiddleCenter"):
    """A text on the dark panels."""
    text_look = md.comp("Text", text=text, fontSize=font, alignment=align, color=TEXT_ON_PANEL,
                        raycastTarget=False)
    return md.obj(name, [md.rect(anchor, anchor, pos, size), text_look])


def auto_quality():
    """The desktop program's look follows the chosen level (maxQualityForPcs -1), and a change
    of resolution applies at once."""
    return md.obj("AutoQuality",
                  [md.comp("AutoQuality", maxQualityForPcs=-1, applyExpensive=True)])


def button(name, text, anchor, pos, size, target, method, font=30):
    press = md.comp("Button", onClick=[{"target": target, "method": method}])
    return md.obj(name, [md.rect(anchor, anchor, pos, size),
                         md.comp("Image", color=BUTTON_COLOUR), press],
                  [md.label(name + "Text", text, (0.5, 0.5), (0, 0), size, font)])


def quality_panel():
    corner, mid = (1, 0), (0.5, 0.5)
    return md.obj("QualityPanel", [md.rect(corner, corner, (-170, 50), (300, 56)),
                                   md.comp("Image", color=PANEL_COLOUR),
                                   md.comp("QualityControl", label="QualityLabel")], [
        button("QualityLower", "<", mid, (-122, 0), (44, 44), "QualityPanel", "Lower"),
        light_label("QualityLabel", "Quality", mid, (0, 0), (190, 44), 24),
        button("QualityRaise", ">", mid, (122, 0), (44, 44), "QualityPanel", "Raise"),
    ])


LEADERBOARD_ROWS = 10


def leaderboard_panel():
    """Hidden until the game-services client shows a board on it; the close button hides it."""
    mid, top, bottom = (0.5, 0.5), (0.5, 1), (0.5, 0)
    return md.obj("LeaderboardPanel", [md.rect(mid, mid, (0, 0), (560, 600)),
                                       md.comp("Image", color=PANEL_COLOUR)], [
        light_label("LeaderboardTitle", "Leaderboard", top, (0, -45), (520, 60), 40),
        light_label("LeaderboardStatus", "", top, (0, -90), (520, 30), 22),
        light_label("LeaderboardRows", "", mid, (0, -5), (460, 380), 28, "UpperLeft"),
        button("LeaderboardClose", "Close", bottom, (0, 45), (200, 52), "LeaderboardScreen",
               "Close"),
    ], active=False)


def menu_objects():
    canvas = md.comp("Canvas", scaleMode="ScaleWithScreenSize", referenceResolution=[1280, 720],
                     sortOrder=10)
    screen = md.comp("LeaderboardScreen", panel="LeaderboardPanel", title="LeaderboardTitle",
                     rows="LeaderboardRows", status="LeaderboardStatus",
                     rowCount=LEADERBOARD_ROWS)
    return [
        auto_quality(),
        md.obj("MenuServicesCanvas", [canvas, md.rect((0, 0), (1, 1))],
               [quality_panel(), leaderboard_panel()]),
        md.obj("LeaderboardScreen", [screen]),
    ]
