#!/usr/bin/env python3
"""Writes the game's scenes and templates under data/ from the layouts below.

The files it writes are committed; run it again after changing a layout here:
    python3 scripts/make_data.py
Hand edits to the generated files are lost on the next run.
"""
import json
import math
import pathlib

import services_data
import boot_scenes
import launcher_menu
import look_data
import menu_scene
import menu_services  # the menu's quality level and leaderboard screen
import outfits

DATA = pathlib.Path(__file__).resolve().parent.parent / "data"

FIGHTER_COLOURS = ["Red", "Blue", "Green", "Yellow", "Purple", "Orange", "Pink"]
MINION_SLOTS = 283
MINION_LAYER = 11         # minions touch each other, the fighters and the scenery
MINION_MARKER_LAYER = 12  # a minion's route marker touches minions only
FIRST_WAVE = 83
MINION_BLOCKS = (0, 100, 200)  # route points of the first wave, replacements and the spare ids


# ---- building blocks -------------------------------------------------------------------

def obj(name, components=(), children=(), **extra):
    o = {"name": name}
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_name, **fields):
    c = {"type": type_name}
    c.update(fields)
    return c


def look(shape, material, size=(1, 1, 1), center=(0, 0, 0)):
    """What a camera sees of an object: its local box (the drawing layer reads the same)."""
    return comp("Renderer", boundsCenter=list(center), boundsSize=list(size))


def solid(name, shape, material, position, scale, walkable=False, obstacle=False, **extra):
    """A piece of scenery: drawn, collided with, and walked on or walked around."""
    components = [comp("MeshRenderer", shape=shape, material=material, castShadow=not walkable),
                  comp("BoxCollider")]
    if walkable:
        components.append(comp("NavSurface", center=[0, 0.5, 0], size=[1, 0, 1]))
    if obstacle:
        components.append(comp("NavObstacle"))
    return obj(name, components, position=list(position), scale=list(scale), **extra)


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return comp("RectTransform", anchorMin=list(anchor_min), anchorMax=list(anchor_max),
                anchoredPosition=list(pos), sizeDelta=list(size), pivot=list(pivot))


def label(name, text, anchor, pos, size, font=32, align="MiddleCenter", **extra):
    return obj(name, [rect(anchor, anchor, pos, size),
                      comp("Text", text=text, fontSize=font, alignment=align)], **extra)


def panel(name, anchor, pos, size, children=(), **extra):
    return obj(name, [rect(anchor, anchor, pos, size), comp("Image", color=[1, 1, 1, 0.85])],
               children, **extra)


def write(relative, content):
    path = DATA / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    text = json.dumps(content, indent=1) + "\n"
    path.write_text(text)


# ---- the fighter -----------------------------------------------------------------------

def minion_anchors():
    """Places minions follow: rings around and behind the fighter, nearest first."""
    anchors, ring, placed = [], 0, 0
    while placed < MINION_SLOTS:
        ring += 1
        radius = 0.9 + 0.55 * ring
        count = 6 * ring
        for k in range(count):
            if placed == MINION_SLOTS:
                break
            angle = math.pi + (k - (count - 1) / 2) * (2 * math.pi / count)
            x, z = radius * math.sin(angle), radius * math.cos(angle)
            anchors.append(obj(f"Anchor{placed}", position=[round(x, 3), 0, round(z, 3)]))
            placed += 1
    return anchors


BODY_LAYER = 10  # the fighters' solid bodies (the game's kBodyLayer)
LOCK_RADIUS = 1.25  # the fighters' touch volumes meet within 2.5 units, inside tap reach + 0.5


def fist(name, right):
    """A fist rides on the ragdoll's hand and strikes what it touches while its fighter attacks."""
    return obj(name, [comp("SphereCollider", isTrigger=True, radius=0.3),
                      comp("handScript", rightHand=right)], tag="Hand")


def fighter():
    return obj("Fighter", tag="Player", components=[
        comp("NetworkView"),
        comp("NetworkTransform"),
        comp("Animator", controller="fighter"),
        comp("SkeletonRenderer", material="FighterRed", shirtMaterial="FighterRed",
             trousersMaterial="FighterRed", shoesMaterial="Shoes",
             castShadow=False),  # the Shadow child is its shadow
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("SphereCollider", isTrigger=True, radius=LOCK_RADIUS, center=[0, 1.0, 0]),
        comp("NavMeshAgent", speed=5.25, radius=0.4, height=1.8, acceleration=40.0,
             angularSpeed=720.0),
        comp("AudioSource", playOnAwake=False),
        comp("PlayerManager", camOffset=[0, 9, -7], skin="Fighter", skinMaterial="FighterRed",
             ragdoll="Ragdoll", rightHand="RightHand", headPos="HeadPos", spineBone="spine",
             stunEffect="StunEffect", shadow="Shadow", hitEffect="HitEffect", guide="Guide",
             killPop="KillPop", playerUiPrefab="PlayerUI", playerUiPrefabArena="PlayerUIArena"),
        edge_marker(),
    ], children=[
        # One muscle per bone of the skeleton (16); the spine takes the hits' impulse and the
        # fists sit on the hands.
        obj("Ragdoll", [comp("RagdollController", mode="active", pinWeight=0.8)], [
            obj("spine"),
            obj("hand.R", children=[fist("RightHand", True)]),
            obj("hand.L", children=[fist("LeftHand", False)]),
        ]),
        # The solid body a gift's blast finds; its layer touches nothing, so it only answers
        # queries.
        obj("Body", [comp("CapsuleCollider", radius=0.4, height=1.8, center=[0, 0.9, 0])],
            tag="Player", layer=BODY_LAYER),
        obj("HeadPos", position=[0, 1.8, 0]),
        obj("StunEffect", [look("ring", "Stun", (0.8, 0.2, 0.8))], position=[0, 2.1, 0],
            active=False),
        obj("Shadow", [comp("MeshRenderer", shape="Disc", material="Shadow", transparent=True)],
            position=[0, 0.02, 0], scale=[1.0, 1.0, 1.0]),
        obj("Locations", children=minion_anchors()),
    ])


def edge_marker():
    """The marker an off-screen fighter shows at the screen's edge (templates below)."""
    return comp("targetIndicator", arrow="IndicatorArrow", count="IndicatorCount",
                m_targetIconOnScreen="Ring", m_targetIconOffScreen="Circle", m_edgeBuffer=64.0,
                m_targetIconScale=[0.8, 0.8, 1.0])


def indicator_arrow():
    """Points from the marker toward its fighter: the head sits left of the marker's centre
    and points left, as the marker's arrow turns from there."""
    mid = (0.5, 0.5)
    return obj("IndicatorArrow", [rect(mid, mid, (0, 0), (0, 0))], [
        obj("Head", [rect(mid, mid, (-46, 0), (30, 30)),
                     comp("Image", sprite="Arrow", raycastTarget=False)], rotation=[0, 0, 180])])


def indicator_count():
    mid = (0.5, 0.5)
    return label("IndicatorCount", "1", mid, (0, 0), (64, 40), 26)


def hud_pops():
    """The pop over a fighter: its text and the graphics of the pops that have one."""
    mid = (0.5, 0.5)
    graphic = lambda name, colour: obj(name, [rect(mid, mid, (0, 80), (64, 64)),
                                              comp("Image", color=colour, raycastTarget=False)],
                                       active=False)
    return [label("Pop", "", mid, (0, 80), (200, 40), 28, active=False),
            graphic("PopBomb", [0.2, 0.2, 0.2, 1]), graphic("PopHeal", [0.3, 0.9, 0.4, 1]),
            graphic("PopSize", [0.3, 0.6, 1.0, 1]), graphic("PopCombo", [1.0, 0.7, 0.2, 1])]


def hud(name, arena):
    """A fighter's floating display: name and group size on top, the health bar below."""
    mid = (0.5, 0.5)
    top = obj("Top", [rect(mid, mid, (0, 0), (200, 60))], [
        label("Name", "", mid, (0, 10), (200, 30), 22),
        label("Count", "1", mid, (0, -14), (80, 24), 18)])
    fill = obj("HealthFill", [rect((0, 0), (1, 1)),
                              comp("Image", color=[0.3, 0.9, 0.3, 1], raycastTarget=False)])
    slider = obj("HealthSlider", [rect((0, 0), (1, 1)),
                                  comp("Slider", minValue=0.0, maxValue=1.0, value=1.0,
                                       fillRect="HealthFill", interactable=False)], [fill])
    bar = obj("Bar", [rect(mid, mid, (0, -32), (100, 10))], [slider])
    return obj(name, [comp("PlayerUI", nameText="Name", countText="Count",
                           healthSlider="HealthSlider", bar="Bar", top="Top"),
                      rect(mid, mid, (0, 0), (200, 100)),
                      comp("CanvasGroup", blocksRaycasts=False)],
               [top, bar] + hud_pops())


def joystick():
    """The floating joystick's control area: the whole screen. It sits last on the match canvas,
    over the panels, so that a drag anywhere walks and closes the first-play pages."""
    mid = (0.5, 0.5)
    return obj("Joystick", [rect((0, 0), (1, 1)), comp("Image", color=[1, 1, 1, 0]),
                            comp("FloatingJoystick")], [
        obj("Base", [rect(mid, mid, (0, 0), (180, 180)),
                     comp("Image", color=[1, 1, 1, 0.3], raycastTarget=False)], [
            obj("Handle", [rect(mid, mid, (0, 0), (80, 80)),
                           comp("Image", color=[1, 1, 1, 0.75], raycastTarget=False)]),
        ]),
    ])


def effect(name, material, size, life_note=None):
    return obj(name, [look("sphere", material, size)])


def guide_ball():
    """The ball a thrown fighter follows: it flies from the throw, spins, and goes when it lands."""
    ball = effect("Guide", "Guide", (0.3, 0.3, 0.3))
    ball["components"] += [comp("Rigidbody", mass=0.5), comp("SphereCollider", radius=0.15),
                           comp("guideScript")]
    return ball


# ---- minions ---------------------------------------------------------------------------

MINION_SCALE = 0.5  # of a fighter; the touch volume below is in the minion's own (scaled) space


def minion():
    """A minion: a small figure on the walkable mesh with a touch volume above the ground (so
    the floor itself is no contact), its animator's blow calling the minion's hitMinionM."""
    return obj("Minion", tag="Minion", layer=MINION_LAYER, scale=[MINION_SCALE] * 3, components=[
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("SphereCollider", isTrigger=True, radius=0.7, center=[0, 0.9, 0]),
        # Minions keep apart from their neighbours without sampling velocities ahead of time:
        # the crowd's costliest step, and many small followers do not need it. Their walks are
        # short, after a point near them, so they keep to the corners of the path they found
        # instead of shortcutting it with raycasts. They look for neighbours only as far as two
        # radii, where an owned minion touches another or a fighter: the crowd's search for the
        # six nearest is its costliest part in a dense group, and groups keep their spacing.
        comp("NavMeshAgent", speed=1.0, radius=0.2, height=0.9, acceleration=20.0,
             angularSpeed=540.0, obstacleAvoidance=False, optimizePath=False, neighbourRange=2.0),
        comp("Animator", controller="minion"),
        comp("MinionScript", animator="Minion", navMeshAgent="Minion", skin="Skin",
             waypoint="MinionMarker", hitEffect="MinionHitEffect", hp=5),
    ], children=[
        obj("Skin", [comp("SkeletonRenderer", material="Minion", shirtMaterial="Minion",
                          trousersMaterial="Minion", shoesMaterial="Shoes", castShadow=True,
                          crowd=True)]),
        obj("MinionHitEffect", [look("sphere", "Spark", (0.6, 0.6, 0.6))], active=False),
    ])


def minion_marker():
    """Where a roaming minion walks to; reaching its own marker sends it on along its route."""
    return obj("MinionMarker", layer=MINION_MARKER_LAYER,
               components=[comp("SphereCollider", isTrigger=True, radius=0.3,
                                center=[0, 0.45, 0])])


SEAT_CLEARANCE = 2.5  # no minion starts within reach of a fighter's seat


def minion_points(size, obstacles, track_z, seats):
    """Spawn and route points, child index = minion id: a serpentine walk over the floor, so
    that neighbouring ids (a route's points) stand near each other, clear of obstacles and
    seats. Each block of ids gets the first block's walk shifted a little; the ids between the
    blocks have filler points."""
    half, step, margin = size / 2 - 3, 2.3, 1.4
    cells = []
    rows = int((track_z - 2 + half) // step) + 1
    cols = int(2 * half // step) + 1
    for r in range(rows):
        z = -half + r * step
        row = [-half + c * step for c in range(cols)]
        if r % 2:
            row.reverse()
        for x in row:
            clear = all(abs(x - ox) > s[0] / 2 + margin or abs(z - oz) > s[2] / 2 + margin
                        for ox, oz, s in obstacles)
            clear = clear and all(math.dist((x, z), (p["position"][0], p["position"][2]))
                                  > SEAT_CLEARANCE for p in seats)
            if clear:
                cells.append((x, z))
    assert len(cells) >= FIRST_WAVE, f"only {len(cells)} minion points fit"
    first = cells[:FIRST_WAVE]
    points = []
    for i in range(MINION_SLOTS):
        base = max(b for b in MINION_BLOCKS if b <= i)
        k = i - base
        if k >= FIRST_WAVE:
            x, z = first[k % FIRST_WAVE]
        else:
            x, z = first[k]
            turn = {0: 0.0, 100: 0.55, 200: -0.55}[base]
            x, z = x + turn, z - turn
        points.append(obj(f"MinionPoint{i}", position=[round(x, 3), 0.0, round(z, 3)]))
    return points


# ---- scenes ----------------------------------------------------------------------------

def main_camera():
    # The trigger volume reaches from the camera down its view toward the fighter, so that
    # scenery in between fades.
    return obj("Main Camera", [comp("Camera", fieldOfView=50.0), comp("CameraShake"),
                               comp("Rigidbody", isKinematic=True, useGravity=False),
                               comp("CapsuleCollider", isTrigger=True, radius=0.8, height=11.0,
                                    direction="Z", center=[0, 0, 5.5]),
                               comp("camColl")], tag="MainCamera",
               position=[0, 11, -9], rotation=[50, 0, 0])


SCORE_ROWS = 7


def ranking_rows():
    """The live ranking, top left: one row per slot, shown once a fighter is ranked there."""
    left = (0, 0.5)
    rows = [obj(f"ScoreRow{i}",
                [rect((0, 1), (0, 1), (20, -110 - 34 * i), (230, 30), left),
                 comp("Image", color=[1, 1, 1, 0.55], raycastTarget=False)],
                [obj(f"ScoreText{i}", [rect(left, left, (10, 0), (210, 30), left),
                                       comp("Text", text="", fontSize=22, alignment="MiddleLeft")])],
                active=False)
            for i in range(SCORE_ROWS)]
    # Knocked-out bots' notices, newest on top, at the top right (found by path when a bot is
    # knocked out).
    kills = obj("Kills", [rect((1, 1), (1, 1), (-110, -190), (200, 240))])
    return obj("InGameScores", [rect((0, 0), (1, 1))], rows + [kills])


def end_screen():
    """The end of a match: each slot's colour (its marker hidden once the fighter is out),
    name and points, and the close button, which leaves the room."""
    mid = (0.5, 0.5)
    rows = []
    for i in range(SCORE_ROWS):
        y = 170 - 50 * i
        rows.append(obj(f"EndColor{i}", [rect(mid, mid, (-230, y), (40, 40)), comp("Image")], [
            obj(f"EndShade{i}", [rect(mid, mid, (0, 0), (40, 40)),
                                 comp("Image", sprite="Ring", color=[0, 0, 0, 0.25],
                                      raycastTarget=False)]),
            obj(f"EndMarker{i}", [rect(mid, mid, (0, 0), (28, 28)),
                                  comp("Image", sprite="Checkmark", raycastTarget=False)]),
        ]))
        rows.append(label(f"EndName{i}", "", mid, (-20, y), (340, 44), 30, "MiddleLeft"))
        rows.append(label(f"EndPoints{i}", "", mid, (210, y), (140, 44), 30, "MiddleRight"))
    close = obj("CloseButton", [rect(mid, mid, (0, -185), (220, 56)),
                                comp("Image", color=[0.95, 0.35, 0.3, 1]),
                                comp("Button", onClick=[{"target": "Game Manager",
                                                         "method": "LeaveRoom"}])],
                [label("CloseText", "Close", mid, (0, 0), (200, 50), 32)], active=False)
    return panel("EndGameUI", mid, (0, -90), (620, 460), rows + [close], active=False)


def score_board_fields():
    return dict(gameTime="gameTime",
                texts=[f"ScoreText{i}" for i in range(SCORE_ROWS)],
                colors=[f"EndColor{i}" for i in range(SCORE_ROWS)],
                inGameUI="InGameScores", endGameUI="EndGameUI",
                endGameTexts=[f"EndName{i}" for i in range(SCORE_ROWS)],
                endGameBonuses=[f"EndPoints{i}" for i in range(SCORE_ROWS)],
                closeButton="CloseButton")


def match_canvas(arena):
    top, mid, bottom = (0.5, 1), (0.5, 0.5), (0.5, 0)
    time_panel = panel("TimePanel", top, (0, -50), (220, 70),
                       [obj("Clock", [rect(mid, mid, (0, 0), (220, 70)),
                                      comp("Animator", controller="panel")],
                            [label("gameTime", "02:00", mid, (0, 0), (220, 70), 40)])])
    save_tap = obj("SaveTap", [rect(bottom, bottom, (0, 140), (420, 60))], [
        obj("Slider", [rect(mid, mid, (0, 0), (400, 40)),
                       comp("Slider", minValue=0.0, maxValue=1.0, value=0.0)]),
        label("Hint", "Tap to escape!", mid, (0, 50), (400, 40), 28),
    ])  # found by path at the fighter's start-up, which hides it
    return obj("Canvas", [comp("Canvas", scaleMode="ScaleWithScreenSize", referenceResolution=[1280, 720]), rect((0, 0), (1, 1))], [
        obj("CanvasPivot", [rect((0, 0), (1, 1))], [save_tap, ranking_rows()]),
        time_panel,
        obj("HealthBar", [rect((0, 1), (0, 1), (30, -40), (287, 24), (0, 0.5)),
                          comp("Image", color=[0.35, 0.85, 0.35, 1]),
                          comp("Animator", controller="panel")]),
        obj("KillPanel", [rect((1, 1), (1, 1), (-80, -45), (140, 70)),
                          comp("Image", color=[1, 1, 1, 0.85]), comp("Animator", controller="panel")],
            [label("KillText", "0", (0.5, 0.5), (0, 0), (120, 60), 40)], active=False),
        panel("DeathUI", mid, (0, 0), (600, 200),
              [label("DeathTitle", "Knocked out!", mid, (0, 0), (560, 120), 56)], active=False),
        panel("Tutorial", bottom, (0, 220), (700, 80),
              [label("TutorialHint", "Drag to move, tap to punch", mid, (0, 0), (680, 70), 32)]),
        panel("FirstTutorial1", mid, (0, 0), (700, 200),
              [label("Tutorial1Text", "Drag anywhere to walk", mid, (0, 0), (680, 180), 40)],
              active=False),
        panel("FirstTutorial2", mid, (0, 0), (700, 200),
              [label("Tutorial2Text", "Punch minions to make them yours", mid, (0, 0), (680, 180),
                     40)], active=False),
        panel("WaitCanvas", mid, (0, 0), (600, 120),
              [label("WaitText", "Waiting for players...", mid, (0, 0), (580, 100), 40)]),
        label("WinTitle", "Winner!", top, (0, -160), (600, 90), 64, active=False),
        label("TimeTitle", "Time's up!", top, (0, -160), (600, 90), 64, active=False),
        joystick(),
        end_screen(),  # over the joystick, so that its button takes the touch
    ])


def game_manager(seats, patrol, throws, minion_modes):
    return obj("Game Manager", [
        comp("GameManager",
             instaPoses=[s["name"] for s in seats],
             patrolPoints=[p["name"] for p in patrol],
             throwPoints=[t["name"] for t in throws],
             materials=[f"Fighter{c}" for c in FIGHTER_COLOURS],
             captureEffects=[f"Capture{c}" for c in FIGHTER_COLOURS],
             hitSounds=["hit1", "hit2", "hit3"], hitSounds2=["punch1", "punch2"],
             throwSound="throw",
             healthBar="HealthBar", killText="KillText", healthBarAnimator="HealthBar",
             camShake="Main Camera",
             train="Train" if minion_modes else None,
             deathUI="DeathUI", tutorial="Tutorial", timePanel="TimePanel",
             winTitle="WinTitle", timeTitle="TimeTitle",
             firstTutorial1="FirstTutorial1", firstTutorial2="FirstTutorial2",
             playerPrefab="Fighter", waitCanvas="WaitCanvas"),
        comp("scoreManager", **score_board_fields()),
    ])


def points(prefix, count, radius, y=0.0, phase=0.0):
    out = []
    for i in range(count):
        a = phase + 2 * math.pi * i / count
        out.append(obj(f"{prefix}{i}", position=[round(radius * math.sin(a), 3), y,
                                                  round(radius * math.cos(a), 3)]))
    return out


def arena_floor(size, material, obstacles):
    floor = solid("GroundLevel", "Box", material, (0, -0.1, 0), (size, 0.2, size), walkable=True)
    blocks = [solid(f"Obstacle{i}", "Box", "Obstacle", (x, s[1] / 2, z), s, obstacle=True,
                    tag="Environment")
              for i, (x, z, s) in enumerate(obstacles)]
    # Low walls keep the fighters on the floor.
    half, wall = size / 2, 0.6
    walls = [solid(f"Wall{i}", "Box", "Wall", p, sc, obstacle=True, tag="Environment") for i, (p, sc) in enumerate([
        ((0, wall / 2, half + 0.25), (size + 1, wall, 0.5)),
        ((0, wall / 2, -half - 0.25), (size + 1, wall, 0.5)),
        ((half + 0.25, wall / 2, 0), (0.5, wall, size)),
        ((-half - 0.25, wall / 2, 0), (0.5, wall, size)),
    ])]
    return [floor] + blocks + walls


def lighting():
    return obj("Light", [comp("SceneLighting")])


def match_scene(name, size, ground, obstacles, minion_modes):
    seats = points("Spawn", 7, 6.0, 0.0)
    patrol = points("Patrol", 8, 9.0, 0.0, math.pi / 8)
    throws = throw_points(minion_modes)
    objects = [main_camera(), lighting(), game_manager(seats, patrol, throws, minion_modes),
               obj("MinionMasters", [comp("NetworkView", sceneViewId=1),
                                     comp("MinionMastersSync")])]
    objects += arena_floor(size, ground, obstacles)
    objects.append(obj("SpawnPoints", children=seats))
    objects.append(obj("PatrolPoints", children=patrol))
    objects.append(obj("ThrowPoints", children=throws))
    objects += railway(size, minion_modes)
    objects.append(gift_points())
    if minion_modes:
        objects.append(obj("MinionPoints",
                           children=minion_points(size, obstacles, size / 2 - 2, seats)))
        objects.append(obj("MinionSpawner", [comp("minionSpawner", minionPrefab="Minion",
                                                  minionTransforms="MinionPoints")]))
    objects.append(match_canvas(not minion_modes))
    return {"objects": objects}


# ---- gift boxes and the train ----------------------------------------------------------

GIFT_POINTS = [(3.2, 3.2), (-3.2, 3.2), (3.2, -3.2), (-3.2, -3.2)]


def gift_points():
    """The gift manager: its children are where the boxes stand."""
    return obj("GiftManager", [comp("GiftManager", giftPrefab="GiftBox")],
               [obj(f"GiftPoint{i}", position=[x, 0, z]) for i, (x, z) in enumerate(GIFT_POINTS)])


def sparkle(name, colour, burst, speed, life=0.7, loop=False, active=True):
    return obj(name, [comp("ParticleEmitter", burst=burst, speed=speed, lifetime=life, loop=loop,
                           coneAngle=180.0, gravity=2.0, size=0.25, color=colour,
                           endColor=colour[:3] + [0.0], destroyWhenDone=not loop)],
               active=active)


def gift_box():
    """A box that stands on its point: it opens under a fighter's feet, so its contact is a
    low pad at its centre (a fighter's volume meets it within one unit of the box)."""
    model = obj("Model", [comp("MeshRenderer", shape="Box", material="Gift", castShadow=True),
                          comp("Animator", controller="gift"),
                          comp("PresentFXPlayer",
                               breathFX=[{"fx": "GiftSparkle", "Offset": [0, 0.6, 0]}],
                               jumpFX=[{"fx": "GiftSparkle", "Offset": [0, 0.2, 0]}],
                               openFX=[{"fx": "GiftBurst", "Offset": [0, 0.6, 0]}])],
                [obj("Ribbon", [comp("MeshRenderer", shape="Box", material="GiftRibbon")],
                     scale=[1.05, 1.05, 0.25]),
                 obj("Ribbon2", [comp("MeshRenderer", shape="Box", material="GiftRibbon")],
                     scale=[0.25, 1.05, 1.05])],
                position=[0, 0.4, 0], scale=[0.8, 0.8, 0.8])
    bomb = obj("Bomb", [comp("MeshRenderer", shape="Sphere", material="Bomb", castShadow=True)],
               position=[0, 0.45, 0], scale=[0.8, 0.8, 0.8], active=False)
    blast = obj("Explosion", [comp("MeshRenderer", shape="Sphere", material="Explosion",
                                   transparent=True)],
                [sparkle("Flames", [1.0, 0.55, 0.1, 1.0], 60, 7.0, loop=True)],
                position=[0, 0.5, 0], scale=[4.8, 4.8, 4.8], active=False)
    heal = obj("Heal", [comp("MeshRenderer", shape="Cylinder", material="Heal", transparent=True)],
               [sparkle("Hearts", [0.4, 1.0, 0.5, 1.0], 30, 2.5, loop=True)],
               position=[0, 1.0, 0], scale=[1.2, 2.0, 1.2], active=False)
    return obj("GiftBox", [comp("BoxCollider", size=[0.2, 0.1, 0.2], center=[0, 0.05, 0]),
                           comp("GiftBoxScript", gift="Model", bomb="Bomb", explosion="Explosion",
                                heal="Heal")],
               [model, bomb, blast, heal], tag="Gift")


TRAIN_CARS, CAR_LENGTH, CAR_GAP = 3, 4.5, 0.5
TRAIN_SPEED = 9.0


def railway(size, minion_modes):
    """The track along one side and the train that runs it end to end, again and again.
    In the minion modes the match manager switches it on when play starts; in Arena it runs
    from the first frame, beside the throw points, so throws land in its way."""
    z = -(size / 2 - 1) if minion_modes else size / 2 - 1.4
    length = TRAIN_CARS * CAR_LENGTH + (TRAIN_CARS - 1) * CAR_GAP
    reach = size / 2 + length / 2 + 2
    cars = [obj(f"Car{i}", [comp("MeshRenderer", shape="Box", material="Train", castShadow=True)],
                position=[-length / 2 + CAR_LENGTH / 2 + i * (CAR_LENGTH + CAR_GAP), 1.1, 0],
                scale=[CAR_LENGTH, 2.2, 1.4])
            for i in range(TRAIN_CARS)]
    track = obj("Track", [comp("MeshRenderer", shape="Box", material="Track")],
                position=[0, 0.01, z], scale=[size, 0.02, 2.0])
    train = obj("Train", [comp("Rigidbody", isKinematic=True, useGravity=False),
                          comp("BoxCollider", isTrigger=True, size=[length, 2.4, 1.4],
                               center=[0, 1.2, 0]),
                          comp("trainScript"),
                          comp("TrainRun", **{"from": [-reach, 0, z]}, to=[reach, 0, z],
                               speed=TRAIN_SPEED)],
                cars, tag="Train", position=[-reach, 0, z], active=not minion_modes)
    return [track, train]


def throw_points(minion_modes):
    """Where Arena bots carry their catch: a row facing the track, so that the throw lands on it."""
    if minion_modes:
        return points("ThrowPoint", 4, 11.0, 0.0, math.pi / 4)
    return [obj(f"ThrowPoint{i}", position=[x, 0, 5.5]) for i, x in enumerate([-4.5, -1.5, 1.5, 4.5])]


def write_gift_templates():
    write("templates/GiftBox.json", gift_box())
    write("templates/GiftSparkle.json", sparkle("GiftSparkle", [1.0, 0.9, 0.5, 1.0], 8, 1.5))
    write("templates/GiftBurst.json", sparkle("GiftBurst", [1.0, 0.8, 0.9, 1.0], 40, 5.0))


ARENA_LAYOUTS = [
    # (ground material, obstacles: (x, z, size))
    ("Ground", [(-8, 4, (2, 1, 2)), (8, -4, (2, 1, 2))]),
    ("GroundSand", [(0, 0, (3, 0.8, 3))]),
    ("GroundSnow", [(-6, -6, (2, 1.2, 2)), (6, 6, (2, 1.2, 2)), (6, -6, (2, 1.2, 2))]),
    ("Ground", [(-4, 0, (1, 1, 5)), (4, 0, (1, 1, 5))]),
    ("GroundSand", [(0, -3, (6, 0.8, 1)), (0, -9, (6, 0.8, 1))]),
    ("GroundSnow", []),
    ("Ground", [(-7, 7, (2, 1, 2)), (7, -7, (2, 1, 2)), (0, 0, (1.5, 1, 1.5))]),
]


def main():
    write("templates/Fighter.json", outfits.dress(fighter()))
    write("templates/PlayerUI.json", hud("PlayerUI", False))
    write("templates/PlayerUIArena.json", hud("PlayerUIArena", True))
    write("templates/HitEffect.json", effect("HitEffect", "Spark", (0.6, 0.6, 0.6)))
    write("templates/Guide.json", guide_ball())
    write("templates/IndicatorArrow.json", indicator_arrow())
    write("templates/IndicatorCount.json", indicator_count())
    write("templates/Minion.json", minion())
    write("templates/MinionMarker.json", minion_marker())
    write("templates/KillPop.json", obj("KillPop", [rect((0.5, 1), (0.5, 1), (0, 0), (200, 40), (0.5, 1)),
                                                    comp("Text", text="KO!", fontSize=32),
                                                    comp("killPopScript", text="KillPop")]))
    write_gift_templates()
    for c in FIGHTER_COLOURS:
        write(f"templates/Capture{c}.json", effect(f"Capture{c}", f"Fighter{c}", (1, 0.1, 1)))

    boot_scenes.write_boot_data(write)
    write("scenes/Match-Launcher.json", {"objects": [
        boot_scenes.sound_player(),
    ] + launcher_menu.launcher_objects() + menu_scene.menu_objects(fighter())
      + menu_services.menu_objects()})
    write("scenes/Match-Room for 1.json",
          match_scene("Match-Room for 1", 30, "Ground",
                      [(-8, 0, (2, 1, 2)), (8, 0, (2, 1, 2)), (0, -8, (4, 0.8, 1))], True))
    for i, (ground, obstacles) in enumerate(ARENA_LAYOUTS):
        write(f"scenes/Arena-{i}.json", match_scene(f"Arena-{i}", 24, ground, obstacles, False))
    look_data.restyle(DATA)
    services_data.write(DATA)


if __name__ == "__main__":
    main()
