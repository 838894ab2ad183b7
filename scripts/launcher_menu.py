"""The matchmaking launcher's objects in the menu scene "Match-Launcher".

launcher_objects(): the launcher with its networked view, its feedback lines and the spinner
it shows while connecting. stand_in_menu(): a control panel with the nickname field and Play,
and the stand-in that presses Play for a run with no one to press it; the main menu's own
panel and pilot replace these, keeping Play bound to PLAY_CALLS and the name field to
NAME_FIELD_CALLS.
"""

LAUNCHER_VIEW = 2  # the launcher's scene view; the match scenes' registry view is 1
PLAY_CALLS = [{"target": "Launcher", "method": "Connect"},
              {"target": "LoaderAnime", "method": "StartLoaderAnimation"}]
NAME_FIELD_CALLS = [{"target": "NameField", "method": "SetPlayerName"}]


def launcher_objects(control_panel="ControlPanel"):
    import boot_scenes
    import make_data as md

    feedback = md.label("FeedbackText", "", (0.5, 0), (0, 150), (900, 220), 24, "LowerCenter")
    # Shown by the launcher while it connects; Play starts its turning.
    spinner = dict(boot_scenes.loader_anime("LoaderAnime", (0.5, 0.5), (0, -150)), active=False)
    canvas = md.obj("LauncherCanvas",
                    [md.comp("Canvas", scaleMode="ScaleWithScreenSize",
                             referenceResolution=[1280, 720], sortOrder=10),
                     md.rect((0, 0), (1, 1))],
                    [feedback, spinner])
    launcher = md.obj("Launcher", [md.comp("NetworkView", sceneViewId=LAUNCHER_VIEW),
                                   md.comp("Launcher", controlPanel=control_panel,
                                           feedbackText="FeedbackText",
                                           loaderAnime="LoaderAnime", maxPlayersPerRoom=4)])
    return [canvas, launcher]


def stand_in_menu():
    import make_data as md

    mid = (0.5, 0.5)
    play = md.obj("PlayButton", [md.rect(mid, mid, (0, -40), (260, 70)),
                                 md.comp("Image", color=[0.95, 0.35, 0.3, 1]),
                                 md.comp("Button", onClick=PLAY_CALLS)],
                  [md.label("PlayText", "Play", mid, (0, 0), (240, 60), 40)])
    name = md.obj("NameField", [md.rect(mid, mid, (0, 60), (360, 56)),
                                md.comp("Image", color=[1, 1, 1, 0.9]),
                                md.comp("InputField", characterLimit=32, textComponent="NameText",
                                        onValueChanged=NAME_FIELD_CALLS),
                                md.comp("PlayerNameInputField")],
                  [md.label("NameText", "", mid, (0, 0), (340, 50), 30)])
    panel = md.obj("ControlPanel", [md.rect((0, 0), (1, 1)), md.comp("CanvasGroup")],
                   [name, play])
    canvas = md.obj("MenuCanvas", [md.comp("Canvas", scaleMode="ScaleWithScreenSize",
                                           referenceResolution=[1280, 720]),
                                   md.rect((0, 0), (1, 1))], [panel])
    return [canvas, md.obj("PlayStandIn", [md.comp("PlayStandIn")])]
