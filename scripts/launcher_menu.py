"""The matchmaking launcher's objects in the menu scene "Match-Launcher": the control panel
with the play button and the nickname field, the feedback lines, the spinner, the launcher
with its networked view, and the stand-in that presses play for a run with no one to press it.

make_data.py adds these to the menu scene; the names below are what the launcher's fields
and the buttons' bindings point at.
"""

LAUNCHER_VIEW = 2  # the launcher's scene view; the match scenes' registry view is 1


def launcher_objects():
    import make_data as md

    mid = (0.5, 0.5)
    play = md.obj("PlayButton", [md.rect(mid, mid, (0, -40), (260, 70)),
                                 md.comp("Image", color=[0.95, 0.35, 0.3, 1]),
                                 md.comp("Button", onClick=[{"target": "Launcher",
                                                             "method": "Connect"}])],
                  [md.label("PlayText", "Play", mid, (0, 0), (240, 60), 40)])
    name = md.obj("NameField", [md.rect(mid, mid, (0, 60), (360, 56)),
                                md.comp("Image", color=[1, 1, 1, 0.9]),
                                md.comp("InputField", characterLimit=32, textComponent="NameText",
                                        onValueChanged=[{"target": "NameField",
                                                    "method": "SetPlayerName"}]),
                                md.comp("PlayerNameInputField")],
                  [md.label("NameText", "", mid, (0, 0), (340, 50), 30)])
    panel = md.obj("ControlPanel", [md.rect((0, 0), (1, 1)), md.comp("CanvasGroup")],
                   [name, play])
    feedback = md.label("FeedbackText", "", (0.5, 0), (0, 150), (900, 220), 24, "LowerCenter")
    spinner = md.obj("LoaderAnime", [md.rect(mid, mid, (0, -150), (60, 60)),
                                     md.comp("Image", sprite="Ring", color=[1, 1, 1, 1])],
                     active=False)
    canvas = md.obj("LauncherCanvas",
                    [md.comp("Canvas", scaleMode="ScaleWithScreenSize",
                             referenceResolution=[1280, 720]), md.rect((0, 0), (1, 1))],
                    [panel, feedback, spinner])
    launcher = md.obj("Launcher", [md.comp("NetworkView", sceneViewId=LAUNCHER_VIEW),
                                   md.comp("Launcher", controlPanel="ControlPanel",
                                           feedbackText="FeedbackText",
                                           loaderAnime="LoaderAnime", maxPlayersPerRoom=4)])
    return [canvas, launcher, md.obj("PlayStandIn", [md.comp("PlayStandIn")])]
