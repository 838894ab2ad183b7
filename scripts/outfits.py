"""The outfits: 55 of them, each a body colour, patterned garment textures (made by the
drawing layer from their names), and head and torso accessories named by the outfit index.

`dress(fighter)` adds the outfit fitter, its accessory slots and the two garment meshes to a
fighter definition, so the match template and the menu's mannequin wear the same outfits.
"""
import colorsys

OUTFIT_COUNT = 55
PATTERNS = ["Stripes", "Checker", "Dots", "Waves", "Noise", "Gradient"]
HEAD_Y = 1.72       # the head's centre on the standing figure
TORSO_Y = 1.2
GARMENT_THICKNESS = 1.12  # a garment is drawn just over the cloth it covers


def _hex(rgb):
    return "".join(f"{round(c * 255):02x}" for c in rgb)


def colour(i):
    """Outfit colours walk the hue circle by the golden angle, so neighbours differ."""
    hue = (i * 0.618034) % 1.0
    sat = 0.55 + 0.35 * ((i * 7) % 5) / 4
    val = 0.75 + 0.25 * ((i * 3) % 4) / 3
    r, g, b = colorsys.hsv_to_rgb(hue, sat, val)
    return [round(r, 3), round(g, 3), round(b, 3), 1.0]


def _shade(rgb, amount):
    return [min(1.0, max(0.0, c * amount)) for c in rgb[:3]]


def _texture(i, offset, contrast):
    """A two-colour pattern: "Pattern:rrggbb:rrggbb" (the drawing layer makes it by name)."""
    base = colour((i * 5 + offset) % OUTFIT_COUNT)
    pattern = PATTERNS[(i + offset) % len(PATTERNS)]
    return f"{pattern}:{_hex(_shade(base, contrast))}:{_hex(base[:3])}"


def shirt_textures():
    return [_texture(i, 1, 0.55) for i in range(OUTFIT_COUNT)]


def pant_textures():
    return [_texture(i, 3, 0.6) for i in range(OUTFIT_COUNT)]


def _piece(shape, position, scale, rgb, rotation=(0, 0, 0)):
    return {"name": "Piece", "position": list(position), "scale": list(scale),
            "rotation": list(rotation),
            "components": [{"type": "MeshRenderer", "shape": shape, "color": list(rgb)}]}


GOLD = [1.0, 0.82, 0.25, 1.0]
DARK = [0.15, 0.15, 0.18, 1.0]


def _hat(kind, rgb):
    """Head accessories, around the head's centre."""
    return {
        "cap": [_piece("Cylinder", (0, 0.13, 0), (0.34, 0.1, 0.34), rgb),
                _piece("Box", (0, 0.09, 0.17), (0.26, 0.03, 0.16), rgb)],
        "tophat": [_piece("Cylinder", (0, 0.14, 0), (0.4, 0.03, 0.4), DARK),
                   _piece("Cylinder", (0, 0.28, 0), (0.26, 0.26, 0.26), DARK)],
        "crown": [_piece("Cylinder", (0, 0.17, 0), (0.28, 0.1, 0.28), GOLD)],
        "halo": [_piece("Disc", (0, 0.34, 0), (0.36, 1, 0.36), GOLD)],
        "horns": [_piece("Capsule", (0.1, 0.17, 0), (0.06, 0.14, 0.06), [0.95, 0.95, 0.9, 1], (0, 0, -25)),
                  _piece("Capsule", (-0.1, 0.17, 0), (0.06, 0.14, 0.06), [0.95, 0.95, 0.9, 1], (0, 0, 25))],
        "antenna": [_piece("Cylinder", (0, 0.24, 0), (0.02, 0.12, 0.02), DARK),
                    _piece("Sphere", (0, 0.37, 0), (0.08, 0.08, 0.08), rgb)],
        "beanie": [_piece("Sphere", (0, 0.09, 0), (0.35, 0.24, 0.35), rgb),
                   _piece("Sphere", (0, 0.22, 0), (0.09, 0.09, 0.09), [1, 1, 1, 1])],
    }[kind]


HATS = ["cap", "tophat", "crown", "halo", "horns", "antenna", "beanie"]


def has_head_accessory(i):
    return i % 4 != 0


def has_torso_accessory(i):
    return i % 5 == 2


def head_slot(stun_effect):
    children = [stun_effect]
    for i in range(OUTFIT_COUNT):
        if has_head_accessory(i):
            kind = HATS[(i * 3) % len(HATS)]
            children.append({"name": str(i), "active": False,
                             "children": _hat(kind, _shade(colour(i), 0.8) + [1.0])})
    return {"name": "Head", "position": [0, HEAD_Y, 0], "children": children}


def torso_slot():
    children = []
    for i in range(OUTFIT_COUNT):
        if has_torso_accessory(i):
            children.append({"name": str(i), "active": False, "children": [
                _piece("Box", (0, 0, -0.24), (0.34, 0.4, 0.16), _shade(colour(i), 0.7) + [1.0])]})
    return {"name": "Torso", "position": [0, TORSO_Y, 0], "children": children}


def garment(name, part):
    return {"name": name, "active": False, "components": [
        {"type": "SkeletonRenderer", "material": "Garment", "onlyPart": part,
         "thickness": GARMENT_THICKNESS, "castShadow": False}]}


def fitter():
    return {"type": "itemChange", "totalOutfitCount": OUTFIT_COUNT - 1,
            "headTransform": "Head", "torsoTransform": "Torso",
            "skin": "Fighter", "skinT": "ShirtGarment", "skinP": "TrouserGarment",
            "handColl1": "RightHand", "handColl2": "LeftHand",
            "colors": [colour(i) for i in range(OUTFIT_COUNT)],
            "shirtTextures": shirt_textures(), "pantTextures": pant_textures(),
            "ragdoll": "Ragdoll", "skinShirtMat": "Cloth", "skinPantMat": "Cloth",
            "transMat": "Hidden"}


def dress(fighter):
    """The fighter definition with its outfit: the fitter first among its components (in the
    menu it switches the others off before they wake), the stun effect moved into the head
    slot, and the garments riding on the ragdoll so they sway with it."""
    fighter["components"].insert(0, fitter())
    children = fighter["children"]
    stun = next(c for c in children if c["name"] == "StunEffect")
    children.remove(stun)
    stun["position"] = [0, 2.1 - HEAD_Y, 0]
    children += [head_slot(stun), torso_slot()]
    ragdoll = next(c for c in children if c["name"] == "Ragdoll")
    ragdoll["children"] += [garment("ShirtGarment", "Shirt"), garment("TrouserGarment", "Trousers")]
    return fighter
