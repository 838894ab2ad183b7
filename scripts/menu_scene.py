"""The main menu in the scene "Match-Launcher": the canvas with the mode buttons, toggles,
name field, links and Play, the outfit stage with its turning mannequin, and the settings
store's set-up. make_data.py writes the scene with these objects."""

import friends_menu
import launcher_menu
import outfits

MID = (0.5, 0.5)
RED = [0.95, 0.35, 0.3, 1]
YELLOW = [0.99, 0.85, 0.35, 1]
CREAM = [1, 1, 1, 0.9]
INK = [0.15, 0.12, 0.1, 1]
MANNEQUIN_TURN = 25.0  # degrees a second


def _rect(anchor, pos, size, pivot=MID):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def _stretch():
    """A rectangle covering its parent's."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "anchoredPosition": [0, 0], "sizeDelta": [0, 0], "pivot": [0.5, 0.5]}


def _label(name, text, anchor, pos, size, font=28, colour=INK, align="MiddleCenter", **extra):
    o = {"name": name, "components": [
        _rect(anchor, pos, size),
        {"type": "Text", "text": text, "fontSize": font, "alignment": align, "color": colour,
         "raycastTarget": False}]}
    o.update(extra)
    return o


def _call(target, method):
    return {"target": target, "method": method}


def button(name, text, anchor, pos, size, calls, colour=RED, font=30):
    return {"name": name, "components": [
        _rect(anchor, pos, size), {"type": "Image", "color": colour, "sprite": "RoundedRect"},
        {"type": "Button", "onClick": calls}],
        "children": [_label(name + "Text", text, MID, (0, 0), size, font, [1, 1, 1, 1])]}


def mode_button(name, text, method, counter, y):
    left = (0, 0.5)
    return [button(name, text, left, (170, y), (280, 64), [_call("Menu", method)]),
            _label(counter, "", left, (170, y - 48), (280, 30), 22)]


def toggle(name, title, method, y):
    """A switch with its on and off icons: the menu shows one of the two."""
    right = (1, 1)
    on_icon = _label(name + "On", title + " ON", MID, (-20, 0), (170, 40), 24)
    off_icon = _label(name + "Off", title + " OFF", MID, (-20, 0), (170, 40), 24,
                      [0.5, 0.45, 0.4, 1], active=False)
    check = {"name": name + "Check", "components": [
        _rect(MID, (78, 0), (34, 34)),
        {"type": "Image", "sprite": "Checkmark", "color": RED, "raycastTarget": False}]}
    return {"name": name, "components": [
        _rect(right, (-130, y), (230, 50)),
        {"type": "Image", "color": CREAM, "sprite": "RoundedRect"},
        {"type": "Toggle", "isOn": False, "graphic": name + "Check",
         "onValueChanged": [_call("Menu", method)]}],
        "children": [on_icon, off_icon, check]}


def name_field():
    """The player's name, kept in the store by the launcher's name-field component."""
    bottom = (0.5, 0)
    return {"name": "NameField", "components": [
        _rect(bottom, (0, 150), (360, 54)),
        {"type": "Image", "sprite": "InputFieldBackground", "color": CREAM},
        {"type": "InputField", "characterLimit": 16, "textComponent": "NameText",
         "onValueChanged": launcher_menu.NAME_FIELD_CALLS},
        {"type": "PlayerNameInputField"}],
        "children": [_label("NameText", "", MID, (0, 0), (330, 50), 28)]}


def menu_ui_fields():
    return {"type": "MenuUI",
            "soundOn": "SoundToggleOn", "soundOff": "SoundToggleOff",
            "musicOn": "MusicToggleOn", "musicOff": "MusicToggleOff",
            "vibrationOn": "VibrationToggleOn", "vibrationOff": "VibrationToggleOff",
            "soundToggle": "SoundToggle", "musicTOggle": "MusicToggle",
            "vibrationToggle": "VibrationToggle", "bestScore": "BestScore",
            "nameInputField": "NameField", "classicCount": "ClassicCount",
            "lastManCount": "LastManCount", "arenaCount": "ArenaCount"}


def canvas():
    top, bottom, left = (0.5, 1), (0.5, 0), (0, 0.5)
    right_top = (1, 1)
    outfit = "Turntable/Fighter"  # the mannequin
    # The top edge's controls, moved clear of a tall phone's sensor housing.
    top_bar = {"name": "TopBar", "components": [
        _stretch(), {"type": "iphoneFix"}], "children": [
        _label("Title", "BRAWL", (0, 1), (170, -60), (300, 90), 72, RED),
        _label("BestTitle", "BEST", (0, 1), (110, -125), (120, 36), 26),
        _label("BestScore", "0", (0, 1), (220, -125), (120, 36), 30, RED),
        toggle("SoundToggle", "SOUND", "changeSound", -50),
        toggle("MusicToggle", "MUSIC", "changeMusic", -110),
        toggle("VibrationToggle", "VIBRATION", "changeVibration", -170),
        button("LeaderboardButton", "LEADERBOARDS", right_top, (-130, -240), (230, 50),
               [_call("Menu", "ShowMyLeaderboard")], [0.3, 0.55, 0.9, 1], 22)]}
    children = [
        top_bar,
        *mode_button("ClassicButton", "CLASSIC", "ClassicMode", "ClassicCount", 110),
        *mode_button("LastManButton", "LAST MAN", "LastManMode", "LastManCount", -10),
        *mode_button("ArenaButton", "ARENA", "ArenaMode", "ArenaCount", -130),
        button("FullScreenButton", "FULL SCREEN", (1, 0), (-130, 170), (230, 50),
               [_call("Menu", "ToggleFullScreen")], [0.45, 0.75, 0.4, 1], 22),
        button("SisterGameButton", "MORE GAMES", (1, 0), (-130, 110), (230, 50),
               [_call("Menu", "SisterGameAd")], [0.45, 0.75, 0.4, 1], 22),
        button("AdLinkButton", "NEWS", (1, 0), (-130, 50), (230, 50),
               [_call("Menu", "AdUrl")], [0.45, 0.75, 0.4, 1], 22),
        button("PreviousOutfitButton", "<", MID, (-190, 40), (64, 64),
               [_call(outfit, "previousOutfit")], INK, 40),
        button("NextOutfitButton", ">", MID, (190, 40), (64, 64),
               [_call(outfit, "nextOutfit")], INK, 40),
        button("SelectOutfitButton", "SELECT", MID, (190, -30), (150, 48),
               [_call(outfit, "startButton")], INK, 24),
        # What the launcher hides while it connects: the name and Play, which confirms the
        # outfit shown too, so a match never starts without it.
        {"name": "ControlPanel", "components": [_stretch(), {"type": "CanvasGroup"}],
         "children": [
             name_field(),
             button("PlayButton", "PLAY", bottom, (0, 70), (300, 80),
                    [_call(outfit, "startButton")] + launcher_menu.PLAY_CALLS, RED, 44),
             *friends_menu.friends_controls(outfit)]},
    ]
    return {"name": "MenuCanvas", "components": [
        {"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
         "referenceResolution": [1280, 720]},
        _stretch()], "children": children}


def camera():
    return {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.6, -10.5],
            "rotation": [0, 0, 0], "components": [{"type": "Camera", "fieldOfView": 36.0}]}


def stage(fighter):
    """The mannequin stands on a round floor and turns slowly; a tap pushes it."""
    fighter["components"].append({"type": "CharacterBeat"})
    # The solid body only answers a gift's blast in a match; here it would hold the ragdoll up.
    fighter["children"] = [c for c in fighter["children"] if c["name"] != "Body"]
    floor = {"name": "StageFloor", "position": [0, -0.1, 0], "scale": [3.4, 0.2, 3.4],
             "components": [{"type": "MeshRenderer", "shape": "Cylinder", "color": YELLOW},
                            {"type": "BoxCollider"}]}
    turner = {"name": "Turntable", "components": [{"type": "Rotator",
                                                   "rotationSpeed": MANNEQUIN_TURN}],
              "children": [fighter]}
    return [floor, turner]


def menu_objects(fighter):
    """Everything of the menu scene but the launcher and the sound player: `fighter` is a
    fresh fighter definition for the mannequin."""
    return [camera(), {"name": "Light", "components": [{"type": "SceneLighting"}]},
            {"name": "Database", "components": [{"type": "DatabaseManager"}]},
            {"name": "Menu", "components": [menu_ui_fields()]},
            *stage(outfits.dress(fighter)), canvas()]
