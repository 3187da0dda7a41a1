#!/usr/bin/python3
"""Draws every picture of the ZEVA suite.

Run from the repository root:  /usr/bin/python3 resources/art/draw.py

Needs Debian's python3-pil, fonts-nanum and fonts-noto-cjk (the card dialog
carries Chinese words that Nanum does not cover).  The output is the same on
every run; it is committed, so a build never runs this script.

Outputs (see resources/art/README.md for the full table):
  resources/bitmaps/<program>/<id>_<role>.bmp   bitmaps of the .rc scripts
  resources/skin/<name>.bmp                     frame skin, loaded at run time
  resources/icons/*.ico                         16/32/48 icons
  resources/Image/adv.jpg                       the ad popup's picture
  resources/logo.html, resources/logo.png       the player's logo page
"""

import math
import os
import random
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RES = os.path.join(ROOT, "resources")

NANUM = "/usr/share/fonts/truetype/nanum/"
NOTO = "/usr/share/fonts/opentype/noto/"

# ---------------------------------------------------------------------------
# Palette.  The tree colours are the ones the channel tree paints with; the
# rest is chosen to sit with them.

ACCENT = (5, 153, 201)          # selected channel text in the tree
ACCENT_DARK = (3, 104, 150)
ACCENT_LIGHT = (64, 186, 232)
TREE_TEXT = (205, 205, 205)
GROUP_ROW = (53, 53, 53)
ROW_FRAME = (69, 69, 69)        # also the client area's frame lines
DIALOG_BODY = (242, 242, 242)   # body of the pop-up dialogs
UPDATER_BODY = (220, 220, 220)  # client area of the updater window
LINK = (48, 96, 129)
MASK = (255, 0, 255)            # transparent colour of the tree glyphs

# Caption band of the skinned frame (rows 2 .. 25 run from TOP to BOTTOM).
CAP_OUTLINE = (10, 12, 16)
CAP_HILITE = (74, 81, 96)
CAP_TOP = (50, 55, 66)
CAP_BOTTOM = (27, 30, 37)
CAP_SHADOW = (14, 16, 20)
FRAME_MID = (38, 42, 51)

CAPTION_HEIGHT = 28             # height of UL_N; the frame's caption value is 24
CAPTION_BUTTON = 21             # caption buttons are 21 x 21 at y = 2


def font(name, size, index=0):
    path = NOTO + name if name.endswith(".ttc") else NANUM + name
    return ImageFont.truetype(path, size, index=index)


def f_bold(size):
    return font("NanumGothicBold.ttf", size)


def f_regular(size):
    return font("NanumGothic.ttf", size)


def f_square(size):
    return font("NanumSquareB.ttf", size)


def f_chinese_bold(size):
    return font("NotoSansCJK-Bold.ttc", size, index=2)  # Simplified Chinese


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


def vgradient(w, h, top, bottom):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w - 1, y)], fill=mix(top, bottom, y / max(1, h - 1)))
    return img


# ---------------------------------------------------------------------------
# Shapes are drawn as masks at four times the size and reduced with a box
# filter, which gives exact coverage antialiasing; the colour is then laid on
# the 1x picture, so backgrounds keep their exact pixel values.

SS = 4


def ss_mask(w, h, paint):
    m = Image.new("L", (w * SS, h * SS), 0)
    paint(ImageDraw.Draw(m), SS)
    return m.resize((w, h), Image.BOX)


def fill_mask(img, mask, colour, offset=(0, 0)):
    layer = Image.new("RGB", mask.size, colour)
    img.paste(layer, offset, mask)


def rounded_mask(w, h, radius, inset=0.0):
    def paint(d, s):
        d.rounded_rectangle(
            [inset * s, inset * s, (w - inset) * s - 1, (h - inset) * s - 1],
            radius=radius * s, fill=255)
    return ss_mask(w, h, paint)


def text_ink(text, fnt):
    """Ink of a text as a mask, cropped to the pixels the text covers."""
    left, top, right, bottom = fnt.getbbox(text)
    m = Image.new("L", (right - left + 4, bottom - top + 4), 0)
    ImageDraw.Draw(m).text((2 - left, 2 - top), text, font=fnt, fill=255)
    box = m.getbbox()
    return m.crop(box) if box else m


def put_text(img, text, fnt, colour, box, align="center", shadow=None, dx=0, dy=0):
    """Draws text centred (by its ink) in box = (x0, y0, x1, y1)."""
    ink = text_ink(text, fnt)
    x0, y0, x1, y1 = box
    if align == "center":
        x = x0 + (x1 - x0 - ink.width) // 2
    else:
        x = x0
    y = y0 + (y1 - y0 - ink.height + 1) // 2
    x += dx
    y += dy
    if shadow:
        fill_mask(img, ink, shadow, (x, y + 1))
    fill_mask(img, ink, colour, (x, y))
    return x, y, ink.width, ink.height


# ---------------------------------------------------------------------------
# Output helpers.

WRITTEN = []


def save_bmp(img, rel):
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.convert("RGB").save(path, "BMP")
    WRITTEN.append((rel, img.size))


def save_png(img, rel):
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, "PNG", optimize=True)
    WRITTEN.append((rel, img.size))


def save_jpg(img, rel):
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.convert("RGB").save(path, "JPEG", quality=90, optimize=True, subsampling=0)
    WRITTEN.append((rel, img.size))


def save_ico(images, rel):
    """Writes an icon with one 32-bit DIB entry per picture (BGRA, AND mask).

    DIB entries rather than PNG ones: every Windows version and Wine reads
    them, and windres copies them unchanged."""
    entries = []
    for im in images:
        im = im.convert("RGBA")
        w, h = im.size
        px = im.load()
        xor = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b, a = px[x, y]
                xor += bytes((b, g, r, a))
        row = ((w + 31) // 32) * 4
        andm = bytearray()
        for y in range(h - 1, -1, -1):
            bits = bytearray(row)
            for x in range(w):
                if px[x, y][3] < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            andm += bits
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0,
                             len(xor) + len(andm), 0, 0, 0, 0)
        entries.append((w, h, header + bytes(xor) + bytes(andm)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for w, h, data in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, _, data in entries:
        out += data
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out)
    WRITTEN.append((rel, "+".join("%d" % im.size[0] for im in images)))


# ---------------------------------------------------------------------------
# Skinned frame.

def caption_row_colour(y):
    if y == 0:
        return CAP_OUTLINE
    if y == 1:
        return CAP_HILITE
    if y >= CAPTION_HEIGHT - 2:
        return CAP_SHADOW
    return mix(CAP_TOP, CAP_BOTTOM, (y - 2) / (CAPTION_HEIGHT - 5))


def caption_band(w):
    img = Image.new("RGB", (w, CAPTION_HEIGHT))
    d = ImageDraw.Draw(img)
    for y in range(CAPTION_HEIGHT):
        d.line([(0, y), (w - 1, y)], fill=caption_row_colour(y))
    return img


def arc_arrow(d, s, cx, cy, r, a0, a1, width, head):
    """A circular arrow: an arc from angle a0 to a1 (degrees, clockwise from
    3 o'clock, as PIL counts them) with an arrowhead at a1 pointing on."""
    d.arc([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], a0, a1, fill=255,
          width=int(round(width * s)))
    a = math.radians(a1)
    rm = r - width / 2.0
    ex, ey = cx + rm * math.cos(a), cy + rm * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)      # direction of travel
    nx, ny = math.cos(a), math.sin(a)       # outward normal
    tip = (ex + tx * head * 1.1, ey + ty * head * 1.1)
    b1 = (ex - tx * head * 0.25 + nx * head, ey - ty * head * 0.25 + ny * head)
    b2 = (ex - tx * head * 0.25 - nx * head, ey - ty * head * 0.25 - ny * head)
    d.polygon([(p[0] * s, p[1] * s) for p in (tip, b1, b2)], fill=255)


def brand_mark(size, kind="tv"):
    """The ZEVA mark: a blue rounded tile with a white screen and a play
    triangle (kind "tv"), circular arrows (kind "update") or a check mark
    (kind "done").  Returns an RGBA picture."""
    s = size
    tile = vgradient(s, s, ACCENT_LIGHT, ACCENT_DARK).convert("RGBA")
    if kind == "ad":
        tile = vgradient(s, s, (255, 170, 60), (230, 90, 20)).convert("RGBA")
    if kind == "done":
        tile = vgradient(s, s, (92, 200, 110), (28, 140, 64)).convert("RGBA")
    r = max(2, s * 0.22)
    tile.putalpha(rounded_mask(s, s, r))

    def glyph(d, k):
        u = s * k / 32.0   # design grid of 32 units
        if kind == "tv":
            # screen outline with a play triangle inside
            d.rounded_rectangle([5 * u, 7 * u, 27 * u, 23 * u], radius=2.5 * u,
                                outline=255, width=int(max(k, 2.4 * u)))
            d.polygon([(13.5 * u, 11 * u), (13.5 * u, 19 * u), (20.5 * u, 15 * u)], fill=255)
            d.rectangle([11 * u, 25 * u, 21 * u, 27 * u], fill=255)
        elif kind == "update":
            arc_arrow(d, u, 16, 16.5, 10.5, 20, 290, 3.4, 5.0)
        elif kind == "done":
            d.line([(8 * u, 16.5 * u), (13.5 * u, 22 * u), (24 * u, 10 * u)], fill=255,
                   width=int(4 * u), joint="curve")
        elif kind == "ad":
            # a five-pointed star
            pts = []
            for i in range(10):
                a = -math.pi / 2 + i * math.pi / 5
                rr = 11 * u if i % 2 == 0 else 4.6 * u
                pts.append((16 * u + rr * math.cos(a), 16.8 * u + rr * math.sin(a)))
            d.polygon(pts, fill=255)

    m = ss_mask(s, s, glyph)
    white = Image.new("RGBA", (s, s), (255, 255, 255, 255))
    out = tile.copy()
    out.paste(white, (0, 0), Image.composite(m, Image.new("L", (s, s), 0), tile.getchannel("A")))
    return out


def left_cap(words, width, mark_kind):
    img = caption_band(width)
    d = ImageDraw.Draw(img)
    d.point([(0, y) for y in range(CAPTION_HEIGHT)], fill=CAP_OUTLINE)
    mark = brand_mark(20, mark_kind)
    img.paste(mark, (5, 3), mark)
    x, y, w, h = put_text(img, "ZEVA", f_square(16), (255, 255, 255), (32, 3, 200, 24),
                          align="left")
    x2 = x + w + 8
    # a thin accent bar between the word mark and the product name
    d.line([(x2, 9), (x2, 18)], fill=ACCENT)
    put_text(img, words, f_bold(12), (176, 186, 202), (x2 + 8, 3, 200, 24), align="left")
    return img


def right_cap():
    img = caption_band(5)
    d = ImageDraw.Draw(img)
    d.point([(4, y) for y in range(CAPTION_HEIGHT)], fill=CAP_OUTLINE)
    return img


def glyph_mask(kind):
    """Caption glyphs on a 21 x 21 grid, drawn in sub-pixel units."""

    def paint(d, s):
        def P(x, y):
            return (x * s, y * s)

        def L(pts, w):
            d.line([P(*p) for p in pts], fill=255, width=int(round(w * s)), joint="curve")

        if kind == "MIN":
            d.rectangle([6 * s, 13 * s, 15 * s - 1, 15 * s - 1], fill=255)
        elif kind == "MAX":
            d.rectangle([6 * s, 6 * s, 15 * s - 1, 15 * s - 1], fill=255)
            d.rectangle([7 * s, 8 * s, 14 * s - 1, 14 * s - 1], fill=0)
        elif kind == "NOM":
            d.rectangle([8 * s, 5 * s, 16 * s - 1, 13 * s - 1], fill=255)
            d.rectangle([9 * s, 7 * s, 15 * s - 1, 12 * s - 1], fill=0)
            d.rectangle([5 * s, 8 * s, 13 * s - 1, 16 * s - 1], fill=0)
            d.rectangle([5 * s, 8 * s, 13 * s - 1, 16 * s - 1], fill=255)
            d.rectangle([6 * s, 10 * s, 12 * s - 1, 15 * s - 1], fill=0)
        elif kind == "CLS":
            L([(6.5, 6.5), (14.5, 14.5)], 1.7)
            L([(14.5, 6.5), (6.5, 14.5)], 1.7)
        elif kind == "HOME":
            d.polygon([P(10.5, 4.5), P(17, 10.5), P(4, 10.5)], fill=255)
            d.rectangle([6 * s, 10 * s, 15 * s - 1, 16 * s - 1], fill=255)
            d.rectangle([9.3 * s, 12 * s, 11.7 * s - 1, 16 * s - 1], fill=0)
        elif kind == "FEEDBACK":
            d.rounded_rectangle([4 * s, 5 * s, 17 * s - 1, 14 * s - 1], radius=2.5 * s, fill=255)
            d.polygon([P(7, 13), P(7, 17.5), P(11.5, 13)], fill=255)
            for cx in (7.5, 10.5, 13.5):
                d.ellipse([(cx - 1) * s, 8.5 * s, (cx + 1) * s, 10.5 * s], fill=0)
        elif kind == "AUTO":
            arc_arrow(d, s, 10.5, 10.5, 6.0, 20, 292, 1.8, 3.0)
        elif kind in ("TOP", "NOMAL"):
            # a push pin: head, collar, point
            d.rounded_rectangle([7 * s, 4 * s, 14 * s - 1, 6 * s - 1], radius=0.8 * s, fill=255)
            d.rectangle([8.3 * s, 6 * s, 12.7 * s - 1, 10 * s - 1], fill=255)
            d.polygon([P(6, 11.8), P(15, 11.8), P(13, 9.8), P(8, 9.8)], fill=255)
            d.rectangle([6 * s, 11.8 * s, 15 * s - 1, 12.8 * s - 1], fill=255)
            d.polygon([P(10, 12.8), P(11, 12.8), P(10.5, 17.5)], fill=255)
            if kind == "TOP":
                d.rectangle([9.6 * s, 6.8 * s, 11.4 * s - 1, 9.6 * s - 1], fill=0)

    return ss_mask(CAPTION_BUTTON, CAPTION_BUTTON, paint)


def caption_button(kind, state):
    """state 1 normal, 2 hover, 3 pressed; painted over the caption band
    rows 2 .. 22 so that the normal face is seamless with UL_N."""
    n = CAPTION_BUTTON
    img = caption_band(n).crop((0, 2, n, 2 + n))
    glyph = glyph_mask(kind)
    colour = (196, 202, 214)
    if kind == "NOMAL":
        colour = ACCENT_LIGHT
    off = (0, 0)
    if state in (2, 3):
        if kind == "CLS":
            face_top, face_bottom = ((232, 84, 72), (196, 46, 40)) if state == 2 else \
                ((150, 30, 28), (124, 24, 22))
        else:
            face_top, face_bottom = ((86, 96, 116), (64, 72, 88)) if state == 2 else \
                ((16, 18, 24), (22, 25, 32))
        face = vgradient(n, n, face_top, face_bottom)
        mask = rounded_mask(n, n, 3, inset=0.5)
        img.paste(face, (0, 0), mask)
        if state == 2:
            # a one-pixel light rim at the top edge of the hover face
            rim = ss_mask(n, n, lambda d, s: d.rounded_rectangle(
                [0.5 * s, 0.5 * s, (n - 0.5) * s - 1, (n - 0.5) * s - 1],
                radius=3 * s, outline=255, width=s))
            top_only = Image.new("L", (n, n), 0)
            top_only.paste(rim.crop((0, 0, n, 3)), (0, 0))
            lighten_col = lighten(face_top, 0.25) if kind != "CLS" else (246, 130, 120)
            fill_mask(img, top_only, lighten_col)
        else:
            rim = ss_mask(n, n, lambda d, s: d.rounded_rectangle(
                [0.5 * s, 0.5 * s, (n - 0.5) * s - 1, (n - 0.5) * s - 1],
                radius=3 * s, outline=255, width=s))
            fill_mask(img, rim, (6, 7, 10))
            off = (1, 1)
        colour = (255, 255, 255) if kind != "NOMAL" else lighten(ACCENT_LIGHT, 0.3)
    g = Image.new("L", (n, n), 0)
    g.paste(glyph, off)
    fill_mask(img, g, colour)
    return img


def separator():
    img = caption_band(2).crop((0, 2, 2, 2 + CAPTION_BUTTON))
    px = img.load()
    for y in range(CAPTION_BUTTON):
        # fade in and out at the ends of the groove
        t = min(1.0, min(y, CAPTION_BUTTON - 1 - y) / 4.0)
        base = caption_row_colour(y + 2)
        px[0, y] = mix(base, (12, 13, 17), 0.8 * t)
        px[1, y] = mix(base, (82, 90, 106), 0.8 * t)
    return img


def border_tile(w, h, vertical):
    """dd (vertical borders) and BB (bottom border): outline, two mid rows,
    outline, so the same picture serves both sides of the window."""
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    cols = [CAP_OUTLINE, FRAME_MID, FRAME_MID, CAP_OUTLINE]
    for i, c in enumerate(cols):
        if vertical:
            d.line([(i, 0), (i, h - 1)], fill=c)
        else:
            d.line([(0, i), (w - 1, i)], fill=c)
    return img


def draw_skin():
    save_bmp(caption_band(16), "skin/UL_N.bmp")
    save_bmp(left_cap("인터넷 TV", 180, "tv"), "skin/C2_N.bmp")
    save_bmp(left_cap("자동업데이트", 190, "update"), "skin/CA_N.bmp")
    save_bmp(right_cap(), "skin/C1_N.bmp")
    save_bmp(border_tile(4, 16, True), "skin/dd.bmp")
    save_bmp(border_tile(4, 4, False), "skin/BB.bmp")
    save_bmp(separator(), "skin/BTN_SEP.bmp")
    for kind in ("MIN", "MAX", "NOM", "CLS", "TOP", "NOMAL", "HOME", "FEEDBACK", "AUTO"):
        for state in (1, 2, 3):
            save_bmp(caption_button(kind, state), "skin/BTN_%s%d.bmp" % (kind, state))


# ---------------------------------------------------------------------------
# Pop-up dialogs: navy title band with the dialog's word, accent line, light
# body.  The close button (146/147/148) sits on the band at (275, 2).

BAND_HEIGHT = 25
BAND_TOP = (52, 60, 76)
BAND_BOTTOM = (30, 35, 46)


def band_row_colour(y):
    if y == 0:
        return lighten(BAND_TOP, 0.12)
    return mix(BAND_TOP, BAND_BOTTOM, (y - 1) / (BAND_HEIGHT - 2))


def dialog_background(w, h, title, title_font):
    img = Image.new("RGB", (w, h), DIALOG_BODY)
    d = ImageDraw.Draw(img)
    for y in range(BAND_HEIGHT):
        d.line([(0, y), (w - 1, y)], fill=band_row_colour(y))
    d.line([(0, BAND_HEIGHT), (w - 1, BAND_HEIGHT)], fill=ACCENT)
    d.line([(0, BAND_HEIGHT + 1), (w - 1, BAND_HEIGHT + 1)], fill=ACCENT_DARK)
    d.line([(0, BAND_HEIGHT + 2), (w - 1, BAND_HEIGHT + 2)], fill=(226, 228, 232))
    mark = brand_mark(17)
    img.paste(mark, (7, 4), mark)
    put_text(img, title, title_font, (255, 255, 255), (31, 0, w, BAND_HEIGHT), align="left")
    # the bottom edge of the body: a faint rule, so the outline the dialog
    # paints has something to rest against
    d.line([(0, h - 1), (w - 1, h - 1)], fill=(232, 232, 232))
    return img


def dialog_close(state):
    n = 21
    img = Image.new("RGB", (n, n))
    d = ImageDraw.Draw(img)
    for y in range(n):
        d.line([(0, y), (n - 1, y)], fill=band_row_colour(y + 2))
    # below the band the button lies over the accent line
    for y in range(n):
        if y + 2 == BAND_HEIGHT:
            d.line([(0, y), (n - 1, y)], fill=ACCENT)
        elif y + 2 == BAND_HEIGHT + 1:
            d.line([(0, y), (n - 1, y)], fill=ACCENT_DARK)
    off = (0, 0)
    colour = (206, 212, 222)
    if state in ("hover", "pressed"):
        top, bottom = ((232, 84, 72), (200, 50, 42)) if state == "hover" else \
            ((150, 32, 28), (126, 24, 22))
        face = vgradient(n, n, top, bottom)
        img.paste(face, (0, 0), rounded_mask(n, n, 3, inset=1.5))
        colour = (255, 255, 255)
        if state == "pressed":
            off = (1, 1)
    g = Image.new("L", (n, n), 0)
    g.paste(glyph_mask("CLS"), off)
    fill_mask(img, g, colour)
    return img


def push_button(w, h, text, fnt, style, state, ground):
    """A rounded push button face on the colour 'ground'.
    style "primary" (blue, white text) or "secondary" (light, dark text);
    state "normal", "hover" or "pressed" (darker, text moved 1 px)."""
    img = Image.new("RGB", (w, h), ground)
    if style == "primary":
        faces = {"normal": ((40, 158, 214), (10, 116, 178), (6, 88, 140)),
                 "hover": ((78, 186, 238), (30, 144, 206), (10, 104, 160)),
                 "pressed": ((8, 96, 150), (6, 80, 128), (4, 62, 100))}
        text_colour, text_shadow = (255, 255, 255), None
    else:
        faces = {"normal": ((255, 255, 255), (226, 228, 232), (150, 156, 166)),
                 "hover": ((255, 255, 255), (240, 244, 250), (110, 150, 190)),
                 "pressed": ((204, 208, 214), (218, 221, 226), (120, 126, 136))}
        text_colour, text_shadow = (40, 44, 52), None
    top, bottom, edge = faces[state]
    radius = 3
    outline = rounded_mask(w, h, radius, inset=0.5)
    img.paste(Image.new("RGB", (w, h), edge), (0, 0), outline)
    inner = rounded_mask(w, h, radius - 1, inset=1.5)
    img.paste(vgradient(w, h, top, bottom), (0, 0), inner)
    if state != "pressed":
        # glossy top line inside the edge
        d = ImageDraw.Draw(img)
        d.line([(3, 2), (w - 4, 2)], fill=lighten(top, 0.35 if style == "primary" else 0.0))
    else:
        d = ImageDraw.Draw(img)
        d.line([(3, 2), (w - 4, 2)], fill=darken(top, 0.15))
    shadow = None
    dx = dy = 1 if state == "pressed" else 0
    put_text(img, text, fnt, text_colour, (0, 0, w, h), shadow=shadow, dx=dx, dy=dy)
    return img


def arrow_button(direction, state):
    """6 x 9 tabs on the splitter that hide (points right) and show (points
    left) the channel list."""
    w, h = 6, 9
    img = Image.new("RGB", (w, h), SPLIT_MID)
    face = {"normal": (62, 66, 76), "hover": ACCENT, "pressed": ACCENT_DARK}[state]
    arrow = {"normal": (196, 200, 208), "hover": (255, 255, 255),
             "pressed": (214, 236, 248)}[state]
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], fill=face)
    corner = mix(face, SPLIT_MID, 0.6)
    for p in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        d.point(p, fill=corner)
    dy = 1 if state == "pressed" else 0
    if direction == "right":
        cols = [(2, 2, 6), (3, 3, 5), (4, 4, 4)]
    else:
        cols = [(3, 2, 6), (2, 3, 5), (1, 4, 4)]
    if state == "pressed":
        cols = [(x + 1, a, b) for x, a, b in cols]
    for x, a, b in cols:
        d.line([(x, a + dy), (x, b + dy)], fill=arrow)
    return img


# ---------------------------------------------------------------------------
# Client main window: tree, splitter, player strip.

SPLIT_EDGE = (22, 23, 27)
SPLIT_LIGHT = (48, 50, 57)
SPLIT_MID = (33, 35, 40)


def tree_texture():
    w, h = 58, 78
    img = Image.new("RGB", (w, h))
    px = img.load()
    top, bottom = (33, 34, 38), (24, 25, 28)
    for y in range(h):
        base = mix(top, bottom, y / (h - 1))
        for x in range(w):
            # a gentle fall-off toward both sides
            t = abs(x - (w - 1) / 2) / ((w - 1) / 2)
            px[x, y] = mix(base, darken(base, 0.18), t ** 3)
    return img


def tree_glyph(expanded):
    n = 11
    img = Image.new("RGB", (n, n), MASK)
    d = ImageDraw.Draw(img)
    edge = ACCENT if expanded else (128, 132, 140)
    fill_top, fill_bottom = ((78, 80, 86), (60, 62, 68))
    for y in range(1, n - 1):
        d.line([(1, y), (n - 2, y)], fill=mix(fill_top, fill_bottom, (y - 1) / (n - 3)))
    d.line([(1, 0), (n - 2, 0)], fill=edge)
    d.line([(1, n - 1), (n - 2, n - 1)], fill=edge)
    d.line([(0, 1), (0, n - 2)], fill=edge)
    d.line([(n - 1, 1), (n - 1, n - 2)], fill=edge)
    sign = (238, 238, 238)
    d.line([(3, 5), (7, 5)], fill=sign)
    if not expanded:
        d.line([(5, 3), (5, 7)], fill=sign)
    return img


def channel_icon(selected):
    """9 x 9 television; white is transparent where the tree draws it, so no
    pixel of the set itself is white."""
    n = 9
    img = Image.new("RGB", (n, n), (255, 255, 255))
    d = ImageDraw.Draw(img)
    if selected:
        body, screen, glint = ACCENT, (2, 70, 104), (120, 210, 244)
    else:
        body, screen, glint = (150, 152, 158), (64, 66, 72), (184, 186, 192)
    d.point([(2, 0), (6, 0), (3, 1), (5, 1)], fill=body)        # antenna
    d.rectangle([0, 2, 8, 7], fill=body)                        # cabinet
    d.rectangle([1, 3, 7, 6], fill=screen)                      # screen
    d.point([(2, 4), (3, 3)], fill=glint)                       # reflection
    d.point([(1, 3), (7, 3), (1, 6), (7, 6)], fill=mix(body, screen, 0.5))
    d.point([(0, 2), (8, 2), (0, 7), (8, 7)], fill=mix(body, (255, 255, 255), 0.0))
    d.line([(3, 8), (5, 8)], fill=darken(body, 0.2))           # stand
    return img


def splitter():
    w, h = 7, 503
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    cols = [SPLIT_EDGE, SPLIT_LIGHT, SPLIT_MID, SPLIT_MID, SPLIT_MID, SPLIT_LIGHT, SPLIT_EDGE]
    for x, c in enumerate(cols):
        d.line([(x, 0), (x, h - 1)], fill=c)
    return img


def player_strip():
    # The strip is squeezed to two rows by the player window with the
    # default stretch mode, which ANDs the rows it drops: every row is the
    # same and the columns are one colour, so any squeeze shows the same line.
    return Image.new("RGB", (605, 16), ACCENT)


# ---------------------------------------------------------------------------
# Icons.

def icon_set(kind):
    out = []
    for s in (16, 32, 48):
        if s == 16:
            img = brand_mark(64, kind).resize((16, 16), Image.LANCZOS)
        else:
            img = brand_mark(s * 4, kind).resize((s, s), Image.LANCZOS)
        out.append(img)
    return out


# ---------------------------------------------------------------------------
# Advertisement picture of the ad popup (700 x 450).  The top 25 pixels are
# the band the popup is dragged by; its close button (Glimter 131 .. 133)
# sits at (675, 2) on the dark band.

AD_BAND = (16, 20, 30)


def ad_close(state):
    n = 21
    img = Image.new("RGB", (n, n), AD_BAND)
    off = (0, 0)
    if state != "normal":
        face = {"light": ((72, 178, 236), (38, 148, 214)),
                "dark": ((22, 110, 176), (12, 84, 146))}[state]
        img.paste(vgradient(n, n, *face), (0, 0), rounded_mask(n, n, 3, inset=1.0))
        if state == "light":
            off = (1, 1)   # the pressed face
    g = Image.new("L", (n, n), 0)
    g.paste(glyph_mask("CLS"), off)
    fill_mask(img, g, (255, 255, 255))
    return img


def advertisement():
    W, H = 700, 450
    S = 2
    rnd = random.Random(20110915)
    big = Image.new("RGB", (W * S, H * S))
    d = ImageDraw.Draw(big)
    # deep blue night sky
    for y in range(H * S):
        t = y / (H * S - 1)
        d.line([(0, y), (W * S - 1, y)], fill=mix((12, 22, 52), (8, 60, 112), t))
    # soft light spots
    glow = Image.new("RGB", (W * S, H * S), (0, 0, 0))
    gd = ImageDraw.Draw(glow)
    for _ in range(26):
        x = rnd.uniform(0, W * S)
        y = rnd.uniform(40 * S, H * S)
        r = rnd.uniform(10, 60) * S
        c = rnd.choice([(30, 90, 150), (20, 120, 170), (60, 60, 140), (10, 140, 190)])
        gd.ellipse([x - r, y - r, x + r, y + r], fill=c)
    glow = glow.filter(ImageFilter.GaussianBlur(18 * S))
    big = ImageChops.add(big, glow.point(lambda v: v // 2))
    d = ImageDraw.Draw(big)

    # a big arc: the curve of the earth with a route of light to home
    earth = Image.new("L", (W * S, H * S), 0)
    ed = ImageDraw.Draw(earth)
    ed.ellipse([-300 * S, 385 * S, 1000 * S, 1325 * S], fill=255)
    big.paste(Image.new("RGB", big.size, (6, 30, 64)), (0, 0), earth)
    rim = Image.new("L", (W * S, H * S), 0)
    ImageDraw.Draw(rim).ellipse([-300 * S, 385 * S, 1000 * S, 1325 * S], outline=255,
                                width=3 * S)
    rim = rim.filter(ImageFilter.GaussianBlur(3 * S))
    big.paste(Image.new("RGB", big.size, (80, 200, 255)), (0, 0), rim)
    # city lights on the earth
    for _ in range(140):
        a = rnd.uniform(math.radians(200), math.radians(340))
        rr = rnd.uniform(0.0, 0.22)
        cx, cy, rx, ry = 350 * S, 855 * S, 650 * S, 470 * S
        x = cx + math.cos(a) * rx * (1 - rr)
        y = cy + math.sin(a) * ry * (1 - rr)
        if 0 <= x < W * S and 0 <= y < H * S:
            v = rnd.randint(120, 230)
            d.ellipse([x - 1.2 * S, y - 1.2 * S, x + 1.2 * S, y + 1.2 * S],
                      fill=(v, v - 20, 120))
    # route of light from a far city to home
    pts = []
    for i in range(61):
        t = i / 60
        x = 70 + (610 - 70) * t
        y = 429 - math.sin(t * math.pi) * 72 - 7 * t
        pts.append((x * S, y * S))
    route = Image.new("L", big.size, 0)
    rd = ImageDraw.Draw(route)
    for i in range(0, 60, 2):
        rd.line([pts[i], pts[i + 1]], fill=255, width=2 * S)
    big.paste(Image.new("RGB", big.size, (255, 196, 90)), (0, 0), route)
    for (x, y) in (pts[0], pts[-1]):
        d.ellipse([x - 5 * S, y - 5 * S, x + 5 * S, y + 5 * S], fill=(255, 200, 96))
        d.ellipse([x - 2 * S, y - 2 * S, x + 2 * S, y + 2 * S], fill=(255, 255, 255))

    # television on the right with a live picture
    tx0, ty0, tx1, ty1 = 400, 80, 670, 250
    tv = Image.new("L", big.size, 0)
    ImageDraw.Draw(tv).rounded_rectangle([tx0 * S, ty0 * S, tx1 * S, ty1 * S],
                                         radius=10 * S, fill=255)
    shadow = tv.filter(ImageFilter.GaussianBlur(10 * S))
    big.paste(Image.new("RGB", big.size, (0, 0, 0)), (8 * S, 12 * S),
              shadow.point(lambda v: v * 6 // 10))
    big.paste(Image.new("RGB", big.size, (20, 22, 28)), (0, 0), tv)
    sx0, sy0, sx1, sy1 = tx0 + 8, ty0 + 8, tx1 - 8, ty1 - 8
    sw, sh = (sx1 - sx0) * S, (sy1 - sy0) * S
    scene = Image.new("RGB", (sw, sh))
    sd = ImageDraw.Draw(scene)
    for y in range(sh):
        t = y / (sh - 1)
        sd.line([(0, y), (sw, y)], fill=mix((255, 150, 90), (255, 214, 150), t) if t < 0.62
                else mix((70, 110, 150), (30, 60, 96), (t - 0.62) / 0.38))
    sd.ellipse([sw * 0.58, sh * 0.30, sw * 0.74, sh * 0.30 + sw * 0.16], fill=(255, 244, 214))
    # mountain ridges
    for layer, (col, base, amp) in enumerate([((120, 96, 120), 0.58, 0.16),
                                              ((74, 66, 98), 0.66, 0.14),
                                              ((40, 44, 70), 0.76, 0.10)]):
        poly = [(0, sh)]
        for i in range(0, 41):
            x = sw * i / 40
            y = sh * (base - amp * (0.5 + 0.5 * math.sin(i * 0.55 + layer * 1.7))
                      * (0.6 + 0.4 * math.sin(i * 0.23 + layer)))
            poly.append((x, y))
        poly.append((sw, sh))
        sd.polygon(poly, fill=col)
    # river shine
    for i in range(6):
        yy = sh * (0.82 + i * 0.03)
        sd.line([(sw * (0.30 - i * 0.02), yy), (sw * (0.55 + i * 0.03), yy)],
                fill=(255, 200, 150), width=S)
    smask = Image.new("L", (sw, sh), 0)
    ImageDraw.Draw(smask).rounded_rectangle([0, 0, sw - 1, sh - 1], radius=4 * S, fill=255)
    big.paste(scene, (sx0 * S, sy0 * S), smask)
    # stand
    d.polygon([((tx0 + tx1) / 2 * S - 30 * S, ty1 * S + 20 * S),
               ((tx0 + tx1) / 2 * S + 30 * S, ty1 * S + 20 * S),
               ((tx0 + tx1) / 2 * S + 12 * S, ty1 * S),
               ((tx0 + tx1) / 2 * S - 12 * S, ty1 * S)], fill=(28, 30, 38))

    img = big.resize((W, H), Image.LANCZOS)
    d = ImageDraw.Draw(img)

    # LIVE badge on the screen
    bx, by = sx0 + 10, sy0 + 10
    d.rounded_rectangle([bx, by, bx + 46, by + 18], radius=3, fill=(226, 40, 46))
    d.ellipse([bx + 6, by + 6, bx + 12, by + 12], fill=(255, 255, 255))
    put_text(img, "LIVE", f_square(11), (255, 255, 255), (bx + 15, by, bx + 46, by + 19))
    put_text(img, "CH 07", f_square(11), (255, 255, 255), (sx1 - 56, sy0 + 10, sx1 - 8, sy0 + 28),
             shadow=(60, 40, 40))

    # genre chips under the television
    chips = ["뉴스", "드라마", "예능", "스포츠", "어린이"]
    fnt = f_bold(12)
    x = 400
    for word in chips:
        ink = text_ink(word, fnt)
        cw = ink.width + 20
        d.rounded_rectangle([x, 284, x + cw, 306], radius=11, fill=(255, 255, 255),
                            outline=None)
        put_text(img, word, fnt, (10, 80, 130), (x, 284, x + cw + 1, 307))
        x += cw + 8

    # the top band: the popup is dragged by it, its close button sits on it
    d.rectangle([0, 0, W - 1, 24], fill=AD_BAND)
    d.line([(0, 25), (W - 1, 25)], fill=ACCENT)
    mark = brand_mark(17)
    img.paste(mark, (8, 4), mark)
    put_text(img, "ZEVA 인터넷TV", f_bold(12), (226, 232, 240), (32, 0, 300, 25), align="left")
    put_text(img, "광고", f_bold(11), (150, 160, 176), (600, 0, 660, 25))

    # headline and copy
    put_text(img, "고향의 TV를", f_square(40), (255, 255, 255), (40, 70, 400, 118),
             align="left", shadow=(4, 14, 34))
    put_text(img, "지금, 여기서.", f_square(40), (104, 208, 255), (40, 124, 400, 172),
             align="left", shadow=(4, 14, 34))
    put_text(img, "세계 어디에서나 한국 TV를 실시간으로 즐기세요.", f_bold(15),
             (222, 232, 244), (42, 190, 400, 210), align="left", shadow=(4, 14, 34))
    put_text(img, "실시간 채널 80여 개 · 고화질 생방송 · 다시보기(VOD)", f_regular(13),
             (176, 198, 222), (42, 218, 400, 236), align="left")

    # call to action
    cx0, cy0, cx1, cy1 = 42, 262, 262, 306
    glow = Image.new("L", (W, H), 0)
    ImageDraw.Draw(glow).rounded_rectangle([cx0, cy0 + 4, cx1, cy1 + 4], radius=22, fill=150)
    glow = glow.filter(ImageFilter.GaussianBlur(8))
    img.paste(Image.new("RGB", (W, H), (0, 0, 0)), (0, 0), glow)
    btn = vgradient(cx1 - cx0, cy1 - cy0, (255, 160, 40), (240, 110, 0))
    img.paste(btn, (cx0, cy0), rounded_mask(cx1 - cx0, cy1 - cy0, 22))
    put_text(img, "7일 무료 체험하기  ▶", f_bold(17), (255, 255, 255), (cx0, cy0, cx1, cy1),
             shadow=(176, 70, 0))
    put_text(img, "가입 후 7일 동안 모든 채널 무료 · 언제든 해지 가능", f_regular(12),
             (170, 190, 214), (42, 316, 420, 332), align="left")

    # footer line
    d.line([(0, H - 1), (W - 1, H - 1)], fill=ACCENT_DARK)
    return img


# ---------------------------------------------------------------------------
# The player's logo page.

LOGO_HTML = """<!DOCTYPE html>
<html lang="ko">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<meta http-equiv="X-UA-Compatible" content="IE=edge">
<title>ZEVA 인터넷TV</title>
<style type="text/css">
html, body { margin: 0; padding: 0; width: 100%; height: 100%; overflow: hidden;
             background: #000000; color: #8c94a4;
             font-family: "NanumGothic", "Malgun Gothic", "Gulim", sans-serif; }
table { width: 100%; height: 100%; border-collapse: collapse; }
td { text-align: center; vertical-align: middle; }
p { margin: 14px 0 0 0; font-size: 13px; }
</style>
</head>
<body>
<table><tr><td>
<img src="logo.png" width="320" height="120" alt="ZEVA 인터넷TV">
<p>오른쪽 채널표에서 채널을 두 번 누르면 방송이 시작됩니다.</p>
</td></tr></table>
</body>
</html>
"""


def logo_picture():
    W, H = 320, 120
    img = Image.new("RGB", (W, H), (0, 0, 0))
    mark = brand_mark(72)
    img.paste(mark, (18, 24), mark)
    put_text(img, "ZEVA", f_square(44), (255, 255, 255), (106, 24, 320, 72), align="left")
    put_text(img, "고향의 TV를 세계 어디서나", f_bold(14), (104, 190, 232), (108, 78, 320, 96),
             align="left")
    return img


def write_logo_page():
    path = os.path.join(RES, "logo.html")
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(LOGO_HTML)
    WRITTEN.append(("logo.html", "-"))
    save_png(logo_picture(), "logo.png")


# ---------------------------------------------------------------------------

def main():
    z = "bitmaps/zeva/"
    # channel tree
    save_bmp(tree_glyph(False), z + "129_tree_plus.bmp")
    save_bmp(tree_glyph(True), z + "130_tree_minus.bmp")
    save_bmp(tree_texture(), z + "131_tree_bg.bmp")
    save_bmp(channel_icon(True), z + "176_channel_selected.bmp")
    save_bmp(channel_icon(False), z + "177_channel_normal.bmp")
    # main window
    save_bmp(player_strip(), z + "145_player_strip.bmp")
    save_bmp(splitter(), z + "166_splitter.bmp")
    save_bmp(arrow_button("right", "normal"), z + "155_hide_list_normal.bmp")
    save_bmp(arrow_button("right", "hover"), z + "156_hide_list_hover.bmp")
    save_bmp(arrow_button("right", "pressed"), z + "157_hide_list_pressed.bmp")
    save_bmp(arrow_button("left", "normal"), z + "158_show_list_normal.bmp")
    save_bmp(arrow_button("left", "hover"), z + "159_show_list_hover.bmp")
    save_bmp(arrow_button("left", "pressed"), z + "160_show_list_pressed.bmp")
    # close button of the three pop-up dialogs
    save_bmp(dialog_close("normal"), z + "146_close_normal.bmp")
    save_bmp(dialog_close("pressed"), z + "147_close_pressed.bmp")
    save_bmp(dialog_close("hover"), z + "148_close_hover.bmp")
    # login dialog
    save_bmp(dialog_background(301, 225, "로그인", f_bold(13)), z + "151_login_bg.bmp")
    save_bmp(push_button(75, 24, "로그인", f_bold(13), "primary", "hover", DIALOG_BODY),
             z + "152_login_hover.bmp")
    save_bmp(push_button(75, 24, "로그인", f_bold(13), "primary", "normal", DIALOG_BODY),
             z + "153_login_normal.bmp")
    # card binding dialog (its texts are Chinese)
    save_bmp(dialog_background(301, 143, "绑定点卡", f_chinese_bold(13)),
             z + "209_bindcard_bg.bmp")
    save_bmp(push_button(45, 22, "绑定", f_chinese_bold(12), "primary", "hover", DIALOG_BODY),
             z + "212_bind_hover.bmp")
    save_bmp(push_button(45, 22, "绑定", f_chinese_bold(12), "primary", "normal", DIALOG_BODY),
             z + "213_bind_normal.bmp")
    # update prompt
    save_bmp(dialog_background(302, 103, "업데이트", f_bold(13)), z + "216_update_tip_bg.bmp")
    save_bmp(push_button(75, 23, "업데이트", f_bold(12), "primary", "normal", DIALOG_BODY),
             z + "217_update_yes_normal.bmp")
    save_bmp(push_button(75, 23, "업데이트", f_bold(12), "primary", "hover", DIALOG_BODY),
             z + "218_update_yes_hover.bmp")
    save_bmp(push_button(75, 23, "나중에", f_bold(12), "secondary", "normal", DIALOG_BODY),
             z + "219_update_no_normal.bmp")
    save_bmp(push_button(75, 23, "나중에", f_bold(12), "secondary", "hover", DIALOG_BODY),
             z + "220_update_no_hover.bmp")

    # keys help box
    save_bmp(dialog_background(302, 184, "도움말", f_bold(13)), z + "225_help_bg.bmp")

    p = "bitmaps/patchkin/"
    save_bmp(push_button(75, 24, "업데이트", f_bold(12), "primary", "normal", UPDATER_BODY),
             p + "131_update_normal.bmp")
    save_bmp(push_button(75, 24, "업데이트", f_bold(12), "primary", "hover", UPDATER_BODY),
             p + "132_update_hover.bmp")
    save_bmp(push_button(75, 24, "종료", f_bold(12), "secondary", "normal", UPDATER_BODY),
             p + "133_exit_normal.bmp")
    save_bmp(push_button(75, 24, "종료", f_bold(12), "secondary", "hover", UPDATER_BODY),
             p + "134_exit_hover.bmp")

    g = "bitmaps/glimter/"
    save_bmp(ad_close("normal"), g + "131_close_normal.bmp")
    save_bmp(ad_close("light"), g + "132_close_pressed.bmp")
    save_bmp(ad_close("dark"), g + "133_close_hover.bmp")

    draw_skin()

    save_ico(icon_set("tv"), "icons/zeva.ico")
    save_ico(icon_set("update"), "icons/patchkin.ico")
    save_ico(icon_set("done"), "icons/patchkin_done.ico")
    save_ico(icon_set("ad"), "icons/glimter.ico")

    save_jpg(advertisement(), "Image/adv.jpg")
    write_logo_page()

    if "-v" in sys.argv:
        for rel, size in WRITTEN:
            print("%-44s %s" % (rel, "x".join(map(str, size)) if isinstance(size, tuple) else size))


if __name__ == "__main__":
    main()
