"""The looks of the generated scenes and templates: which theme style each UI element wears
(data/ui/theme.json defines the styles), the pops over the fighters, the effects, the
fighters' faces and stun stars, and the arena's edge guards.

make_data.py calls restyle() once it has written its files; the layouts stay there, the looks
are decided here, by object name.
"""
import json
import math
import pathlib
import re


def write_json(path, content):
    path.write_text(json.dumps(content, indent=1) + "\n")


def rewrite(path, change):
    content = json.loads(path.read_text())
    change(content)
    write_json(path, content)


def set_everywhere(o, component_type, field, value):
    """Sets a field of every component of one type in the object and below it."""
    for c in o.get("components", []):
        if c["type"] == component_type:
            c[field] = value
    for child in o.get("children", []):
        set_everywhere(child, component_type, field, value)


# ---- theme styles -----------------------------------------------------------------------

# Object name, or its path of names from the file's root (a full match) -> the theme style its
# element wears.
STYLES = [
    (r"Canvas", "canvas"),
    (r"ScoreRow\d+", "row"),
    (r"ScoreText\d+", "rowText"),
    (r"EndGameUI", "panel"),
    (r"EndName\d+", "endName"),
    (r"EndColor\d+", "swatch"),
    (r"EndPoints\d+", "endPoints"),
    (r"CloseButton", "button"),
    (r"CloseText", "buttonText"),
    (r"WinTitle|TimeTitle|DeathTitle", "title"),
    (r"TimePanel|KillPanel|DeathUI|Tutorial|FirstTutorial\d|WaitCanvas", "panel"),
    (r"gameTime|KillText|WaitText", "heading"),
    (r"TutorialHint|Tutorial\dText", "body"),
    (r"HealthBar", "healthBar"),
    (r"KillPop", "notice"),
    (r"IndicatorCount", "hudText"),
    (r".*/Joystick/Base(/Handle)?", "round"),
    # The splash and loading screens keep their own colours and sizes and take the lettering
    # and the shapes.
    (r"/(Splash|Loading)Canvas/Title/Name", "brand"),
    (r"/(Splash|Loading)Canvas/Title/Shadow", "brandShadow"),
    (r"/SplashCanvas/Tagline|/LoadingCanvas/Hint", "tagline"),
    (r"/LoadingCanvas/Track", "track"),
    (r"/LoadingCanvas/Bar", "bar"),
    # The menu's controls.
    (r"PlayButton|ClassicButton|LastManButton|ArenaButton", "button"),
    (r"PlayText", "buttonText"),
    (r"NameField", "field"),
    (r".*/NameField/NameText", "body"),
    (r"/LauncherCanvas/FeedbackText", "tagline"),
    # Play with friends.
    (r"FriendsButton|CreateRoomButton|JoinCodeButton", "button"),
    (r"FriendsPanel", "panel"),
    (r"RoomCodeField", "field"),
    (r".*/RoomCodeField/RoomCodeFieldText", "heading"),
    (r"/LauncherCanvas/RoomCode", "title"),
]


def style_of(name, path):
    for pattern, style in STYLES:
        if re.fullmatch(pattern, name) or re.fullmatch(pattern, path):
            return style
    return None


def dress(o, parent=""):
    """Gives the object, and every object below it, the style its name asks for."""
    path = parent + "/" + o.get("name", "")
    style = style_of(o.get("name", ""), path)
    components = o.setdefault("components", [])
    if style and not any(c["type"] == "Themed" for c in components):
        components.append({"type": "Themed", "style": style})
    if not components:
        del o["components"]
    for child in o.get("children", []):
        dress(child, path)


def restyle_file(path):
    content = json.loads(path.read_text())
    roots = content["objects"] if "objects" in content else [content]
    for o in roots:
        dress(o)
    write_json(path, content)


# ---- the arena's edges -----------------------------------------------------------------

# Beyond the low walls lies water with nothing to stand on. A throw must never carry a fighter
# there, so an unseen guard rises from each wall, high above any throw's arc: a guide ball
# that meets it drops back onto the floor. (Knocking fighters out in the water would be a
# second hazard next to the train, in every mode, credited to whoever threw last; the guards
# keep the train the Arena's one way to be thrown out of a match.)
GUARD_HEIGHT = 12.0


def edge_guard(wall, index):
    x, _, z = wall["position"]
    sx, _, sz = wall["scale"]
    return {"name": f"EdgeGuard{index}", "position": [x, GUARD_HEIGHT / 2, z],
            "scale": [sx, GUARD_HEIGHT, sz], "components": [{"type": "BoxCollider"}]}


def guard_edges(scene):
    objects = scene["objects"]
    if any(o["name"].startswith("EdgeGuard") for o in objects):
        return
    walls = [o for o in objects if re.fullmatch(r"Wall\d+", o["name"])]
    objects += [edge_guard(w, i) for i, w in enumerate(walls)]


def guard_match_scenes(data):
    for path in sorted((data / "scenes").glob("*.json")):
        rewrite(path, guard_edges)


# ---- effects ----------------------------------------------------------------------------

# Soft round particles with a bright core ("Glow"), short-lived, coloured by what happened.
GLOW = "Glow"


def burst(name, colour, end_colour, count, speed, life, size, cone=180.0, direction=(0, 1, 0),
          gravity=3.0, drag=2.0, **extra):
    emitter = {"type": "ParticleEmitter", "burst": count, "speed": speed, "lifetime": life,
               "coneAngle": cone, "direction": list(direction), "gravity": gravity,
               "drag": drag, "size": size, "endSize": round(size * 0.2, 3), "color": colour,
               "endColor": end_colour, "texture": GLOW}
    emitter.update(extra)
    return {"name": name, "components": [emitter]}


def hit_spark():
    """A punch landing: a quick white-hot spray that cools to orange."""
    return burst("HitEffect", [1.0, 0.97, 0.75, 1.0], [1.0, 0.45, 0.1, 0.0], 18, 5.0, 0.35, 0.6,
                 destroyWhenDone=True)


def minion_hit_spark(minion):
    """A minion's blow: a small spray, replayed each time the effect is shown."""
    for child in minion["children"]:
        if child["name"] == "MinionHitEffect":
            spark = burst("MinionHitEffect", [1.0, 0.95, 0.7, 1.0], [1.0, 0.5, 0.2, 0.0], 10,
                          3.0, 0.25, 0.45, playOnEnable=True)
            child["components"] = spark["components"]


def capture_burst(colour_name, colour):
    """A minion changing hands: a ring of its new master's colour, sprayed out flat (the
    effect is laid on its side when shown, so the cone's axis points up)."""
    end = colour[:3] + [0.0]
    return burst(f"Capture{colour_name}", colour, end, 28, 4.0, 0.55, 0.65, cone=75.0,
                 direction=(0, 0, -1), gravity=1.0, drag=3.0, destroyWhenDone=True)


GIFT_GLOW_SIZE = 0.45  # the gifts' sparkles, flames and hearts


def glow_gift(gift):
    set_everywhere(gift, "ParticleEmitter", "texture", GLOW)
    set_everywhere(gift, "ParticleEmitter", "size", GIFT_GLOW_SIZE)


def restyle_effects(data):
    templates = data / "templates"
    materials = json.loads((data / "materials.json").read_text())
    write_json(templates / "HitEffect.json", hit_spark())
    for path in sorted(templates.glob("Capture*.json")):
        colour = path.stem[len("Capture"):]
        write_json(path, capture_burst(colour, materials[f"Fighter{colour}"]))
    rewrite(templates / "Minion.json", minion_hit_spark)
    for name in ("GiftBox", "GiftBurst", "GiftSparkle"):
        rewrite(templates / f"{name}.json", glow_gift)


# ---- fighters you can read -------------------------------------------------------------

FACE = "Eye"
STUN_STARS, STUN_RADIUS, STUN_TURN = 3, 0.32, 240.0  # stars circling the head, degrees/s


def stun_stars():
    """Little stars circling above the head while the fighter is stunned."""
    stars = []
    for k in range(STUN_STARS):
        a = 2 * math.pi * k / STUN_STARS
        stars.append({"name": f"Star{k}", "position": [round(STUN_RADIUS * math.sin(a), 3), 0,
                                                       round(STUN_RADIUS * math.cos(a), 3)],
                      "scale": [0.14, 0.14, 0.14],
                      "components": [{"type": "MeshRenderer", "shape": "Sphere",
                                      "material": "Stun", "castShadow": False}]})
    return stars


def dress_fighter(fighter):
    fighter["components"].append({"type": "FighterLook"})
    set_everywhere(fighter, "SkeletonRenderer", "faceMaterial", FACE)
    for child in fighter["children"]:
        if child["name"] == "StunEffect":
            child["components"] = [{"type": "Rotator", "rotationSpeed": STUN_TURN}]
            child["children"] = stun_stars()


def restyle_fighters(data):
    templates = data / "templates"
    rewrite(templates / "Fighter.json", dress_fighter)
    rewrite(templates / "Minion.json",
            lambda minion: set_everywhere(minion, "SkeletonRenderer", "faceMaterial", FACE))


# ---- the pops over a fighter -----------------------------------------------------------

# The pop graphic -> the word it shows, its badge's shape and colour.
POP_BADGES = [
    ("PopBomb", "BOMB", "Burst", [0.22, 0.2, 0.28, 1]),
    ("PopHeal", "HEAL", "RoundedRect", [0.3, 0.82, 0.42, 1]),
    ("PopSize", "SIZE", "RoundedRect", [0.3, 0.58, 1.0, 1]),
    ("PopCombo", "COMBO", "Burst", [1.0, 0.6, 0.15, 1]),
    ("PopKill", "KILL", "Burst", [0.93, 0.24, 0.26, 1]),
]
POP_HEIGHT = 92            # above the display's centre, clear of the name and the bar
POP_SIZE = (190, 70)
# Scaling in with an overshoot, holding, fading out: [seconds, value].
POP_SCALE = [[0.0, 0.2], [0.12, 1.25], [0.24, 1.0], [1.2, 1.0]]
POP_FADE = [[0.0, 1.0], [0.85, 1.0], [1.2, 0.0]]


def centred(pos, size):
    mid = [0.5, 0.5]
    return {"type": "RectTransform", "anchorMin": mid, "anchorMax": mid,
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": mid}


def pop_badge(name, word, shape, colour):
    """A pop: the word in the theme's outlined pop font on a shaped badge, scaling in and
    fading out each time it is shown."""
    text = {"name": "Word", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
         "anchoredPosition": [0, 0], "sizeDelta": [0, 0], "pivot": [0.5, 0.5]},
        {"type": "Text", "text": word, "fontSize": 34, "alignment": "MiddleCenter",
         "raycastTarget": False},
        {"type": "Themed", "style": "popText"}]}
    return {"name": name, "active": False, "components": [
        centred((0, POP_HEIGHT), POP_SIZE),
        {"type": "Image", "sprite": shape, "color": colour, "raycastTarget": False},
        {"type": "CanvasGroup", "blocksRaycasts": False},
        {"type": "Tween", "scaleKeys": POP_SCALE, "alphaKeys": POP_FADE}],
        "children": [text]}


def dress_pops(hud):
    """Puts the badges in place of the display's plain pop graphics, in the same order."""
    badges = {name: pop_badge(name, *rest) for name, *rest in POP_BADGES}
    children = [badges.pop(c["name"], c) for c in hud.get("children", [])]
    hud["children"] = children + list(badges.values())


def dress_labels(hud):
    """The name and the group size: bold, outlined, in the fighter's own colour."""
    for block in hud.get("children", []):
        if block["name"] == "Top":
            for label in block.get("children", []):
                label["components"].append({"type": "Themed", "style": "hudText"})


def dress_hud(hud):
    dress_pops(hud)
    dress_labels(hud)


def restyle_huds(data):
    for name in ("PlayerUI", "PlayerUIArena"):
        rewrite(data / "templates" / f"{name}.json", dress_hud)


def restyle(data):
    data = pathlib.Path(data)
    restyle_huds(data)
    restyle_fighters(data)
    restyle_effects(data)
    guard_match_scenes(data)
    for folder in ("scenes", "templates"):
        for path in sorted((data / folder).glob("*.json")):
            restyle_file(path)
