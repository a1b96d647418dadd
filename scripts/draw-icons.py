#!/usr/bin/env python3
"""Draws the built-in icon pictures of Resources/Icons (64 by 64 pixels, RGBA PNG), and the status
item's icon sets, each packed as the archive the engine unpacks into the user's icon sets.

Each picture is a tinted tile with a simple glyph, drawn from distance functions so the edges are
smooth; run it again after changing a glyph. Needs only the standard library."""
import math, os, struct, sys, zipfile, zlib

SIZE = 64

def png(path, pixels, size=SIZE):
    raw = b''.join(b'\0' + bytes(row) for row in pixels)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

# Distance functions on the unit square (x right, y up), negative inside.
def rounded(cx, cy, hw, hh, r):
    return lambda x, y: math.hypot(max(abs(x - cx) - hw + r, 0), max(abs(y - cy) - hh + r, 0)) - r + min(max(abs(x - cx) - hw + r, abs(y - cy) - hh + r), 0)
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r
def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2
def segment(ax, ay, bx, by, w):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0, min(1, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - w / 2
    return d
def polygon(points):
    def d(x, y):
        inside, best = False, 1e9
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            best = min(best, segment(ax, ay, bx, by, 0)(x, y))
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return -best if inside else best
    return d
def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)
def cut(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))

def arrow(angle):
    c, s = math.cos(angle), math.sin(angle)
    rot = lambda px, py: (0.5 + px * c - py * s, 0.5 + px * s + py * c)
    return union(polygon([rot(0.28, 0), rot(0, 0.25), rot(0, -0.25)]), segment(*rot(-0.28, 0), *rot(0.02, 0), 0.14))

GLYPHS = {
    'Pushover': (0x249df1, circle(0.5, 0.5, 0.22)),
    'iTunesPlay': (0xe0457b, polygon([(0.36, 0.25), (0.36, 0.75), (0.75, 0.5)])),
    'iTunesPause': (0xe0457b, union(rounded(0.38, 0.5, 0.07, 0.24, 0.02), rounded(0.62, 0.5, 0.07, 0.24, 0.02))),
    'iTunesStop': (0xe0457b, rounded(0.5, 0.5, 0.21, 0.21, 0.03)),
    'iTunesNext': (0xe0457b, union(polygon([(0.25, 0.28), (0.25, 0.72), (0.52, 0.5)]), polygon([(0.5, 0.28), (0.5, 0.72), (0.77, 0.5)]))),
    'iTunesPrevious': (0xe0457b, union(polygon([(0.75, 0.28), (0.75, 0.72), (0.48, 0.5)]), polygon([(0.5, 0.28), (0.5, 0.72), (0.23, 0.5)]))),
    'ScreenSaver': (0x3b4a7a, cut(circle(0.5, 0.5, 0.24), circle(0.6, 0.58, 0.2))),
    'multiaction': (0x7a7a7a, union(rounded(0.5, 0.7, 0.25, 0.06, 0.03), rounded(0.5, 0.5, 0.25, 0.06, 0.03), rounded(0.5, 0.3, 0.25, 0.06, 0.03))),
    'Close': (0xd9453b, union(segment(0.32, 0.32, 0.68, 0.68, 0.12), segment(0.32, 0.68, 0.68, 0.32, 0.12))),
    'Stop': (0xd9453b, rounded(0.5, 0.5, 0.2, 0.2, 0.02)),
    'ForceQuit': (0xb02020, union(segment(0.5, 0.3, 0.5, 0.56, 0.12), circle(0.5, 0.71, 0.07))),
    'PaletteBadge': (0x555555, union(rounded(0.5, 0.66, 0.24, 0.06, 0.03), rounded(0.5, 0.5, 0.24, 0.06, 0.03), rounded(0.5, 0.34, 0.24, 0.06, 0.03))),
    'VolumeFull': (0x4a6fa5, union(polygon([(0.2, 0.4), (0.32, 0.4), (0.46, 0.27), (0.46, 0.73), (0.32, 0.6), (0.2, 0.6)]), cut(ring(0.46, 0.5, 0.14, 0.06), polygon([(0.46, 0.5), (0.2, 0.9), (0.2, 0.1)])), cut(ring(0.46, 0.5, 0.26, 0.06), polygon([(0.46, 0.5), (0.2, 0.95), (0.2, 0.05)])))),
    'VolumeLow': (0x4a6fa5, union(polygon([(0.2, 0.4), (0.32, 0.4), (0.46, 0.27), (0.46, 0.73), (0.32, 0.6), (0.2, 0.6)]), cut(ring(0.46, 0.5, 0.14, 0.06), polygon([(0.46, 0.5), (0.2, 0.9), (0.2, 0.1)])))),
    'VolumeOff': (0x4a6fa5, union(polygon([(0.2, 0.4), (0.32, 0.4), (0.46, 0.27), (0.46, 0.73), (0.32, 0.6), (0.2, 0.6)]), segment(0.58, 0.4, 0.78, 0.6, 0.06), segment(0.58, 0.6, 0.78, 0.4, 0.06))),
    'ExecuteShellScript': (0x2b2b2b, union(segment(0.26, 0.66, 0.42, 0.5, 0.08), segment(0.26, 0.34, 0.42, 0.5, 0.08), segment(0.5, 0.32, 0.74, 0.32, 0.08))),
    'SelectMenuItem': (0x5a8dd6, union(rounded(0.5, 0.72, 0.26, 0.05, 0.02), rounded(0.5, 0.5, 0.26, 0.08, 0.02), rounded(0.5, 0.28, 0.26, 0.05, 0.02))),
    'PlusSign': (0x3a9b48, union(segment(0.5, 0.28, 0.5, 0.72, 0.12), segment(0.28, 0.5, 0.72, 0.5, 0.12))),
    'MinusSign': (0xd9453b, segment(0.28, 0.5, 0.72, 0.5, 0.12)),
    'Image': (0x3f8fc9, union(polygon([(0.22, 0.28), (0.45, 0.58), (0.58, 0.42), (0.78, 0.28)]), circle(0.66, 0.68, 0.08))),
    'ClipboardIcon': (0xa0744a, cut(rounded(0.5, 0.46, 0.22, 0.28, 0.04), rounded(0.5, 0.44, 0.15, 0.2, 0.02))),
    'MIDI': (0x6a4aa5, cut(circle(0.5, 0.5, 0.28), union(circle(0.5, 0.5, 0.22), circle(0.5, 0.5, 0.0)))),
    'USBDevice': (0x555555, union(segment(0.5, 0.22, 0.5, 0.74, 0.06), polygon([(0.4, 0.72), (0.6, 0.72), (0.5, 0.84)]), segment(0.5, 0.4, 0.34, 0.52, 0.06), segment(0.5, 0.5, 0.66, 0.6, 0.06), circle(0.5, 0.2, 0.07))),
    'HID': (0x607d8b, cut(rounded(0.5, 0.5, 0.28, 0.18, 0.06), union(circle(0.36, 0.5, 0.05), circle(0.64, 0.5, 0.05)))),
    'Window': (0x607d8b, cut(rounded(0.5, 0.5, 0.28, 0.24, 0.04), rounded(0.5, 0.45, 0.24, 0.16, 0.01))),
    'Calculator': (0x8a8a8a, cut(rounded(0.5, 0.5, 0.22, 0.3, 0.04), union(rounded(0.5, 0.66, 0.16, 0.07, 0.01), *[rounded(0.39 + 0.11 * (i % 3), 0.48 - 0.11 * (i // 3), 0.04, 0.04, 0.01) for i in range(6)]))),
    'Next': (0x4a7fd6, arrow(0)),
    'Previous': (0x4a7fd6, arrow(math.pi)),
    'Up': (0x4a7fd6, arrow(math.pi / 2)),
    'Down': (0x4a7fd6, arrow(-math.pi / 2)),
    'RecordingBackground': (0x303030, circle(0.5, 0.5, 0.0)),
    'Record': (0xd9453b, circle(0.5, 0.5, 0.2)),
    'PressButton': (0x4a7fd6, cut(rounded(0.5, 0.5, 0.28, 0.14, 0.07), rounded(0.5, 0.5, 0.22, 0.08, 0.05))),
    'RecordQuickMacro': (0xd9453b, union(circle(0.4, 0.5, 0.15), polygon([(0.6, 0.36), (0.6, 0.64), (0.8, 0.5)]))),
    'TypedString': (0x5a5a5a, union(*[rounded(0.27 + 0.15 * i, 0.5, 0.055, 0.055, 0.015) for i in range(4)])),
    'TimeClock': (0x4a6fa5, union(ring(0.5, 0.5, 0.26, 0.06), segment(0.5, 0.5, 0.5, 0.68, 0.06), segment(0.5, 0.5, 0.64, 0.5, 0.06))),
    'Fast User Switch': (0x607d8b, union(circle(0.5, 0.62, 0.11), cut(circle(0.5, 0.24, 0.22), rounded(0.5, 0.12, 0.3, 0.12, 0)))),
    'Quavrel': (0x3d5a80, union(ring(0.46, 0.54, 0.2, 0.09), segment(0.58, 0.42, 0.74, 0.24, 0.1))),
}

def draw(colour, glyph):
    r, g, b = colour >> 16 & 255, colour >> 8 & 255, colour & 255
    tile = rounded(0.5, 0.5, 0.46, 0.46, 0.12)
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            x, y = (px + 0.5) / SIZE, 1 - (py + 0.5) / SIZE
            aa = 1.0 / SIZE
            t = max(0.0, min(1.0, 0.5 - tile(x, y) / aa))
            m = max(0.0, min(1.0, 0.5 - glyph(x, y) / aa))
            # White glyph on the tinted tile.
            cr = r + (255 - r) * m
            cg = g + (255 - g) * m
            cb = b + (255 - b) * m
            row += [round(cr), round(cg), round(cb), round(255 * t)]
        rows.append(row)
    return rows

# The status item's icon sets, 16 by 16 pixels each. A template set is black shapes on
# transparency, which the engine draws in the panel's text colour; the others carry their colours.
# Frame 0 is the resting icon, the frames after it the animation shown while macros run.
# The designer's four sets share the name "Orbit": a ring with a moon (the rotating one is the
# default); then "Classic", the product's tile, and "Command", a prompt.
STATUS_SIZE = 16

def layers(*parts):
    """Paints (shape, colour) pairs in order; a colour of None is a template's black."""
    rows = []
    for py in range(STATUS_SIZE):
        row = []
        for px in range(STATUS_SIZE):
            x, y = (px + 0.5) / STATUS_SIZE, 1 - (py + 0.5) / STATUS_SIZE
            r = g = b = a = 0.0
            for shape, colour in parts:
                m = max(0.0, min(1.0, 0.5 - shape(x, y) * STATUS_SIZE))
                cr, cg, cb = (0, 0, 0) if colour is None else (colour >> 16 & 255, colour >> 8 & 255, colour & 255)
                # Source over, on straight (not premultiplied) colours.
                na = m + a * (1 - m)
                if na > 0:
                    r, g, b = ((new * m + old * a * (1 - m)) / na for old, new in ((r, cr), (g, cg), (b, cb)))
                a = na
            row += [round(r), round(g), round(b), round(255 * a)]
        rows.append(row)
    return rows

def moon_centre(angle, radius):
    return 0.5 + radius * math.sin(angle), 0.5 + radius * math.cos(angle)

def moon_at(angle, radius, size):
    return circle(*moon_centre(angle, radius), size)

def turns(count):
    """The angles of the animation frames: once round, starting one step past the top."""
    return [2 * math.pi * i / count for i in range(1, count + 1)]

# The plain set: a ring round a centre; while macros run the centre swells and settles.
def orbit_plain(swell):
    return layers((union(ring(0.5, 0.5, 0.31, 0.08), circle(0.5, 0.5, 0.09 + swell)), None))

# The rotating set: a small moon goes once round the ring.
def orbit_rotate(angle):
    return layers((union(ring(0.5, 0.5, 0.31, 0.08), circle(0.5, 0.5, 0.09), moon_at(angle, 0.31, 0.13)), None))

# The louder set: the rotating set in colour, with a heavier ring and a bigger moon.
def orbit_louder(angle):
    return layers((union(ring(0.5, 0.5, 0.29, 0.13), circle(0.5, 0.5, 0.1)), 0x3d5a80),
                  (moon_at(angle, 0.29, 0.16), 0xf2a541))

# The clear set: outlines only, the moon hollow.
def orbit_clear(angle):
    moon = moon_at(angle, 0.31, 0.14)
    return layers((union(cut(ring(0.5, 0.5, 0.31, 0.06), moon), ring(*moon_centre(angle, 0.31), 0.11, 0.06)), None))

# The classic set: the product's tile, its glyph turning while macros run.
def classic(angle):
    c, s = math.cos(angle), math.sin(angle)
    rot = lambda px, py: (0.5 + (px - 0.5) * c - (py - 0.5) * s, 0.5 + (px - 0.5) * s + (py - 0.5) * c)
    glyph = union(ring(*rot(0.46, 0.54), 0.2, 0.12), segment(*rot(0.58, 0.42), *rot(0.76, 0.22), 0.14))
    return layers((rounded(0.5, 0.5, 0.47, 0.47, 0.14), 0x3d5a80), (glyph, 0xffffff))

# The command set: a prompt; while macros run, a cursor steps along the line after it.
def command(step):
    chevron = union(segment(0.14, 0.74, 0.4, 0.5, 0.12), segment(0.14, 0.26, 0.4, 0.5, 0.12))
    if step is None:
        return layers((union(chevron, segment(0.52, 0.24, 0.86, 0.24, 0.12)), None))
    x = 0.58 + 0.1 * step
    return layers((union(chevron, rounded(x, 0.3, 0.05, 0.14, 0.01)), None))

STATUS_SETS = [
    ('Orbit', True, [orbit_plain(0)] + [orbit_plain(d) for d in (0.03, 0.06, 0.09, 0.06, 0.03)]),
    ('Orbit Rotate', True, [orbit_rotate(0)] + [orbit_rotate(a) for a in turns(8)]),
    ('Orbit Louder', False, [orbit_louder(0)] + [orbit_louder(a) for a in turns(8)]),
    ('Orbit Clear', True, [orbit_clear(0)] + [orbit_clear(a) for a in turns(8)]),
    ('Classic', False, [classic(0)] + [classic(-a) for a in turns(8)]),
    ('Command', True, [command(None)] + [command(i) for i in range(4)]),
]

def status_set(folder, name, template, frames):
    suffix = 'Template.png' if template else '.png'
    names = ['StatusItem' + suffix] + ['StatusItem%d%s' % (i, suffix) for i in range(1, len(frames))]
    archive = os.path.join(folder, name + 'StatusMenuIcon.zip')
    scratch = archive + '.frame'
    # A fixed date keeps the archive the same byte for byte when nothing was redrawn.
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo(name + '/', (2026, 1, 1, 0, 0, 0)), b'')
        for file, pixels in zip(names, frames):
            png(scratch, pixels, STATUS_SIZE)
            with open(scratch, 'rb') as f:
                z.writestr(zipfile.ZipInfo(name + '/' + file, (2026, 1, 1, 0, 0, 0)), f.read(), zipfile.ZIP_DEFLATED)
    os.remove(scratch)

def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'Resources', 'Icons')
    for name, (colour, glyph) in GLYPHS.items():
        png(os.path.join(folder, name + '.png'), draw(colour, glyph))
    for name, template, frames in STATUS_SETS:
        status_set(folder, name, template, frames)

main()
