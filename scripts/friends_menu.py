"""The menu's "Play with friends" in the scene "Match-Launcher": its button beside Play, the
panel that makes a private room or joins a friend's by its code, and the label on which the
launcher shows a private room's code while friends join.

friends_controls(outfit): the button and the panel, for the menu's control panel (the launcher
makes them take no presses while it matchmakes); `outfit` is the mannequin, whose choice is
confirmed as by Play. room_code_label(): the code's label, with a button that leaves the room while no friend has
come, for the launcher's canvas.
"""

MID = (0.5, 0.5)
PANEL = "Friends"
INK = [0.15, 0.12, 0.1, 1]
CREAM = [1, 1, 1, 0.9]
BLUE = [0.3, 0.55, 0.9, 1]


def _call(target, method):
    return {"target": target, "method": method}


def _code_field():
    import menu_scene
    return {"name": "RoomCodeField", "components": [
        menu_scene._rect(MID, (-75, -60), (240, 60)),
        {"type": "Image", "sprite": "InputFieldBackground", "color": CREAM},
        {"type": "InputField", "textComponent": "RoomCodeFieldText",
         "onValueChanged": [_call("RoomCodeField", "FilterCode")]},
        {"type": "RoomCodeInputField"}],
        "children": [menu_scene._label("RoomCodeFieldText", "", MID, (0, 0), (220, 56), 34)]}


def _panel(outfit):
    import launcher_menu
    import menu_scene
    confirm = [_call(outfit, "startButton")]
    spinner = launcher_menu.PLAY_CALLS[1:]  # the spinner's turning, as Play starts it
    children = [
        menu_scene._label("FriendsTitle", "PLAY WITH FRIENDS", MID, (-10, 115), (420, 50), 32),
        menu_scene.button("CreateRoomButton", "CREATE ROOM", MID, (0, 50), (320, 64),
                          confirm + [_call(PANEL, "CreateRoom")] + spinner, font=28),
        menu_scene._label("FriendsHint", "or type a friend's code", MID, (0, -5), (460, 36), 22),
        _code_field(),
        menu_scene.button("JoinCodeButton", "JOIN", MID, (135, -60), (150, 60),
                          confirm + [_call(PANEL, "JoinRoom")] + spinner, BLUE, 28),
        menu_scene.button("CloseFriendsButton", "X", MID, (225, 115), (48, 48),
                          [_call(PANEL, "Close")], INK, 26),
    ]
    return {"name": "FriendsPanel", "active": False, "components": [
        menu_scene._rect(MID, (0, 30), (520, 300)),
        {"type": "Image", "color": CREAM, "sprite": "RoundedRect"}], "children": children}


def friends_controls(outfit):
    import menu_scene
    opener = menu_scene.button("FriendsButton", "PLAY WITH FRIENDS", (0.5, 0), (-300, 70),
                               (260, 64), [_call(PANEL, "Open")], BLUE, 22)
    panel = {"name": PANEL, "components": [
        menu_scene._stretch(),
        {"type": "FriendsPanel", "panel": "FriendsPanel", "codeField": "RoomCodeField"}],
        "children": [_panel(outfit)]}
    return [opener, panel]


def room_code_label():
    import make_data as md
    import menu_scene
    label = md.label("RoomCode", "", (0.5, 1), (0, -120), (820, 90), 56, "MiddleCenter")
    label["components"][1]["raycastTarget"] = False
    label["active"] = False
    hint = md.label("RoomCodeHint", "Friends join with this code: PLAY WITH FRIENDS, then JOIN",
                    (0.5, 0), (0, -24), (820, 34), 22, "MiddleCenter")
    hint["components"][1]["raycastTarget"] = False
    leave = menu_scene.button("LeaveRoomButton", "LEAVE ROOM", (0.5, 0), (0, -80), (220, 50),
                              [_call("Launcher", "LeavePrivateRoom")], INK, 22)
    label["children"] = [hint, leave]
    return label
