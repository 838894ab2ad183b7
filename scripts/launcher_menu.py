"""The matchmaking launcher's objects in the menu scene "Match-Launcher".

launcher_objects(): the launcher with its networked view, its feedback lines and the spinner
it shows while connecting. The main menu's panel binds its Play button to PLAY_CALLS and its
name field to NAME_FIELD_CALLS.
"""

LAUNCHER_VIEW = 2  # the launcher's scene view; the match scenes' registry view is 1
PLAY_CALLS = [{"target": "Launcher", "method": "Connect"},
              {"target": "LoaderAnime", "method": "StartLoaderAnimation"}]
NAME_FIELD_CALLS = [{"target": "NameField", "method": "SetPlayerName"}]


def launcher_objects(control_panel="ControlPanel"):
    import boot_scenes
    import friends_menu
    import make_data as md

    feedback = md.label("FeedbackText", "", (0.5, 0), (0, 150), (900, 220), 24, "LowerCenter")
    feedback["components"][1]["raycastTarget"] = False  # the lines lie over the menu's controls
    feedback["components"][1]["richText"] = True  # the launcher colours its steps
    # Shown by the launcher while it connects; Play starts its turning.
    spinner = dict(boot_scenes.loader_anime("LoaderAnime", (0.5, 0.5), (0, -150)), active=False)
    canvas = md.obj("LauncherCanvas",
                    [md.comp("Canvas", scaleMode="ScaleWithScreenSize",
                             referenceResolution=[1280, 720], sortOrder=10),
                     md.rect((0, 0), (1, 1))],
                    [feedback, spinner, friends_menu.room_code_label()])
    launcher = md.obj("Launcher", [md.comp("NetworkView", sceneViewId=LAUNCHER_VIEW),
                                   md.comp("Launcher", controlPanel=control_panel,
                                           feedbackText="FeedbackText",
                                           loaderAnime="LoaderAnime", roomCode="RoomCode",
                                           maxPlayersPerRoom=4)])
    return [canvas, launcher]
