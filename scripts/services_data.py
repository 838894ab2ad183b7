"""The service wrappers' scene objects and the rewarded-ad pickup, added to the scenes that
make_data.py wrote (called once at the end of its main)."""
import json


def _blocks():
    """make_data's building blocks (it imports this module before it has them)."""
    import make_data
    return make_data


def services():
    """The wrappers live on one object of the loading scene that outlives every scene change;
    the copy made on each later visit of that scene removes itself."""
    b = _blocks()
    keep = {"dontDestroy": True}
    wrappers = ["KorvelMediation", "AppAnalytics", "AnalyticsBackend", "CrashLogger"]
    return b.obj("Services", [b.comp(name, **keep) for name in wrappers])


def _add_objects(path, objects):
    scene = json.loads(path.read_text())
    names = {o["name"] for o in objects}
    scene["objects"] = [o for o in scene["objects"] if o["name"] not in names] + objects
    path.write_text(json.dumps(scene, indent=1) + "\n")


# ---- the rewarded-ad pickup ------------------------------------------------------------

PICKUP_TEMPLATE = "AdPickup"
PICKUP_SCENES = ["Match-Room for 1"]  # the minion modes' scene
PICKUP_POINT = (0, 0, 8)  # open floor between two seats, clear of the gift boxes
IMAGE_FILLED = "Filled"


def pickup_bar():
    """The progress bar, carried onto the match canvas and kept over the pickup."""
    b = _blocks()
    mid = (0.5, 0.5)
    fill = b.obj("Fill", [b.rect((0, 0), (1, 1)),
                          b.comp("Image", color=[0.99, 0.78, 0.25, 1], imageType=IMAGE_FILLED,
                                 fillAmount=0.0, raycastTarget=False)])
    title = b.obj("Title", [b.rect(mid, mid, (0, 22), (220, 26)),
                            b.comp("Text", text="FREE MINIONS", fontSize=20,
                                   alignment="MiddleCenter", color=[1, 1, 1, 1],
                                   raycastTarget=False)])
    return b.obj("Bar", [b.rect(mid, mid, (0, 0), (140, 14)),
                         b.comp("Image", color=[0, 0, 0, 0.55], raycastTarget=False)],
                 [fill, title])


def pickup():
    """A low golden pad; its contact is a small trigger at its centre, so the player's touch
    volume meets it only when standing on the pad."""
    b = _blocks()
    pad = b.obj("Pad", [b.comp("MeshRenderer", shape="Cylinder", material="AdPickup",
                               castShadow=False)], scale=[1.6, 0.08, 1.6], position=[0, 0.04, 0])
    contact = b.comp("BoxCollider", isTrigger=True, size=[0.3, 0.1, 0.3], center=[0, 0.05, 0])
    return b.obj(PICKUP_TEMPLATE, [contact, b.comp("AdPickuop", fillBar="Fill", bar="Bar")],
                 [pad, pickup_bar()])


def placed_pickup():
    o = pickup()
    o["position"] = list(PICKUP_POINT)
    return o


def write(data):
    _add_objects(data / "scenes" / "Loading.json", [services()])
    template = data / "templates" / f"{PICKUP_TEMPLATE}.json"
    template.write_text(json.dumps(pickup(), indent=1) + "\n")
    for scene in PICKUP_SCENES:
        _add_objects(data / "scenes" / f"{scene}.json", [placed_pickup()])
