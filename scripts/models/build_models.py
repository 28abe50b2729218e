# SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
# SPDX-License-Identifier: Apache-2.0
"""Builds the game's low-poly models and writes them as binary glTF files.

Run by scripts/make-models inside Blender (blender --background --python ...). Every model is put
together from Blender's primitives, coloured per part with a plain material, joined into one mesh,
turned into the game's axes and fitted to the unit box centred on the origin (the scene gives each
model its size, as it does for its primitives).
"""

import math
import os
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

OUT = sys.argv[sys.argv.index("--") + 1]

# Colours, linear RGB.
HULL = (0.16, 0.18, 0.21)
HULL_LIGHT = (0.30, 0.33, 0.37)
DECK = (0.42, 0.36, 0.27)
RED_HULL = (0.35, 0.06, 0.05)
WHITE = (0.80, 0.80, 0.78)
WINDOW = (0.03, 0.05, 0.08)
CONTAINERS = [(0.50, 0.10, 0.05), (0.05, 0.20, 0.45), (0.55, 0.40, 0.05), (0.08, 0.30, 0.12)]
RUST = (0.22, 0.10, 0.04)
WHALE = (0.13, 0.18, 0.26)
WHALE_BELLY = (0.40, 0.45, 0.50)
ORCA_BLACK = (0.015, 0.015, 0.02)
ORCA_WHITE = (0.85, 0.85, 0.85)
SHARK = (0.28, 0.31, 0.35)
SHARK_BELLY = (0.75, 0.75, 0.72)
DOLPHIN = (0.25, 0.33, 0.42)
OCTOPUS = (0.55, 0.12, 0.08)
ROCK = (0.20, 0.21, 0.22)
ROCK_DARK = (0.11, 0.12, 0.12)
KELP = (0.07, 0.28, 0.05)
KELP_LIGHT = (0.18, 0.42, 0.08)
CORAL = (0.85, 0.30, 0.35)
CORAL_TIP = (0.95, 0.60, 0.50)
BUOY_RED = (0.70, 0.05, 0.04)


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def material(colour):
    """One material per colour: the file's primitives carry their part's colour as its base."""
    name = "c%.3f_%.3f_%.3f" % colour
    found = bpy.data.materials.get(name)
    if found is None:
        found = bpy.data.materials.new(name)
        found.use_nodes = True
        found.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (*colour, 1)
        found.diffuse_color = (*colour, 1)
    return found


def paint(obj, colour):
    obj.data.materials.clear()
    obj.data.materials.append(material(colour))


def part(kind, size, at=(0, 0, 0), turn=(0, 0, 0), colour=WHITE, **options):
    """One primitive of the given kind and size (full extents), placed and turned (degrees)."""
    add = {
        "box": bpy.ops.mesh.primitive_cube_add,
        "cylinder": bpy.ops.mesh.primitive_cylinder_add,
        "cone": bpy.ops.mesh.primitive_cone_add,
        "sphere": bpy.ops.mesh.primitive_uv_sphere_add,
        "ico": bpy.ops.mesh.primitive_ico_sphere_add,
    }[kind]
    add(**options)
    obj = bpy.context.active_object
    # Blender's primitives span two units; sizes here are full extents.
    obj.scale = (size[0] / 2, size[1] / 2, size[2] / 2)
    obj.rotation_euler = tuple(math.radians(a) for a in turn)
    obj.location = at
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    paint(obj, colour)
    return obj


def hull(length, beam, height, colour, bow=0.25, stern=0.08):
    """A ship's hull: a box whose bow narrows to a point and whose keel is narrower than its deck."""
    obj = part("box", (length, beam, height), at=(0, 0, height / 2), colour=colour)
    mesh = bmesh.new()
    mesh.from_mesh(obj.data)
    half = length / 2
    for vert in mesh.verts:
        x, y, z = vert.co
        # Towards the bow (+x) the sides close in.
        if x > half - length * bow:
            closing = (x - (half - length * bow)) / (length * bow)
            vert.co.y = y * (1.0 - 0.95 * closing)
        if x < -half + length * stern:
            vert.co.y = y * 0.85
        if z < height / 2:
            vert.co.y *= 0.7
    mesh.to_mesh(obj.data)
    mesh.free()
    return obj


def turret(at, size, colour, barrels=2, barrel_length=None):
    parts = [part("cylinder", (size, size, size * 0.45), at=at, colour=colour, vertices=12)]
    barrel_length = barrel_length or size * 1.4
    for i in range(barrels):
        offset = (i - (barrels - 1) / 2) * size * 0.3
        parts.append(part("cylinder", (size * 0.12, size * 0.12, barrel_length),
                          at=(at[0] + barrel_length / 2 + size * 0.2, at[1] + offset,
                              at[2] + size * 0.1),
                          turn=(0, 90, 0), colour=colour, vertices=8))
    return parts


def finish(name, axes):
    """Joins the parts, turns them into the game's axes, fits the unit box and writes the file."""
    objs = [o for o in bpy.context.scene.objects if o.type == "MESH"]
    bpy.ops.object.select_all(action="DESELECT")
    for o in objs:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objs[0]
    if len(objs) > 1:
        bpy.ops.object.join()
    obj = bpy.context.active_object
    obj.data.transform(axes)
    lo = Vector([min(v.co[i] for v in obj.data.vertices) for i in range(3)])
    hi = Vector([max(v.co[i] for v in obj.data.vertices) for i in range(3)])
    centre = (lo + hi) / 2
    span = hi - lo
    fit = Matrix.Diagonal((1 / span.x, 1 / span.y, 1 / span.z, 1)) @ Matrix.Translation(-centre)
    obj.data.transform(fit)
    # Flat shading: the facets are the look.
    for polygon in obj.data.polygons:
        polygon.use_smooth = False
    obj.data.update()
    obj.name = name
    bpy.ops.export_scene.gltf(
        filepath=os.path.join(OUT, name + ".glb"),
        export_format="GLB",
        export_yup=False,
        export_apply=True,
        export_colors=False,
        export_normals=True,
        export_texcoords=False,
        export_materials="EXPORT",
        use_selection=False,
    )


# Ships: length along x, beam along y, up along z here; in the game up is -z.
SHIP_AXES = Matrix.Rotation(math.pi, 4, "X")
# Sea life: nose along x, up along z here; in the game the nose is +z and up is +y.
ANIMAL_AXES = Matrix(((0, 1, 0, 0), (0, 0, 1, 0), (1, 0, 0, 0), (0, 0, 0, 1)))
# Props: up along z here, +y in the game.
PROP_AXES = Matrix.Rotation(-math.pi / 2, 4, "X")


def transport(colour=HULL_LIGHT, deck=DECK, wreck=False):
    hull(5.0, 0.9, 0.5, colour, bow=0.2)
    part("box", (4.6, 0.8, 0.05), at=(0, 0, 0.52), colour=deck)
    # Stacked containers forward, the bridge and funnel aft.
    for i in range(6):
        for level in range(2 if not wreck else 1):
            part("box", (0.55, 0.7, 0.28), at=(1.5 - i * 0.6, 0, 0.68 + level * 0.3),
                 colour=CONTAINERS[(i + level) % len(CONTAINERS)] if not wreck else RUST)
    part("box", (0.6, 0.8, 0.7), at=(-2.05, 0, 0.9), colour=WHITE if not wreck else RUST)
    part("box", (0.62, 0.82, 0.1), at=(-2.05, 0, 1.1), colour=WINDOW)
    part("cylinder", (0.22, 0.22, 0.5), at=(-2.25, 0, 1.4), colour=RED_HULL, vertices=10)


def battleship(colour=HULL, wreck=False):
    hull(5.0, 0.8, 0.45, colour, bow=0.3, stern=0.1)
    part("box", (4.2, 0.7, 0.05), at=(0, 0, 0.47), colour=DECK)
    for x in (1.5, 0.85, -1.55):
        turret((x, 0, 0.6), 0.42, HULL_LIGHT, barrels=3)
    # Superstructure: stepped tower and two funnels.
    part("box", (1.0, 0.5, 0.4), at=(0.0, 0, 0.7), colour=HULL_LIGHT)
    part("box", (0.5, 0.35, 0.5), at=(0.15, 0, 1.1), colour=HULL_LIGHT)
    part("box", (0.52, 0.37, 0.08), at=(0.15, 0, 1.3), colour=WINDOW)
    part("cylinder", (0.05, 0.05, 0.7), at=(0.15, 0, 1.65), colour=HULL_LIGHT, vertices=6)
    for x in (-0.4, -0.75):
        part("cylinder", (0.22, 0.3, 0.45), at=(x, 0, 0.95), colour=HULL, vertices=10)


def cruiser(colour=HULL_LIGHT, wreck=False):
    hull(3.0, 0.6, 0.4, colour, bow=0.3)
    part("box", (2.6, 0.5, 0.05), at=(0, 0, 0.42), colour=DECK)
    turret((0.95, 0, 0.52), 0.3, HULL)
    turret((-0.95, 0, 0.52), 0.3, HULL)
    part("box", (0.7, 0.4, 0.35), at=(0.15, 0, 0.62), colour=WHITE if not wreck else RUST)
    part("box", (0.72, 0.42, 0.07), at=(0.15, 0, 0.74), colour=WINDOW)
    part("cylinder", (0.2, 0.24, 0.4), at=(-0.35, 0, 0.75), colour=HULL, vertices=10)
    part("cylinder", (0.04, 0.04, 0.6), at=(0.3, 0, 1.05), colour=HULL, vertices=6)


def submarine(colour=ORCA_BLACK, wreck=False):
    # A long rounded body, the sail amidships with its planes, and the cross of the tail fins.
    part("sphere", (3.0, 0.45, 0.45), at=(0, 0, 0.25), colour=colour, segments=16,
         ring_count=8)
    part("box", (0.45, 0.14, 0.35), at=(0.45, 0, 0.6), colour=colour)
    part("box", (0.12, 0.6, 0.03), at=(0.5, 0, 0.65), colour=colour)
    part("box", (0.25, 0.7, 0.03), at=(-1.3, 0, 0.25), colour=colour)
    part("box", (0.25, 0.03, 0.55), at=(-1.3, 0, 0.25), colour=colour)
    part("cylinder", (0.03, 0.03, 0.25), at=(0.5, 0, 0.85), colour=HULL_LIGHT, vertices=6)


def destroyer(colour=HULL_LIGHT, wreck=False):
    hull(2.0, 0.35, 0.3, colour, bow=0.35)
    part("box", (1.7, 0.3, 0.04), at=(0, 0, 0.31), colour=DECK)
    turret((0.6, 0, 0.38), 0.18, HULL, barrels=1)
    part("box", (0.4, 0.25, 0.22), at=(0.15, 0, 0.44), colour=WHITE if not wreck else RUST)
    part("box", (0.42, 0.27, 0.05), at=(0.15, 0, 0.52), colour=WINDOW)
    part("cylinder", (0.12, 0.14, 0.3), at=(-0.25, 0, 0.5), colour=HULL, vertices=8)
    part("cylinder", (0.025, 0.025, 0.45), at=(0.2, 0, 0.75), colour=HULL, vertices=6)
    part("box", (0.3, 0.2, 0.12), at=(-0.7, 0, 0.37), colour=HULL)


SHIPS = {
    "transport": transport,
    "battleship": battleship,
    "cruiser": cruiser,
    "submarine": submarine,
    "destroyer": destroyer,
}


def wreck(build):
    """A ship on the sea floor: the same outline, rusted, broken and listing."""
    build(colour=RUST, wreck=True)
    for obj in bpy.context.scene.objects:
        if obj.type != "MESH":
            continue
        for slot, used in enumerate(obj.data.materials):
            r, g, b = used.diffuse_color[:3]
            obj.data.materials[slot] = material(
                (r * 0.5 + RUST[0] * 0.5, g * 0.4 + RUST[1] * 0.5, b * 0.3 + RUST[2] * 0.5))
    # Broken amidships: the after half sags.
    for obj in bpy.context.scene.objects:
        if obj.type == "MESH":
            for v in obj.data.vertices:
                if v.co.x < 0:
                    v.co.z -= 0.12 * (-v.co.x)
                v.co.y += 0.05 * math.sin(v.co.x * 3.0)


def whale(body=WHALE, belly=WHALE_BELLY, length=6.0):
    part("sphere", (length, 1.1, 1.0), at=(0, 0, 0), colour=body, segments=16, ring_count=8)
    part("sphere", (length * 0.85, 0.9, 0.5), at=(0.2, 0, -0.28), colour=belly, segments=16,
         ring_count=8)
    # Tail stock tapering to wide flukes.
    part("cone", (0.9, 0.9, length * 0.35), at=(-length * 0.55, 0, 0.05), turn=(0, -90, 0),
         colour=body, vertices=10)
    part("box", (0.5, 1.9, 0.08), at=(-length * 0.72, 0, 0.05), turn=(0, 0, 0), colour=body)
    for side in (-1, 1):
        part("box", (0.9, 0.5, 0.06), at=(length * 0.18, side * 0.7, -0.25),
             turn=(side * 25, 0, side * 20), colour=body)
    part("cone", (0.25, 0.12, 0.25), at=(-length * 0.25, 0, 0.55), colour=body, vertices=6)


def orca():
    part("sphere", (3.0, 0.9, 0.9), colour=ORCA_BLACK, segments=16, ring_count=8)
    part("sphere", (2.2, 0.7, 0.45), at=(0.35, 0, -0.25), colour=ORCA_WHITE, segments=16,
         ring_count=8)
    # The white patch behind the eye.
    for side in (-1, 1):
        part("sphere", (0.4, 0.1, 0.18), at=(1.0, side * 0.36, 0.12), colour=ORCA_WHITE,
             segments=8, ring_count=4)
        part("box", (0.55, 0.4, 0.06), at=(0.55, side * 0.55, -0.25), turn=(side * 30, 0, 0),
             colour=ORCA_BLACK)
    # The tall dorsal fin that names it.
    part("cone", (0.35, 0.12, 0.9), at=(-0.05, 0, 0.75), turn=(0, -12, 0), colour=ORCA_BLACK,
         vertices=6)
    part("cone", (0.6, 0.6, 1.0), at=(-1.7, 0, 0.0), turn=(0, -90, 0), colour=ORCA_BLACK,
         vertices=10)
    part("box", (0.35, 1.2, 0.06), at=(-2.2, 0, 0.0), colour=ORCA_BLACK)


def shark():
    part("sphere", (2.0, 0.45, 0.5), colour=SHARK, segments=14, ring_count=8)
    part("sphere", (1.5, 0.35, 0.25), at=(0.15, 0, -0.14), colour=SHARK_BELLY, segments=14,
         ring_count=6)
    part("cone", (0.45, 0.1, 0.5), at=(0.05, 0, 0.38), turn=(0, -20, 0), colour=SHARK,
         vertices=6)
    part("cone", (0.35, 0.35, 0.8), at=(-1.15, 0, 0.0), turn=(0, -90, 0), colour=SHARK,
         vertices=8)
    # The crescent tail, its upper lobe the longer.
    part("box", (0.15, 0.05, 0.7), at=(-1.55, 0, 0.2), turn=(0, -30, 0), colour=SHARK)
    part("box", (0.12, 0.05, 0.4), at=(-1.5, 0, -0.15), turn=(0, 30, 0), colour=SHARK)
    for side in (-1, 1):
        part("box", (0.4, 0.5, 0.04), at=(0.25, side * 0.35, -0.12), turn=(side * 20, 0, side * 30),
             colour=SHARK)


def dolphin():
    part("sphere", (1.6, 0.4, 0.42), colour=DOLPHIN, segments=14, ring_count=8)
    part("sphere", (1.2, 0.3, 0.2), at=(0.1, 0, -0.13), colour=WHALE_BELLY, segments=14,
         ring_count=6)
    # The beak, the hooked dorsal fin, the flukes.
    part("cone", (0.16, 0.14, 0.35), at=(0.9, 0, -0.04), turn=(0, 90, 0), colour=DOLPHIN,
         vertices=8)
    part("cone", (0.3, 0.08, 0.35), at=(-0.05, 0, 0.28), turn=(0, -30, 0), colour=DOLPHIN,
         vertices=6)
    part("cone", (0.3, 0.3, 0.6), at=(-0.9, 0, 0.0), turn=(0, -90, 0), colour=DOLPHIN,
         vertices=8)
    part("box", (0.18, 0.6, 0.04), at=(-1.2, 0, 0.0), colour=DOLPHIN)


def fish_school():
    """A small school: a few fish of two sizes, noses together."""
    spots = [(0, 0, 0, 1.0), (0.5, 0.6, 0.3, 0.8), (-0.4, -0.7, 0.2, 0.9), (0.2, -0.3, -0.6, 0.7),
             (-0.6, 0.4, -0.4, 0.75)]
    for x, y, z, s in spots:
        part("sphere", (0.6 * s, 0.16 * s, 0.26 * s), at=(x, y, z), colour=(0.55, 0.52, 0.2),
             segments=10, ring_count=6)
        part("cone", (0.24 * s, 0.05 * s, 0.24 * s), at=(x - 0.36 * s, y, z), turn=(0, 90, 0),
             colour=(0.45, 0.42, 0.15), vertices=4)


def diver():
    """A diver swimming face down: wetsuit, yellow tank on the back, mask, fins."""
    suit, tank, skin = (0.03, 0.03, 0.04), (0.75, 0.55, 0.05), (0.55, 0.38, 0.28)
    part("box", (0.7, 0.38, 0.25), at=(0, 0, 0), colour=suit)
    part("sphere", (0.24, 0.22, 0.24), at=(0.48, 0, 0.02), colour=skin, segments=10,
         ring_count=6)
    part("box", (0.06, 0.2, 0.09), at=(0.6, 0, 0.02), colour=(0.1, 0.3, 0.5))
    part("cylinder", (0.16, 0.16, 0.55), at=(0.02, 0, 0.2), turn=(0, 90, 0), colour=tank,
         vertices=10)
    for side in (-1, 1):
        part("box", (0.45, 0.1, 0.1), at=(0.45, side * 0.25, -0.02), turn=(0, 0, side * 20),
             colour=suit)
        part("box", (0.7, 0.13, 0.13), at=(-0.65, side * 0.1, 0), colour=suit)
        part("box", (0.35, 0.16, 0.02), at=(-1.15, side * 0.1, 0), colour=(0.05, 0.25, 0.6))


def octopus():
    part("sphere", (0.8, 0.8, 0.9), at=(0, 0, 0.55), colour=OCTOPUS, segments=12, ring_count=8)
    for side in (-1, 1):
        part("sphere", (0.14, 0.14, 0.14), at=(0.36, side * 0.15, 0.5), colour=CORAL_TIP,
             segments=8, ring_count=4)
    for i in range(8):
        angle = i * math.pi / 4
        part("cone", (0.14, 0.14, 0.9), at=(math.cos(angle) * 0.35, math.sin(angle) * 0.35, 0.1),
             turn=(math.degrees(math.sin(angle)) * 0.6, -math.degrees(math.cos(angle)) * 0.6, 0),
             colour=OCTOPUS, vertices=6)


def rock(seed, squash=0.6):
    obj = part("ico", (1, 1, squash), colour=ROCK, subdivisions=2)
    # Knock the sphere about so no two rocks are alike; darker where it is dented.
    state = seed
    obj.data.materials.append(material(ROCK_DARK))
    push = {}
    for v in obj.data.vertices:
        state = (state * 1103515245 + 12345) % (2 ** 31)
        push[v.index] = 0.75 + 0.5 * (state / 2 ** 31)
        v.co *= push[v.index]
    for polygon in obj.data.polygons:
        dented = sum(push[i] for i in polygon.vertices) / len(polygon.vertices) < 0.95
        polygon.material_index = 1 if dented else 0
    part("box", (1.4, 1.4, 0.02), at=(0, 0, -squash * 0.45), colour=ROCK_DARK)


def kelp():
    # A stalk that sways as it rises, with leaves off alternate sides.
    for i in range(8):
        z = i * 0.5
        sway = 0.15 * math.sin(i * 0.9)
        part("cylinder", (0.08, 0.08, 0.55), at=(sway, 0, z + 0.25), colour=KELP, vertices=6)
        side = 1 if i % 2 else -1
        part("box", (0.35, 0.04, 0.5), at=(sway + side * 0.2, 0, z + 0.4), turn=(0, side * 35, 0),
             colour=KELP_LIGHT)


def coral():
    # A branching fan: a trunk that forks twice, tips lighter.
    def branch(start, angle, length, depth):
        end = (start[0] + math.sin(angle) * length, 0, start[2] + math.cos(angle) * length)
        middle = ((start[0] + end[0]) / 2, 0, (start[2] + end[2]) / 2)
        width = 0.08 * (depth + 1)
        part("cylinder", (width, width, length), at=middle, turn=(0, math.degrees(angle), 0),
             colour=CORAL if depth else CORAL_TIP, vertices=6)
        if depth > 0:
            branch(end, angle - 0.5, length * 0.7, depth - 1)
            branch(end, angle + 0.5, length * 0.7, depth - 1)
        else:
            part("sphere", (0.12, 0.12, 0.12), at=end, colour=CORAL_TIP, segments=6, ring_count=4)

    branch((0, 0, 0), 0.0, 0.6, 3)


def brain_coral():
    obj = part("sphere", (1, 1, 0.7), colour=CORAL, segments=16, ring_count=8)
    obj.data.materials.append(material(CORAL_TIP))
    for v in obj.data.vertices:
        v.co *= 1.0 + 0.06 * math.sin(v.co.x * 18) * math.sin(v.co.y * 18)
    # The ridges in a lighter shade.
    for polygon in obj.data.polygons:
        polygon.material_index = polygon.index % 3 == 0


def buoy():
    # A marker buoy on its chain: a red float with a white band and a light on top.
    part("cylinder", (0.05, 0.05, 1.2), at=(0, 0, -0.6), colour=RUST, vertices=6)
    part("sphere", (0.8, 0.8, 0.9), at=(0, 0, 0.3), colour=BUOY_RED, segments=12, ring_count=8)
    part("cylinder", (0.82, 0.82, 0.15), at=(0, 0, 0.35), colour=WHITE, vertices=12)
    part("cone", (0.3, 0.3, 0.5), at=(0, 0, 0.95), colour=BUOY_RED, vertices=8)


def build(name, maker, axes, *args):
    reset()
    maker(*args)
    finish(name, axes)
    print("make-models: wrote", name)


os.makedirs(OUT, exist_ok=True)
for ship, maker in SHIPS.items():
    build(ship, maker, SHIP_AXES)
    build(ship + "_wreck", wreck, SHIP_AXES, maker)
build("blue_whale", whale, ANIMAL_AXES)
build("orca", orca, ANIMAL_AXES)
build("shark", shark, ANIMAL_AXES)
build("dolphin", dolphin, ANIMAL_AXES)
build("fish_school", fish_school, ANIMAL_AXES)
build("octopus", octopus, PROP_AXES)
build("diver", diver, ANIMAL_AXES)
build("rock_a", rock, PROP_AXES, 7, 0.6)
build("rock_b", rock, PROP_AXES, 19, 0.7)
build("kelp", kelp, PROP_AXES)
build("coral_fan", coral, PROP_AXES)
build("brain_coral", brain_coral, PROP_AXES)
build("buoy", buoy, PROP_AXES)
