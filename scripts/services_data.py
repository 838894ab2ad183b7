"""The service wrappers' scene objects and the rewarded-ad pickup, added to the scenes that
make_data.py wrote (called once at the end of its main)."""
import json


def _obj(name, components=(), children=(), **extra):
    o = {"name": name}
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def _comp(type_name, **fields):
    c = {"type": type_name}
    c.update(fields)
    return c


def services():
    """The wrappers live on one object of the loading scene that outlives every scene change;
    the copy made on each later visit of that scene removes itself."""
    keep = {"dontDestroy": True}
    return _obj("Services", [_comp("AppAnalytics", **keep),
                             _comp("AnalyticsBackend", **keep),
                             _comp("CrashLogger", **keep)])


def _add_objects(path, objects):
    scene = json.loads(path.read_text())
    names = {o["name"] for o in objects}
    scene["objects"] = [o for o in scene["objects"] if o["name"] not in names] + objects
    path.write_text(json.dumps(scene, indent=1) + "\n")


def write(data):
    _add_objects(data / "scenes" / "Loading.json", [services()])
