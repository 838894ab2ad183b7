"""The scenes a run starts with and the objects that outlive them.

The splash scene, the scene "Loading" with its loading overlay and the music player, the
interface sound player the menu's controls play through, and the spinner template of the
launcher's connecting indicator. Written by scripts/make_data.py (write_boot_data).
"""
from make_data import obj, rect

# The push service account's application id: a configuration value of the publisher's
# account, read by the splash script.
PUSH_APP_ID = "5b0e3c1a-8f2d-4c6e-9a7b-2d4f6e8a0c1e"

MUSIC_TRACKS = ["music0", "music1", "music2", "search", "end"]  # by position, see the player
CANVAS_SIZE = [1280, 720]
BAR_WIDTH = 780   # the overlay's bar when full, canvas units
SPINNER_SCALE = 40  # canvas units per unit of the spinner's own space (its radius is 1)

COLOURS = {
    "splash": [0.36, 0.78, 0.98, 1],   # sky
    "loading": [0.99, 0.85, 0.35, 1],  # sunflower
    "title": [1, 1, 1, 1],
    "shadow": [0.15, 0.2, 0.45, 0.55],
    "tagline": [0.15, 0.2, 0.45, 1],
    "track": [0.15, 0.2, 0.45, 0.35],
    "bar": [0.95, 0.35, 0.3, 1],
    "spark": [1, 1, 1, 1],
}


def _image(colour, **fields):
    return dict({"type": "Image", "color": colour, "raycastTarget": False}, **fields)


def _text(text, size, colour, **fields):
    return dict({"type": "Text", "text": text, "fontSize": size, "alignment": "MiddleCenter",
                 "color": colour}, **fields)


def _canvas(sort_order):
    return {"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
            "referenceResolution": CANVAS_SIZE, "sortOrder": sort_order}


def _backdrop(colour):
    return obj("Backdrop", [rect((0, 0), (1, 1)), _image(colour)])


def _title(anchor_y, size):
    """The game's name with a drop shadow."""
    at = (0.5, anchor_y)
    return obj("Title", [rect(at, at, (0, 0), (900, size * 1.4))], [
        obj("Shadow", [rect((0, 0), (1, 1), (6, -6)), _text("BRAWL", size, COLOURS["shadow"])]),
        obj("Name", [rect((0, 0), (1, 1)), _text("BRAWL", size, COLOURS["title"])]),
    ])


def loader_anime(name="LoaderAnime", anchor=(0.5, 0.5), pos=(0, 0)):
    """The connecting spinner: a small dot orbiting the centre once StartLoaderAnimation runs.
    Its own space is scaled so that the default radius of 1 is SPINNER_SCALE canvas units."""
    spark = obj("Particles", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (0.35, 0.35)),
                               _image(COLOURS["spark"], sprite="Knob")], active=False)
    return obj(name, [rect(anchor, anchor, pos, (1, 1)),
                       {"type": "LoaderAnime", "speed": 180.0, "radius": 1.0,
                        "particles": "Particles"}],
                [spark], scale=[SPINNER_SCALE, SPINNER_SCALE, 1])


def splash_scene():
    return {"objects": [
        obj("SplashCanvas", [_canvas(200), rect((0, 0), (1, 1))], [
            _backdrop(COLOURS["splash"]),
            _title(0.58, 150),
            obj("Tagline", [rect((0.5, 0.36), (0.5, 0.36), (0, 0), (900, 60)),
                             _text("punch, grab, throw!", 40, COLOURS["tagline"])]),
        ]),
        obj("Splash", [{"type": "splashScript", "pushAppId": PUSH_APP_ID}]),
    ]}


def music_player():
    """The music player: it survives scene changes, so the copy each return to "Loading"
    brings removes itself."""
    return obj("Music", [
        {"type": "AudioSource", "playOnAwake": False, "loop": True, "volume": 0.0},
        {"type": "MusicController", "audioSource": "Music", "musics": MUSIC_TRACKS},
    ])


def sound_player():
    """The interface sounds the menu's controls play (PlayButton, PlayStart, PlayBuild,
    PlayBuildFail on the object "Sounds")."""
    return obj("Sounds", [
        {"type": "AudioSource", "playOnAwake": False},
        {"type": "SoundController", "audioSource": "Sounds", "buttonSound": "button",
         "startSound": "start", "buildSound": "build", "buildFailSound": "buildFail"},
    ])


def loading_scene():
    """The loading overlay (it survives scene changes; over a match scene it is the curtain)
    and the music player."""
    bar_at = (0.5, 0.28)
    return {"objects": [
        obj("LoadingCanvas", [_canvas(100), rect((0, 0), (1, 1)),
                               {"type": "Loading", "bar": "Bar"}], [
            _backdrop(COLOURS["loading"]),
            _title(0.6, 120),
            obj("Track", [rect(bar_at, bar_at, (0, 0), (BAR_WIDTH + 12, 42)),
                           _image(COLOURS["track"], sprite="UISprite")]),
            obj("Bar", [rect(bar_at, bar_at, (-BAR_WIDTH / 2, 0), (0, 30), (0, 0.5)),
                         _image(COLOURS["bar"], sprite="UISprite")]),
            obj("Hint", [rect(bar_at, bar_at, (0, -60), (900, 40)),
                          _text("LOADING", 28, COLOURS["tagline"])]),
        ]),
        music_player(),
    ]}


def write_boot_data(write):
    """Writes the splash and loading scenes and the spinner template through `write`
    (relative path, content)."""
    write("scenes/Splash.json", splash_scene())
    write("scenes/Loading.json", loading_scene())
    write("templates/LoaderAnime.json", loader_anime())
